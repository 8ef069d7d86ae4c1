/*
 * Queues yearly birthday SMS greetings for rows of Customers whose type is CUSTOMER. The date
 * helpers work in the Jalali calendar: greetingDate clamps the birth day to the month's length,
 * greetingMoment places the greeting at 08:00, and firstGreetingYear chooses between this year and
 * the next. CUST_BDSMS_Send marks a customer as already queued. waiting and offered read that
 * flag, while queue writes the messages through SmsQueueWriter and then sets it.
 * QueueBirthdayGreetings runs the checks, asks the caller's confirm callback and only then queues.
 */
#include "BirthdayGreetingQueue.h"
#include "SmsQueueWriter.h"
#include "SmsTemplates.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"

#include <QCalendar>
#include <algorithm>
#include <optional>

namespace {
const QString kCustomer = QStringLiteral("CUSTOMER");

// A function-local static, built once on first use and shared by every date calculation here.
const QCalendar &jalali()
{
    static const QCalendar cal(QCalendar::System::Jalali);
    return cal;
}
} // namespace

QDate BirthdayGreetingQueue::greetingDate(int jalaliYear, int birthMonth, int birthDay)
{
    // A month outside 1..12 or a day below 1 gives an invalid QDate. Days past the month's end are
    // clamped, not rejected: a birth day of 31 in month 12 falls on that month's last day, 29 or
    // 30 depending on the year.
    if (birthMonth < 1 || birthMonth > 12 || birthDay < 1)
        return QDate();
    const int last = jalali().daysInMonth(birthMonth, jalaliYear);
    return jalali().dateFromParts(jalaliYear, birthMonth, std::min(birthDay, last));
}

QDateTime BirthdayGreetingQueue::greetingMoment(int jalaliYear, int birthMonth, int birthDay)
{
    const QDate day = greetingDate(jalaliYear, birthMonth, birthDay);
    // An invalid date passes through as an invalid QDateTime.
    return day.isValid() ? QDateTime(day, QTime(8, 0)) : QDateTime();
}

int BirthdayGreetingQueue::firstGreetingYear(int birthMonth, int birthDay, const QDateTime &now)
{
    const int year = JalaliDate::partsOf(now.date()).year;
    // A moment equal to or after now keeps this year. On the birthday itself at 07:00 the 08:00
    // greeting is still ahead, so this year is used; at 10:00 it has passed, so next year is used.
    return greetingMoment(year, birthMonth, birthDay) >= now ? year : year + 1;
}

namespace {
struct GreetingSettings {
    int count = 0;
    QString templateText;
};

// The greeting settings when SMS and birthday greetings are both switched on.
std::optional<GreetingSettings> greetingSettings(const QSqlDatabase &db)
{
    // Only the first Settings row is read. With no row, or with either switch off, there are no
    // settings and nothing is queued.
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT SET_USE_SMS, SET_HappyBirthday_SMS, SET_HappyBirthday_Count, "
                                              "SET_HappyBirthday_Text FROM Settings LIMIT 1"));
    if (!q.next() || !Sql::isTrue(q.value(0)) || !Sql::isTrue(q.value(1)))
        return std::nullopt;
    GreetingSettings s;
    // A count that does not parse as a number becomes 0. queue() then writes no messages but still
    // sets the sent flag.
    s.count = q.value(2).toInt();
    s.templateText = q.value(3).toString().trimmed();
    if (s.templateText.isEmpty())
        s.templateText = SettingsStore::defaultHappyBirthdayText();
    return s;
}

qint64 codeOf(const BirthdayGreetingQueue::Customer &customer)
{
    // The code is compared as a number; text that does not parse becomes 0.
    return customer.code.trimmed().toLongLong();
}
} // namespace

bool BirthdayGreetingQueue::waiting(qint64 code) const
{
    // True only when a CUSTOMER row with this code exists whose flag is not the true flag.
    // COALESCE makes a NULL flag count as not yet sent; with no matching row the result is false.
    return Sql::scalar(m_db,
                       QStringLiteral("SELECT 1 FROM Customers WHERE CUST_Code = ? AND CUST_Type = ? "
                                      "AND COALESCE(CUST_BDSMS_Send, '') <> ? LIMIT 1"),
                       {code, kCustomer, Sql::flag(true)})
        .isValid();
}

bool BirthdayGreetingQueue::offered(const Customer &customer) const
{
    const bool queued = Sql::scalar(m_db,
                                    QStringLiteral("SELECT 1 FROM Customers WHERE CUST_Code = ? AND CUST_Type = ? "
                                                   "AND COALESCE(CUST_BDSMS_Send, '') = ? LIMIT 1"),
                                    {codeOf(customer), kCustomer, Sql::flag(true)})
                            .isValid();
    // Without a birth month and day there is no day to greet on; the question waits for a birthday.
    return !queued && JalaliDate::isValidText(customer.birthday) && greetingSettings(m_db).has_value();
}

bool BirthdayGreetingQueue::queue(const Customer &customer, const QDateTime &now)
{
    const qint64 code = codeOf(customer);
    // Returns false without writing anything when the customer is already flagged or missing, or
    // when the birthday text is not a valid Jalali date.
    if (!waiting(code) || !JalaliDate::isValidText(customer.birthday))
        return false;
    const std::optional<GreetingSettings> settings = greetingSettings(m_db);
    if (!settings)
        return false;
    const JalaliDate::Parts birth = JalaliDate::split(customer.birthday.trimmed());
    const QString message = SmsTemplates::ApplySMSTemplate(
        settings->templateText, SmsTemplates::greetingValues(customer.sex, customer.name, customer.family));
    SmsQueueWriter writer(m_db);
    // One message is written per year, starting at the first year, each at 08:00 on the birthday.
    // For example, a count of 3 with a first year of 1404 writes messages for 1404, 1405 and 1406.
    const int first = firstGreetingYear(birth.month, birth.day, now);
    for (int k = 0; k < settings->count; ++k)
        writer.append(customer.mobile, message, greetingMoment(first + k, birth.month, birth.day));

    // The flag is set after the appends, so waiting() turns false and a repeated call queues
    // nothing more.
    Sql::run(m_db, QStringLiteral("UPDATE Customers SET CUST_BDSMS_Send = ? WHERE CUST_Code = ? AND CUST_Type = ?"),
             {Sql::flag(true), code, kCustomer});
    return true;
}

bool BirthdayGreetingQueue::QueueBirthdayGreetings(const Customer &customer, const QDateTime &now,
                                                   const std::function<bool()> &confirm)
{
    // confirm is called only after both checks pass. A null callback or a false answer returns
    // false and writes nothing; queue() then checks waiting and the settings again before writing.
    if (!waiting(codeOf(customer)) || !offered(customer) || !confirm || !confirm())
        return false;
    return queue(customer, now);
}
