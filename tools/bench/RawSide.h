#pragma once
#include "RawSqlite.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>
#include <utility>

// The raw SQLite counterpart of every figure: the least work SQLite must do for the same result,
// on a connection of its own to the same file with the program's durability settings.
class RawSide
{
public:
    explicit RawSide(const QString &file);
    ~RawSide();

    // 1. The customer row and its guarantor rows (values in Customers column order as listed by
    // `columns`), inserted by one prepared INSERT in one transaction.
    void insertRows(const QStringList &columns, const QList<QVariantList> &rows);
    // 2. The first screenful of the customer list: `columns` of the first `rows` customers in list
    // order, then what each owes and how much of it is late (the list's last two columns), by a
    // statement kept compiled.
    QStringList firstScreen(const QStringList &columns, int rows);
    // 3. The last customer in list order whose code, first or family name is `name`, and the
    // screenful of customers that starts there, with their balances. Answers that customer's code.
    QString screenAt(const QStringList &columns, const QString &name, int rows);
    // 4. The customers with `word` in one of `columns`, through the search index with the list's
    // positions (code, rowid) read as the program reads them, by a statement compiled once;
    // answers how many. `word` is taken as already folded.
    int fullText(const QStringList &columns, const QString &word);

    // 8. One sale as rows: the invoice header (headerColumns() order), its item lines
    // (itemColumns()), its schedule (installmentColumns() without INSM_ID) and its reminders
    // (reminderColumns() without SMS_ID).
    struct Sale {
        qint64 invoiceNo = 0;
        qint64 customerCode = 0;
        QVariantList header;
        QList<QVariantList> items;
        QList<QVariantList> installments;
        QList<QVariantList> reminders;
    };
    static const QStringList &headerColumns();
    static const QStringList &itemColumns();
    static const QStringList &installmentColumns();
    static const QStringList &reminderColumns();
    // Inserts the sale's rows with the next installment and SMS numbers, and marks the invoice
    // installmented, in one transaction; in two when `twoCommits` (header and lines first).
    void insertSale(const Sale &sale, bool twoCommits = false);
    // 9. The first screenful of the invoices list: the shown columns of the first `rows` invoices
    // whose customer is stored, by number (the number first, cells joined by '|').
    QStringList invoiceFirstScreen(int rows);
    // The stock on hand of the first articles by code: one grouped query with LIMIT.
    QStringList stockOnHandFirstScreen(int rows);
    // The picker's stock on hand: one row per (article, serial) summing above zero, with the comment
    // of the group's lowest STOK_ID; one grouped query with LIMIT.
    QStringList pickerStockFirstScreen(int rows);
    // 12. The first screenful of the arrears list: the shown columns of the first `rows` unpaid rows
    // due up to `today` whose customer is stored, by INSM_ID, with each row's days late and the
    // delay fee still owed on `today` worked out in C++ by the shop's formula (read from Settings
    // and Options at each screen); answers "invoice|due date|days late|fee owed" of each.
    QStringList arrearsFirstScreen(const QString &today, int rows);
    // Their sum.
    qint64 arrearsTotal(const QString &today);
    // 13. The rows the printed arrears list of one installment month shows: the unpaid rows of
    // stored customers with that year and month, joined with their customer (code, name, family,
    // six phones) and their schedule fields, in INSM_ID order, each column read as text. Answers
    // how many; their amounts' sum in *total.
    int arrearsMonthRows(int year, int month, qint64 *total);
    // The unpaid rows per installment month, "year/month" by count (to choose the months printed).
    QList<std::pair<QString, qint64>> unpaidRowsPerMonth();
    // 10. The ledger's work for one payment and its reversal, with statements kept compiled on this
    // connection (prepared once, reset between runs), each in one BEGIN IMMEDIATE transaction.
    struct LedgerEntry {
        QString date, time, user, payMode, trackingCode, reason;
    };
    struct LedgerPaid {
        qint64 receiptNo = 0;
        qint64 invoiceNo = 0;
        qint64 amount = 0;
        QList<int> rows;
        QList<qint64> rowids;
    };
    // The invoice's `rows` earliest open rows paid in full, none of them late: the open rows read
    // by the invoice index, the next receipt number, the Payments row, one PaymentAllocations row
    // and one Installments update per row, the next audit id and the AuditLog row.
    LedgerPaid payRows(qint64 invoiceNo, qint64 customerCode, int rows, const LedgerEntry &entry);
    // That payment reversed: the reversal record and its negated allocations copied from the
    // original, the original marked, its rows set back to their unpaid values, the audit row.
    // Answers the reversal's receipt number.
    qint64 reversePayment(const LedgerPaid &paid, const LedgerEntry &entry);
    // What the invoice's rows, payments, allocations and audit rows hold (numbers that differ
    // between invoices left out), to check that both sides stored the same. Not measured.
    QString ledgerDigest(qint64 invoiceNo);

    // 6. A plain copy of `from` to `to` with its bytes forced to the disk.
    static void copyWithSync(const QString &from, const QString &to);
    // 7. Reads the file once from start to end; answers the bytes read.
    static qint64 readOnce(const QString &file);

private:
    struct LedgerStatements;
    LedgerStatements &ledger();

    // The statement of `sql`, compiled the first time it is asked for and kept for the next runs
    // (as the program keeps its own), reset and with no values bound.
    RawSqlite::Statement &kept(const QByteArray &sql);

    RawSqlite m_db;
    // After m_db: finalized before the connection closes.
    std::map<QByteArray, std::unique_ptr<RawSqlite::Statement>> m_kept;
    std::unique_ptr<RawSqlite::Statement> m_search; // after m_db, like the ledger's
    std::unique_ptr<LedgerStatements> m_ledger; // after m_db: finalized before the connection closes
};
