#include "CustomerBalance.h"
#include "InstallmentPayment.h"
#include "PaymentLedger.h"
#include "common/JalaliDate.h"
#include "data/SqliteStatement.h"
#include "reports/PrintFormat.h"

CustomerBalance CustomerBalance::of(const QSqlDatabase &db, const QString &customerCode, const QDate &day)
{
    CustomerBalance b;
    bool numeric = false;
    const qint64 code = customerCode.trimmed().toLongLong(&numeric);
    if (!numeric)
        return b;
    // The customer's unpaid rows through the index on (customer, status).
    SqliteStatement q(db,
                      QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN INSM_TDate <= ? THEN %1 ELSE 0 END), "
                                     "SUM(CASE WHEN INSM_TDate <= ? AND %1 > 0 THEN 1 ELSE 0 END), "
                                     "MIN(CASE WHEN INSM_TDate <= ? AND %1 > 0 THEN INSM_TDate END) "
                                     "FROM Installments s WHERE s.INSM_CUST_Code = ? AND coalesce(s.INSM_Status, '') <> ?")
                          .arg(PaymentLedger::installmentLeftSql()),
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
