#pragma once
#include "InvoiceRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Why a save was refused; Saved when it was stored.
enum class InvoiceSaveOutcome {
    Saved,
    MissingCustomer,  // no customer code
    UnknownCustomer,  // no customer is stored under the code
    InvalidNumber,    // the invoice number is not a whole number above 0
    InvalidDate,      // the invoice date or the start date is not a Jalali date
    InvalidAmount,    // a negative amount or count, or a line total beyond 64 bits
    AmountTooLarge,   // an amount, a line total or the items' sum above MoneyBounds::kMaxAmount
    TooManyInstallments, // more installments than MoneyBounds::kMaxInstallments
    NumberTaken,      // the number belongs to another stored invoice
    Installmented,    // the invoice has its schedule: it can no longer be changed
    ChangedElsewhere, // another desk changed the invoice since the editor loaded it (InvoiceRecord::stamp)
};

struct InvoiceSaveResult {
    InvoiceSaveOutcome outcome = InvoiceSaveOutcome::Saved;
    QString message; // Persian, empty when saved
    qint64 number = 0; // the number the invoice was stored under, when saved
    QString stamp{};   // the stored invoice's stamp, when saved
    bool saved() const { return outcome == InvoiceSaveOutcome::Saved; }
};

enum class InvoiceDeleteOutcome {
    Deleted,           // or, from checkDelete, may be deleted
    NotAdministrator,  // only role 0 deletes
    Installmented,     // an invoice with its schedule is never deleted
    NotFound,
};

// How a new invoice's number is taken. The editor proposes the next number when it opens; another
// desk may save under it before this one does, and a proposed number then moves on to the next
// free one, taken inside the saving transaction. A number the user typed is kept or refused.
enum class InvoiceNumbering { AsTyped, Proposed };

// The customer fields the invoice header shows.
struct InvoiceCustomer {
    QString code;   // ten digits, leading zeros kept
    QString name;   // first name, a space, family name (each trimmed)
    QString phone;  // CUST_Tel1
    QString mobile; // CUST_Mobile1
    QString sex;    // CUST_Sex, for the salutation of reminders
};

// Reads, writes and deletes invoices. Every change is one transaction: a failure stores nothing of
// it. Values are bound, never written into the statements. Database failures throw DbError (with a
// Persian userMessage()); refusals come back as outcomes with their Persian message.
class InvoiceStore
{
public:
    explicit InvoiceStore(const QSqlDatabase &db) : m_db(db) {}

    // One more than the largest stored invoice number; 1 for none.
    qint64 proposeNumber() const;
    bool exists(qint64 number) const;
    // True when the invoice is marked installmented or has rows in Installments.
    bool isInstallmented(qint64 number) const;

    // The invoice with its items (by row), cheques (by row), files (by id) and, when schedule row 0
    // has been paid, how the prepayment was received. nullopt when no header is stored; the
    // dependent rows are then not read.
    std::optional<InvoiceRecord> load(qint64 number) const;
    std::optional<InvoiceCustomer> customer(const QString &code) const;
    // A digest of everything a save replaces: header, items, cheques and cheque files.
    QString stamp(qint64 number) const;

    // Checks that need no database: customer code, number, dates, amounts. Saved when none fails.
    static InvoiceSaveResult check(const InvoiceRecord &invoice);

    // Stores the invoice under invoice.number, replacing header, items, cheques and files stored
    // there, in one transaction. openedNumber is the number the editor loaded (nullopt for a new
    // invoice): a number that belongs to another stored invoice is refused, and an edit that
    // changes the number moves the invoice (the rows under the old number go). Only items whose
    // line total is above 0, cheques with an amount above 0 and files with an id are stored;
    // INVL_Installmented is stored "FALSE"; INVL_Remaining only when not 0.
    // `alsoWrite`, when given, runs inside the same transaction after the invoice is written (the
    // schedule of a new sale), with the number stored; what it throws rolls the whole save back.
    InvoiceSaveResult save(const InvoiceRecord &invoice, std::optional<qint64> openedNumber,
                           const std::function<void(qint64 number)> &alsoWrite = {},
                           InvoiceNumbering numbering = InvoiceNumbering::AsTyped);
    // The refusals of save() that depend on what is stored (unknown customer, number taken,
    // installmented, changed by another desk), without writing: Saved when save() would store the invoice now.
    InvoiceSaveResult checkStored(const InvoiceRecord &invoice, std::optional<qint64> openedNumber,
                                  InvoiceNumbering numbering = InvoiceNumbering::AsTyped) const;

    // Whether the user of the role may delete the invoice (Deleted when it may), without changing anything.
    InvoiceDeleteOutcome checkDelete(qint64 number, int role) const;
    // Checks again and deletes the header and the item lines in one transaction. The invoice's
    // cheque and file rows stay; the next save under the same number replaces them.
    InvoiceDeleteOutcome remove(qint64 number, int role);

    // The Persian message of a refusal; empty for Deleted.
    static QString message(InvoiceDeleteOutcome outcome);
    static QString message(InvoiceSaveOutcome outcome, qint64 number = 0);
    // The question asked before a delete.
    static QString deleteQuestion();

private:
    bool installmentedInTransaction(qint64 number) const;
    void removeRows(qint64 number, bool withChequesAndFiles);

    QSqlDatabase m_db;
};
