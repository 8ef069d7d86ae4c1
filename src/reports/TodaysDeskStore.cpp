#include "TodaysDeskStore.h"
#include "CallListStore.h"
#include "common/JalaliDate.h"
#include "common/MoneyBounds.h"
#include "data/DbError.h"
#include "data/SqliteStatement.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"

namespace {


[[noreturn]] void tooLarge()
{
    throw DbError(QStringLiteral("جمع مبالغ از حد مجاز برنامه بیشتر است و محاسبه نشد."), QStringLiteral("64-bit overflow"));
}
} // namespace

QString TodaysDeskStore::dueRowsSql(const SqlDialect &dialect)
{
    // The unpaid rows alone, from the status index that holds every column summed here; the unary
    // plus keeps SQLite off the due-date index, whose range holds every row ever due, paid ones too.
    // Rows are counted by CASE, not by summing a comparison: the server has no sum of booleans.
    const QString left = PaymentLedger::installmentLeftSql(dialect);
    const auto rows = [&dialect](const QString &condition) {
        return dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(condition));
    };
    const auto money = [&dialect, &left](const QString &condition) {
        return dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(condition, left));
    };
    const auto moneyOf = [&dialect](const QString &condition) {
        return dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN %1 THEN s.INSM_Left ELSE 0 END)").arg(condition));
    };
    const QString today = QStringLiteral("s.INSM_TDate = ?");
    const QString week = QStringLiteral("s.INSM_TDate > ? AND s.INSM_TDate <= ?");
    const QString late = QStringLiteral("s.INSM_TDate < ?");
    const QString bucket = QStringLiteral("s.INSM_TDate < ? AND s.INSM_TDate >= ?");
    const QStringList figures = {rows(today), money(today),  rows(week),     money(week),    rows(late),
                                 money(late), money(bucket), money(bucket), money(bucket), money(late)};
    if (dialect.isServer()) {
        // The server works a row's amount left out once per row, not once per sum that holds it,
        // the plain digits of a row never paid read without their patterns: seven times less of
        // the costliest work. The same rows in the same order of values.
        const QStringList once = {rows(today),
                                  moneyOf(today),
                                  rows(week),
                                  moneyOf(week),
                                  rows(late),
                                  moneyOf(late),
                                  moneyOf(bucket),
                                  moneyOf(bucket),
                                  moneyOf(bucket),
                                  moneyOf(late)};
        return QStringLiteral("SELECT ") + once.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM (SELECT s.INSM_TDate, %1 AS INSM_Left FROM Installments s WHERE ")
                   .arg(PaymentLedger::installmentLeftQuickSql(dialect)) +
               PaymentLedger::unpaidRowSql() +
               QStringLiteral(" AND s.INSM_TDate <= ? AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = 'CUSTOMER' "
                              "AND c.CUST_Code = s.INSM_CUST_Code)) s");
    }
    return QStringLiteral("SELECT ") + figures.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Installments s WHERE ") + PaymentLedger::unpaidRowSql() + QStringLiteral(" AND ") +
           dialect.unindexed(QStringLiteral("s.INSM_TDate")) +
           QStringLiteral(" <= ? AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = 'CUSTOMER' "
                          "AND c.CUST_Code = s.INSM_CUST_Code)");
}

TodaysDeskStore::Figures TodaysDeskStore::figures(const QDate &day) const
{
    Figures f;
    f.day = day;
    const QString today = JalaliDate::toText(day);
    const QString weekEnd = JalaliDate::toText(day.addDays(6));
    // How late the late money is, by the shop's edges; each bucket a range of due dates.
    f.edges = ArrearsAgeingStore(m_db).edges();
    const QString e1 = JalaliDate::toText(day.addDays(-f.edges.at(0)));
    const QString e2 = JalaliDate::toText(day.addDays(-f.edges.at(1)));
    const QString e3 = JalaliDate::toText(day.addDays(-f.edges.at(2)));
    {
        // One pass over the unpaid rows due by the week's end: due dates are Jalali texts that sort
        // as days, so today, the week after it, before it and each bucket are ranges of them.
        SqliteStatement q(m_db, dueRowsSql(SqlDialect::of(m_db)), SqliteStatement::Reuse::Kept);
        q.bind({today, today, today, weekEnd, today, weekEnd, today, today, today, e1, e1, e2, e2, e3, e3,
                InstallmentPayment::paidStatus(), InstallmentPayment::paidStatus(), weekEnd});
        if (q.next()) {
            f.dueToday = {q.integer(0), q.integer(1)};
            f.dueThisWeek = {q.integer(2), q.integer(3)};
            f.late = {q.integer(4), q.integer(5)};
            for (int b = 1; b < ArrearsAgeingStore::BucketCount; ++b)
                f.lateBuckets[b] = q.integer(5 + b);
        }
    }
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT PAY_Pay_Mode, COUNT(*), %1 FROM Payments WHERE PAY_Date = ? ")
                                  .arg(SqlDialect::of(m_db).wholeNumber(QStringLiteral("SUM(PAY_Amount)"))) +
                              QStringLiteral(
                                         "AND PAY_Kind <> ? AND PAY_Reversed_By IS NULL GROUP BY PAY_Pay_Mode "
                                         "ORDER BY PAY_Pay_Mode"),
                          SqliteStatement::Reuse::Kept);
        q.bind({today, PaymentLedger::KindReversal});
        MoneyBounds::Sum paid;
        while (q.next()) {
            const PaidBy p{q.text(0), q.integer(1), q.integer(2)};
            f.paidByMode << p;
            f.paymentsToday += p.count;
            paid += p.amount;
        }
        if (paid.overflowed())
            tooLarge();
        f.paidToday = *paid.value();
    }
    f.toCall = CallListStore(m_db).countForDay(day);
    return f;
}
