#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

// The message templates of the SMS queue: filling their placeholders, and the text form of the
// moment at which the SMS panel is to deliver a queued message (SMSList.SMS_Date).
class SmsTemplates
{
public:
    // Placeholders with their values, replaced in this order.
    using Values = QList<std::pair<QString, QString>>;

    // The reminder of installment `row` (1..count) of an invoice.
    struct Reminder {
        QString customerSex;   // CUST_Sex as stored
        QString customerCode;  // INVL_CUST_Code
        QString customerName;  // as the invoice editor shows it: name, one space, family
        QString invoiceNo;     // INVL_No
        int row = 0;
        int count = 0;         // number of installments
        QString dueDate;       // Jalali "YYYY/MM/DD"
        qint64 fee = 0;        // installment amount, whole rials
    };
    static Values reminderValues(const Reminder &r);
    // A birthday greeting: the title and "first family" (each part trimmed).
    static Values greetingValues(const QString &customerSex, const QString &name, const QString &family);

    // "آقای" for a customer whose sex is "آقا", otherwise (also when none was chosen) "خانم".
    static QString CustomerTitle(const QString &customerSex);

    // The message for a template: trimmed, carriage returns removed (a line break becomes one line
    // feed), then each placeholder replaced in turn, every occurrence, ignoring letter case. A value
    // is not searched again by its own step but later steps do search it; other bracketed text stays.
    static QString ApplySMSTemplate(const QString &templateText, const Values &values);

    // The send moment as stored: local time, Gregorian, "yyyy-MM-dd HH:mm:ss" with ASCII digits,
    // whatever the machine's locale. ParseSendMoment reads exactly that form back (seconds
    // included) and gives an invalid QDateTime for anything else.
    static QString SendMomentText(const QDateTime &moment);
    static QDateTime ParseSendMoment(const QString &text);
};
