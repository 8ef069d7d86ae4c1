/*
 * Computes what a customer still owes on unpaid installments and how much of it is late on a given
 * day. listSql and listValues give two scalar subqueries, plus their bound values, for a list
 * query that supplies the customer column itself; of runs one aggregate query for a single
 * customer; text turns the result into a line for display.
 */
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
    // The customer column is pasted into the SQL as text, such as an outer query's column, while
    // the paid status stays a bound value.
    return QStringLiteral("FROM Installments s WHERE s.INSM_CUST_Code = %1 AND coalesce(s.INSM_Status, '') <> ?").arg(customerColumn);
}
// A row late on the day bound for "?": due before it.
const QString kLate = QStringLiteral("s.INSM_TDate < ?");
} // namespace

QStringList CustomerBalance::listSql(const QString &customerColumn, const SqlDialect &dialect)
{
    const QString left = PaymentLedger::installmentLeftSql(dialect);
    const QString sum = dialect.wholeNumber(QStringLiteral("coalesce(SUM(%1), 0)").arg(left));
    // The first subquery binds only the status; the second binds the status and then the day,
    // which is the order listValues returns them in.
    return {QStringLiteral("(SELECT %1 %2)").arg(sum, unpaidRowsOf(customerColumn)),
            QStringLiteral("(SELECT %1 %2 AND %3)").arg(sum, unpaidRowsOf(customerColumn), kLate)};
}

QVariantList CustomerBalance::listValues(const QDate &day)
{
    return {InstallmentPayment::paidStatus(), InstallmentPayment::paidStatus(), JalaliDate::toText(day)};
}

CustomerBalance CustomerBalance::of(const QSqlDatabase &db, const QString &customerCode, const QDate &day)
{
    CustomerBalance b;
    bool numeric = false;
    // A code that is not a whole number returns the balance with its defaults, without a query.
    const qint64 code = customerCode.trimmed().toLongLong(&numeric);
    if (!numeric)
        return b;
    const SqlDialect dialect = SqlDialect::of(db);
    // %1 is the amount left on a row and %2 the lateness test. The late count and the oldest due
    // date take only late rows with something still left.
    const QString columns = dialect.wholeNumber(QStringLiteral("SUM(%1)")) + QStringLiteral(", ") +
                            dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN %2 THEN %1 ELSE 0 END)")) + QStringLiteral(", ") +
                            dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN %2 AND %1 > 0 THEN 1 ELSE 0 END)"));
    SqliteStatement q(db,
                      (QStringLiteral("SELECT ") + columns +
                       QStringLiteral(", MIN(CASE WHEN %2 AND %1 > 0 THEN s.INSM_TDate END) %3"))
                          .arg(PaymentLedger::installmentLeftSql(dialect), kLate, unpaidRowsOf(QStringLiteral("?"))),
                      SqliteStatement::Reuse::Kept);
    const QString d = JalaliDate::toText(day);
    // Three copies of the day for the three lateness tests, then the customer code and the paid
    // status, in the order the placeholders appear.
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
    // With nothing left the text is empty; the late part is added only when some of it is late.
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
