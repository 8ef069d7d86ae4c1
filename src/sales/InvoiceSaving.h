#pragma once
#include "InstallmentSchedule.h"
#include "InvoiceRecord.h"
#include "InvoiceStore.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Saves an invoice the way the invoice editor does. Everything that can refuse the save is checked
// first; then the user answers whether the invoice is to be scheduled and whether reminders are
// queued; then the invoice and, when wanted, its schedule with the reminders are written in one
// transaction. A refused or failed save stores nothing; "no" to the schedule stores the invoice alone.
class InvoiceSaving
{
public:
    struct Questions {
        // "آیا مایل هستید این فاکتور قسط بندی شود؟"; not set: no schedule is offered (the invoice
        // already has one).
        std::function<bool()> schedule;
        // Whether to queue reminders; asked only when the schedule is wanted and the settings allow them.
        std::function<bool()> reminders;
    };
    // What the editor shows beside the stored fields; the reminders use them.
    struct Shown {
        QString customerName; // name, one space, family
        QString mobile;
        QString today;        // Jalali "YYYY/MM/DD" of the day the editor was opened; empty: today
        QString user;         // who records the prepayment received at the sale
    };

    enum class Outcome {
        Refused,      // nothing stored; message tells why
        Saved,        // the invoice alone: no schedule offered, or declined
        Scheduled,    // the invoice with its schedule (and reminders when accepted)
        TermsRefused, // the invoice alone: the schedule was wanted but its terms cannot make one; message tells why
        ChangedElsewhere, // nothing stored: another desk changed the invoice since it was loaded
    };
    struct Result {
        Outcome outcome = Outcome::Saved;
        QString message;        // Persian; empty for Saved and Scheduled
        bool reminders = false; // reminders were queued
        qint64 number = 0;      // the number the invoice was stored under, when stored
        QString stamp{};        // the stored invoice's stamp, when stored
        bool stored() const { return outcome != Outcome::Refused && outcome != Outcome::ChangedElsewhere; }
    };

    explicit InvoiceSaving(const QSqlDatabase &db) : m_db(db) {}

    // openedNumber: the stored invoice the editor shows (nullopt for a new one), and numbering, as
    // InvoiceStore::save.
    // Throws DbError when a statement fails; nothing of the save is then stored.
    Result save(const InvoiceRecord &invoice, std::optional<qint64> openedNumber, const Shown &shown,
                const Questions &questions, InvoiceNumbering numbering = InvoiceNumbering::AsTyped);

    // The schedule terms of an invoice as the editor shows it (the customer's sex is not set).
    static InstallmentSchedule::Terms terms(const InvoiceRecord &invoice, const Shown &shown);

private:
    QSqlDatabase m_db;
};
