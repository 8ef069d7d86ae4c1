#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class ReminderQueue;

// The installment schedule of a saved invoice (table Installments): row 0 for the prepayment, then
// one row per month from the month after the start month, on the pay day.
class InstallmentSchedule
{
public:
    // The terms of the invoice as the invoice editor holds them.
    struct Terms {
        QString invoiceNo;       // INVL_No, a whole number
        QString customerCode;    // INVL_CUST_Code, a whole number
        QString customerName;    // name, one space, family, as the editor shows it (reminders)
        QString customerSex;     // CUST_Sex (reminders)
        QString mobile;          // CUST_Mobile1 (reminders)
        qint64 total = 0;        // invoice total, whole rials
        qint64 prepayment = 0;
        int installmentCount = 0; // 0: the prepayment row only; at most MoneyBounds::kMaxInstallments
        qint64 installmentFee = 0;
        int payDay = 0;          // 1 to 31
        QString startDate;       // Jalali "YYYY/MM/DD"; only its year and month count
        QString today;           // Jalali "YYYY/MM/DD" of the day the editor was opened; empty: today
    };

    // One computed row.
    struct Row {
        int row = 0;
        int year = 0, month = 0, day = 0; // INSM_Year, INSM_Month, INSM_Day
        QString dueDate;                  // INSM_TDate
        qint64 fee = 0;                   // INSM_Fee
    };

    explicit InstallmentSchedule(const QSqlDatabase &db) : m_db(db) {}

    // Why the terms cannot be scheduled, in Persian; empty when they can. A count of installments
    // outside 0 to MoneyBounds::kMaxInstallments, an amount outside 0 to 10^15, a pay day outside 1 to 31,
    // a start date that is not a valid Jalali date and invoice or customer numbers that are not whole
    // numbers are refused.
    static QString problem(const Terms &terms);

    // The rows of the terms, row 0 first (no database). Row 0: the start year and month, the pay day
    // and today as its date. A pay day past the end of a due month (31 in months 7 to 12, 30 in
    // Esfand of a common year) falls on that month's last day, which INSM_Day then holds too.
    // Expects terms without a problem().
    static QList<Row> rows(const Terms &terms);

    // One more than the largest stored INSM_ID, or 1 for an empty table.
    qint64 NextInstallmentID() const;

    // Writes the schedule of the stored, not yet installmented invoice (INVL_No and INVL_CUST_Code
    // of the terms) and marks it installmented, all in one transaction: on any failure nothing of it
    // stays and the invoice stays unscheduled. `confirmReminders` (the user's question) is called,
    // before anything is written, only when the settings allow reminders; each installment row then
    // gets a queued reminder. Returns whether reminders were queued. Throws DbError when the terms have
    // a problem(), the invoice is missing or already installmented, or a statement fails.
    bool GenerateInstallmentSchedule(const Terms &terms, const std::function<bool()> &confirmReminders = {});

    // The reminders of the terms' schedule, before anything is written: `confirmReminders` is asked
    // when the settings allow reminders (reads only). Expects terms without a problem().
    static std::unique_ptr<ReminderQueue> reminders(const QSqlDatabase &db, const Terms &terms,
                                                    const std::function<bool()> &confirmReminders);
    // Marks the invoice installmented and writes its schedule with the reminders `reminders`
    // accepted, inside the caller's open transaction. Throws DbError when the terms have a problem(),
    // the invoice is missing or already installmented, or a statement fails; the caller then rolls back.
    void write(const Terms &terms, ReminderQueue &reminders);

private:
    QSqlDatabase m_db;
};
