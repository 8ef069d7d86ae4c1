#pragma once
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The yearly birthday greetings of a customer, queued once per customer when the user agrees.
// The customer save asks with `offered` before its transaction (no question is open while the file
// is locked for writing) and writes with `queue` inside it, right after the customer row.
class BirthdayGreetingQueue
{
public:
    struct Customer {
        QString code;      // CUST_Code (national code)
        QString name, family;
        QString sex;       // CUST_Sex: "آقا" gives "آقای", anything else "خانم"
        QString birthday;  // Jalali "YYYY/MM/DD"
        QString mobile;    // CUST_Mobile1, as stored
    };

    explicit BirthdayGreetingQueue(const QSqlDatabase &db) : m_db(db) {}

    // Offers the greetings when the customer is stored (kind CUSTOMER) without greetings queued yet,
    // SET_USE_SMS and SET_HappyBirthday_SMS are "TRUE" and the birthday is a valid Jalali date; then
    // `confirm` (the user's question) decides. On yes: SET_HappyBirthday_Count greetings, one a year on
    // the birth month and day at 08:00 from the first such moment not before `now`, and the customer's
    // CUST_BDSMS_Send becomes "TRUE" (also for a count of 0). Returns whether the user agreed; on no
    // nothing is written and the next save offers them again. Throws DbError on failure.
    bool QueueBirthdayGreetings(const Customer &customer, const QDateTime &now, const std::function<bool()> &confirm);

    // Whether saving this customer offers the greetings: none queued for it yet (a customer not yet
    // stored has none), the settings allow them and the birthday is a valid Jalali date. Reads only.
    bool offered(const Customer &customer) const;
    // Writes the greetings the user agreed to, as QueueBirthdayGreetings does on yes, in the caller's
    // transaction. Writes nothing and returns false when the stored customer no longer waits for them
    // (queued from another desk since the question) or they are no longer offered.
    bool queue(const Customer &customer, const QDateTime &now);

    // The Jalali year of the first greeting: this year while its moment (birth month and day, 08:00)
    // is still ahead of or at `now`, otherwise the next year.
    static int firstGreetingYear(int birthMonth, int birthDay, const QDateTime &now);
    // The greeting day of a Jalali year; a birth day the month lacks in that year (Esfand 30 in a
    // common year) falls on the month's last day.
    static QDate greetingDate(int jalaliYear, int birthMonth, int birthDay);
    static QDateTime greetingMoment(int jalaliYear, int birthMonth, int birthDay);

private:
    bool waiting(qint64 code) const;

    QSqlDatabase m_db;
};
