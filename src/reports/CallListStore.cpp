/*
 * Builds the collection desk's daily call list and keeps its call log. listSql writes one grouped
 * query over unpaid installment rows, bindList supplies its values in placeholder order, and
 * countForDay and forDay run it for a count or for the rows. forDay then adds each listed
 * customer's sponsor phones. daysAhead widens the date window by the settings reminder day and the
 * reminder steps. record checks one call and inserts it in a transaction; the newest call's
 * promise date is what the query uses to hold a customer off the list.
 */
#include "CallListStore.h"
#include "sms/ReminderSteps.h"

#include <algorithm>
#include "ArrearsFilter.h"
#include "common/JalaliDate.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/CollectionRules.h"

// These texts are stored as they are in CALL_Outcome, and record compares Promised by value.
// Changing one leaves older log rows with an outcome that outcomes() no longer lists.
const QString CallListStore::Called = QStringLiteral("تماس گرفته شد");
const QString CallListStore::Promised = QStringLiteral("قول پرداخت تا …");
const QString CallListStore::NoAnswer = QStringLiteral("پاسخ نداد");

QStringList CallListStore::outcomes() { return {Called, Promised, NoAnswer}; }

QString CallListStore::listSql(bool countOnly, const SqlDialect &dialect)
{
    // left is the per-row remaining-amount expression. Both sums split it at today: late adds rows
    // due on or before today, and soon adds rows after today up to the ahead date that bounds the
    // WHERE. A promise dated today still hides the customer, because only a promise earlier than
    // today passes `< ?`.
    const QString left = PaymentLedger::installmentLeftSql(dialect);
    // Customers with rows late or reaching a reminder step: what they owe of the rows due by today,
    // what falls due by the step, and their last call; those with a promise not yet passed are left out.
    // The unary pluses keep SQLite off the due-date index (every row ever due, paid ones too) and off
    // walking a customer index for the grouping: the unpaid rows alone come from the status index.
    return QStringLiteral(
               "SELECT %2 FROM ("
               "SELECT s.INSM_CUST_Code AS code, MIN(s.INSM_TDate) AS oldest, "
               "%1 AS late, %5 AS soon "
               "FROM Installments s WHERE %4 AND %6 <= ? "
               "GROUP BY %7) t "
               "JOIN Customers c ON c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = t.code "
               "LEFT JOIN CallLog l ON l.CALL_ID = (SELECT MAX(CALL_ID) FROM CallLog WHERE CALL_CUST_Code = t.code) "
               "WHERE (t.late > 0 OR t.soon > 0) AND (l.CALL_Promise_Date IS NULL OR l.CALL_Promise_Date = '' OR "
               "l.CALL_Promise_Date < ?)%3")
        .arg(dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN s.INSM_TDate <= ? THEN %1 ELSE 0 END)").arg(left)),
             countOnly ? QStringLiteral("COUNT(DISTINCT t.code)")
                       : QStringLiteral("t.code, c.CUST_Name, c.CUST_Family, c.CUST_Mobile1, c.CUST_Mobile2, c.CUST_Tel1, "
                                        "c.CUST_Tel2, t.oldest, t.late, l.CALL_Outcome, l.CALL_Date, l.CALL_Promise_Date, "
                                        "t.soon"),
             countOnly ? QString() : QStringLiteral(" ORDER BY t.oldest, t.code"), PaymentLedger::unpaidRowSql(),
             dialect.wholeNumber(QStringLiteral("SUM(CASE WHEN s.INSM_TDate > ? THEN %1 ELSE 0 END)").arg(left)),
             dialect.unindexed(QStringLiteral("s.INSM_TDate")), dialect.unindexed(QStringLiteral("s.INSM_CUST_Code")));
}

void CallListStore::bindList(SqliteStatement &q, const QDate &today) const
{
    // record stores dates as the same JalaliDate text, and the query compares due and promise
    // dates in that text form.
    const QString day = JalaliDate::toText(today);
    // A reminder step before the due date brings the customer on the list that many days ahead.
    const QString ahead = JalaliDate::toText(today.addDays(daysAhead()));
    // The values follow the order of the `?` marks in listSql. Today goes to late's `<=` and
    // soon's `>`. The paid status goes twice, to the unpaid-row filter. The ahead date is the
    // upper bound of due dates. Today goes last, for the promise test.
    q.bind({day, day, InstallmentPayment::paidStatus(), InstallmentPayment::paidStatus(), ahead, day});
}

qint64 CallListStore::countForDay(const QDate &today) const
{
    SqliteStatement q(m_db, listSql(true, SqlDialect::of(m_db)), SqliteStatement::Reuse::Kept);
    bindList(q, today);
    // A COUNT query yields one row, so the 0 is only a fallback.
    return q.next() ? q.integer(0) : 0;
}

int CallListStore::daysAhead() const
{
    // Example: settings day 3 and a step at -5 give 5. A step at +2 lies after the due date, gives
    // -2, and max ignores it. The settings value is clamped to 0..7, so a stored 10 counts as 7.
    // With no settings row, it stays 0.
    int ahead = 0;
    {
        // The inner block closes s before ReminderSteps::load reads the same database.
        SqliteStatement s(m_db, QStringLiteral("SELECT SET_Schedule_Day FROM Settings ORDER BY rowid LIMIT 1"),
                          SqliteStatement::Reuse::Kept);
        if (s.next())
            ahead = std::clamp(int(s.integer(0)), 0, 7);
    }
    for (const ReminderStep &step : ReminderSteps::load(m_db))
        ahead = std::max(ahead, -step.day);
    return ahead;
}

QList<CallListStore::Entry> CallListStore::forDay(const QDate &today) const
{
    QList<Entry> list;
    SqliteStatement q(m_db, listSql(false, SqlDialect::of(m_db)), SqliteStatement::Reuse::Kept);
    bindList(q, today);
    QString lastCode;
    while (q.next()) {
        Entry e;
        e.customerCode = CustomerStore::codeText(q.value(0));
        // Repeats of one code share its group's oldest date, so the ORDER BY makes them adjacent.
        // Only the first is kept, matching COUNT(DISTINCT) in the count query.
        if (e.customerCode == lastCode)
            continue;
        lastCode = e.customerCode;
        e.customerName = (q.text(1).trimmed() + QLatin1Char(' ') + q.text(2).trimmed()).trimmed();
        // Columns 3 to 6 are the two mobiles and two phones. Blanks and repeats are dropped, and
        // the first occurrence keeps its place.
        for (int c = 3; c <= 6; ++c)
            if (!q.text(c).trimmed().isEmpty() && !e.phones.contains(q.text(c).trimmed()))
                e.phones << q.text(c).trimmed();
        e.oldestDue = q.text(7).trimmed();
        // oldestDue can lie after today when only a coming row lists the customer;
        // CollectionRules::daysLate decides what that gives.
        e.daysLate = CollectionRules::daysLate(e.oldestDue, today);
        e.amountLate = q.integer(8);
        // soon is the last selected column, 12, after the call-log fields 9 to 11.
        e.amountDueSoon = q.integer(12);
        e.lastOutcome = q.text(9);
        e.lastCallDate = q.text(10);
        e.promiseDate = q.text(11);
        list << e;
    }
    // One statement is prepared and then rebound per entry. reset() after each customer lets the
    // next bind run it again. Guarantors are SPONSOR rows pointing at the customer's code.
    SqliteStatement g(m_db,
                      QStringLiteral("SELECT CUST_Name, CUST_Family, CUST_Mobile1, CUST_Tel1 FROM Customers "
                                     "WHERE CUST_CUST_Sponser_Code = ? AND CUST_Type = 'SPONSOR' ORDER BY rowid"),
                      SqliteStatement::Reuse::Kept);
    for (Entry &e : list) {
        g.bind({ArrearsFilter::codeMatch(e.customerCode)});
        while (g.next()) {
            // Mobile1 is preferred, then Tel1. A sponsor with neither is left off.
            const QString phone = !g.text(2).trimmed().isEmpty() ? g.text(2).trimmed() : g.text(3).trimmed();
            if (!phone.isEmpty())
                e.guarantorPhones << (g.text(0).trimmed() + QLatin1Char(' ') + g.text(1).trimmed()).trimmed() +
                                         QStringLiteral(": ") + phone;
        }
        g.reset();
    }
    return list;
}

QString CallListStore::record(const QString &customerCode, const QString &outcome, const QDate &promiseDate,
                              const QString &note, const QString &user, const QDate &date, const QTime &time)
{
    // Bad input returns a message rather than throwing. The checks run in order, so an unknown
    // outcome is reported before a missing customer.
    if (!outcomes().contains(outcome))
        return QStringLiteral("نتیجه تماس را از فهرست انتخاب نمایید.");
    // A promise dated on the call's own day is accepted. For the other outcomes promiseDate is
    // ignored and an empty string is stored, which listSql treats like no promise.
    if (outcome == Promised && (!promiseDate.isValid() || promiseDate < date))
        return QStringLiteral("تاریخ قول پرداخت را از امروز به بعد وارد نمایید.");
    if (customerCode.trimmed().isEmpty())
        return QStringLiteral("ابتدا مشتری را انتخاب نمایید.");
    // nextNumber and the insert share one transaction, committed only after the insert has run.
    SqlTransaction transaction(m_db);
    const qint64 id = Sql::nextNumber(m_db, QStringLiteral("CallLog"), QStringLiteral("CALL_ID"));
    SqliteStatement q(m_db,
                      QStringLiteral("INSERT INTO CallLog (CALL_ID, CALL_CUST_Code, CALL_Date, CALL_Time, CALL_User, "
                                     "CALL_Outcome, CALL_Promise_Date, CALL_Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      SqliteStatement::Reuse::Kept);
    q.bind({id, ArrearsFilter::codeValue(customerCode), JalaliDate::toText(date), time.toString(QStringLiteral("HH:mm:ss")),
            user.trimmed(), outcome, outcome == Promised ? JalaliDate::toText(promiseDate) : QString(QStringLiteral("")),
            note.trimmed()});
    q.next();
    transaction.commit();
    return QString();
}

QList<CallListStore::Call> CallListStore::calls(const QString &customerCode) const
{
    QList<Call> list;
    SqliteStatement q(m_db,
                      QStringLiteral("SELECT CALL_ID, CALL_CUST_Code, CALL_Date, CALL_Time, CALL_User, CALL_Outcome, "
                                     "CALL_Promise_Date, CALL_Note FROM CallLog WHERE CALL_CUST_Code = ? ORDER BY CALL_ID"),
                      SqliteStatement::Reuse::Kept);
    // The code is matched the way forDay and the list query do, through ArrearsFilter::codeMatch.
    q.bind({ArrearsFilter::codeMatch(customerCode)});
    while (q.next())
        list << Call{q.integer(0), CustomerStore::codeText(q.value(1)), q.text(2), q.text(3), q.text(4), q.text(5),
                     q.text(6), q.text(7)};
    return list;
}
