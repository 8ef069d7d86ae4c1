#include "CustomerBalance.h"
#include "InstallmentPayment.h"
#include "PaymentLedger.h"
#include "common/JalaliDate.h"
#include "data/SqliteStatement.h"
#include "reports/PrintFormat.h"

namespace {
// The customer's unpaid rows, through the index on (customer, status); "?" is the paid status.
QString unpaidRowsOf(const QString &customerColumn)
{
    return QStringLiteral("FROM Installments s WHERE s.INSM_CUST_Code = %1 AND coalesce(s.INSM_Status, '') <> ?").arg(customerColumn);
}
// A row late on the day bound for "?": due before it.
const QString kLate = QStringLiteral("s.INSM_TDate < ?");
} // namespace

QStringList CustomerBalance::listSql(const QString &customerColumn)
{
    const QString left = PaymentLedger::installmentLeftSql();
    return {QStringLiteral("(SELECT coalesce(SUM(%1), 0) %2)").arg(left, unpaidRowsOf(customerColumn)),
            QStringLiteral("(SELECT coalesce(SUM(%1), 0) %2 AND %3)").arg(left, unpaidRowsOf(customerColumn), kLate)};
}

QVariantList CustomerBalance::listValues(const QDate &day)
{
    return {InstallmentPayment::paidStatus(), InstallmentPayment::paidStatus(), JalaliDate::toText(day)};
}

CustomerBalance CustomerBalance::of(const QSqlDatabase &db, const QString &customerCode, const QDate &day)
{
    CustomerBalance b;
    bool numeric = false;
    const qint64 code = customerCode.trimmed().toLongLong(&numeric);
    if (!numeric)
        return b;
    SqliteStatement q(db,
                      QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN %2 THEN %1 ELSE 0 END), "
                                     "SUM(CASE WHEN %2 AND %1 > 0 THEN 1 ELSE 0 END), "
                                     "MIN(CASE WHEN %2 AND %1 > 0 THEN s.INSM_TDate END) %3")
                          .arg(PaymentLedger::installmentLeftSql(), kLate, unpaidRowsOf(QStringLiteral("?"))),
                      SqliteStatement::Reuse::Kept);
    const QString d = JalaliDate::toText(day);
    q.bind({d, d, d, code, InstallmentPayment::paidStatus()});
    if (q.next()) {
        b.left = q.integer(0);
        b.late = q.integer(1);
        b.lateRows = int(q.integer(2));
        b.oldestLateDue = q.text(3);
    }
    return b;
}

QString CustomerBalance::text() const
{
    if (left <= 0)
        return QString();
    QString t = QStringLiteral("مانده اقساط: %1 ریال").arg(PrintFormat::amount(left));
    if (late > 0)
        t += QStringLiteral(" — معوق: %1 ریال (%2 قسط، از %3)")
                 .arg(PrintFormat::amount(late))
                 .arg(lateRows)
                 .arg(oldestLateDue);
    return t;
}
