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

TodaysDeskStore::Figures TodaysDeskStore::figures(const QDate &day) const
{
    Figures f;
    f.day = day;
    const QString today = JalaliDate::toText(day);
    const QString weekEnd = JalaliDate::toText(day.addDays(6));
    {
        // Due dates are Jalali texts that sort as days: today, the week after it, and before it.
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT SUM(s.INSM_TDate = ?), SUM(CASE WHEN s.INSM_TDate = ? THEN %1 ELSE 0 END), "
                                         "SUM(s.INSM_TDate > ? AND s.INSM_TDate <= ?), "
                                         "SUM(CASE WHEN s.INSM_TDate > ? AND s.INSM_TDate <= ? THEN %1 ELSE 0 END), "
                                         "SUM(s.INSM_TDate < ?), SUM(CASE WHEN s.INSM_TDate < ? THEN %1 ELSE 0 END) "
                                         "FROM Installments s WHERE ifnull(s.INSM_Status, '') <> ? AND s.INSM_TDate <= ? "
                                         "AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = 'CUSTOMER' "
                                         "AND c.CUST_Code = s.INSM_CUST_Code)")
                              .arg(PaymentLedger::installmentLeftSql()),
                          SqliteStatement::Reuse::Kept);
        q.bind({today, today, today, weekEnd, today, weekEnd, today, today, InstallmentPayment::paidStatus(), weekEnd});
        if (q.next()) {
            f.dueToday = {q.integer(0), q.integer(1)};
            f.dueThisWeek = {q.integer(2), q.integer(3)};
            f.late = {q.integer(4), q.integer(5)};
        }
    }
    // How late the late money is.
    const ArrearsAgeingStore::Result ageing = ArrearsAgeingStore(m_db).byCustomer(day);
    f.edges = ageing.edges;
    for (int b = 1; b < ArrearsAgeingStore::BucketCount; ++b)
        f.lateBuckets[b] = ageing.totals.buckets[b];
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT PAY_Pay_Mode, COUNT(*), SUM(PAY_Amount) FROM Payments WHERE PAY_Date = ? "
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
    f.toCall = CallListStore(m_db).forDay(day).size();
    return f;
}
