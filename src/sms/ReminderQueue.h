#pragma once
#include "ReminderSteps.h"
#include "SmsQueueWriter.h"
#include "SmsTemplates.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

// The reminders of installments. A new schedule gets, for each installment row, the reminder before
// its due date that the settings row holds (SET_Schedule_Day, SET_Schedule_Text), queued at once as
// always, and one reminder for each further step of the shop's (ReminderSteps), which waits in
// SmsReminders until the day before its moment and is queued then only when the row is still
// unpaid. A row paid in full takes back its reminders still in the queue; should its payment be
// reversed, the waiting ones go out again when their day comes.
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
    ~ReminderQueue();

    // Reminders are possible only when the settings row exists with SET_USE_SMS and
    // SET_Schedule_SMS "TRUE"; then `confirm` (the user's question) decides. It is not called when
    // reminders are not possible. Returns whether reminders are queued for this schedule; reads only.
    bool QueueInstallmentReminders(const std::function<bool()> &confirm);
    bool accepted() const { return m_accepted; }
    // The invoice's number as finally stored (a proposed number may move on while saving); before queue().
    void renumber(const QString &invoiceNo) { m_invoice.invoiceNo = invoiceNo; }

    // The reminders of installment `row` due on `dueDate` (a valid Jalali "YYYY/MM/DD"): the one
    // before the due date queued for 09:00 the configured number of days before; each further step
    // whose moment has not passed set waiting. Does nothing unless reminders were accepted.
    void queue(int row, const QString &dueDate);

    // 09:00 local time, `daysBefore` days before the due date; invalid for an invalid date.
    static QDateTime reminderMoment(const QString &dueDate, int daysBefore);
    // How SmsReminders keeps a moment: "yyyy-MM-dd HH:mm", local time, so that text order is time order.
    static QString momentKey(const QDateTime &moment);

    // How long before its moment a waiting reminder is queued, and how late it may still go.
    static constexpr int kQueuedDaysAhead = 1;
    static constexpr int kLateDaysAllowed = 3;
    // Queues the waiting reminders whose day has come (moment up to kQueuedDaysAhead days after
    // `now`) for rows still unpaid; drops those more than kLateDaysAllowed days late, or of a step
    // the shop no longer has. Waits while SMS is switched off. Its own transaction; returns how
    // many were queued. Throws DbError.
    static int releaseDue(const QSqlDatabase &db, const QDateTime &now);
    // A row paid in full: its reminders still waiting in the queue (not yet taken by a send run)
    // are deleted and wait again, so that a reversal of the payment brings them back. Runs inside
    // the caller's transaction.
    static void withdraw(const QSqlDatabase &db, qint64 invoiceNo, int row);

private:
    void link(int row, int step, const QDate &day, qint64 smsId);

    QSqlDatabase m_db;
    Invoice m_invoice;
    SmsQueueWriter m_writer;
    bool m_accepted = false;
    int m_daysBefore = 0;
    QString m_template;
    QList<ReminderStep> m_steps;
    // Taken at the first row: every row of one schedule is judged against the same moment.
    QDateTime m_now;
    std::unique_ptr<SqliteStatement> m_link;
};
