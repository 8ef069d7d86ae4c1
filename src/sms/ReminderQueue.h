#pragma once
#include "SmsQueueWriter.h"
#include "SmsTemplates.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The due-date reminders of one new installment schedule. QueueInstallmentReminders decides, before
// anything is written, whether this schedule gets reminders; queue() then writes the reminder of
// each installment row as the schedule makes it (inside the schedule's transaction).
class ReminderQueue
{
public:
    // What the reminders of an invoice say besides the row's own number, date and amount.
    struct Invoice {
        QString invoiceNo;     // INVL_No
        QString customerCode;  // INVL_CUST_Code
        QString customerName;  // name, one space, family, as the invoice editor shows it
        QString customerSex;   // CUST_Sex
        QString mobile;        // CUST_Mobile1, as stored
        int count = 0;         // number of installments
        qint64 fee = 0;        // installment amount, whole rials
    };

    ReminderQueue(const QSqlDatabase &db, const Invoice &invoice);

    // Reminders are possible only when the settings row exists with SET_USE_SMS and
    // SET_Schedule_SMS "TRUE"; then `confirm` (the user's question) decides. It is not called when
    // reminders are not possible. Returns whether reminders are queued for this schedule; reads only.
    bool QueueInstallmentReminders(const std::function<bool()> &confirm);
    bool accepted() const { return m_accepted; }

    // Queues the reminder of installment `row` due on `dueDate` (a valid Jalali "YYYY/MM/DD"):
    // sent at 09:00 the configured number of days before. Does nothing unless reminders were accepted.
    void queue(int row, const QString &dueDate);

    // 09:00 local time, `daysBefore` days before the due date; invalid for an invalid date.
    static QDateTime reminderMoment(const QString &dueDate, int daysBefore);

private:
    QSqlDatabase m_db;
    Invoice m_invoice;
    SmsQueueWriter m_writer;
    bool m_accepted = false;
    int m_daysBefore = 0;
    QString m_template;
};
