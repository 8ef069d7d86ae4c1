#pragma once
#include "data/SqlDialect.h"
#include "CollectionRules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>

// One installment row of an invoice as the ledger sees it on a given day.
struct LedgerRow {
    qint64 id = 0;         // INSM_ID
    int row = 0;           // 0 is the prepayment
    QString dueDate;       // INSM_TDate
    qint64 fee = 0;        // INSM_Fee: the installment
    qint64 paidInstallment = 0; // of the installment, already paid
    qint64 paidDelay = 0;       // of the delay fee, already paid
    qint64 daysLate = 0;   // on the day asked for (frozen once the installment itself is paid)
    qint64 delayDue = 0;   // the row's whole delay fee on that day, never below what is paid of it
    qint64 installmentLeft() const { return qMax<qint64>(0, fee - paidInstallment); }
    qint64 delayLeft() const { return qMax<qint64>(0, delayDue - paidDelay); }
    qint64 left() const { return installmentLeft() + delayLeft(); }
};

// What an invoice still owes on a day: its open rows, oldest first.
struct InvoiceAccount {
    qint64 invoiceNo = 0;
    QString customerCode, customerName, phone, mobile, customerSex;
    QString scheduleDate;  // INSM_Date: the day the schedule was made
    QDate asOf;
    QList<LedgerRow> rows; // rows not yet paid in full
    qint64 totalLeft = 0;  // everything left, delay fees on `asOf` included
    qint64 dueLeft = 0;    // of that, the rows due by `asOf`: what is payable today
    qint64 installmentsLeft = 0; // what is left of the installments alone
    int rowsNotDue = 0;
    QString stamp;         // what was stored when read; a payment made against another stamp is refused
    QString formulaProblem; // Persian, when a delay formula could not be computed (its fees count 0)
    CollectionRules rules;  // what the delay fees were worked out by
};

// What a payment pays of one row.
struct AllocationLine {
    qint64 id = 0;
    int row = 0;
    qint64 toDelay = 0;
    qint64 toInstallment = 0;
    qint64 waived = 0;      // forgiven by an early payoff's discount
    qint64 daysLate = 0;
    qint64 delayDue = 0;    // the row's whole delay fee when paid
    qint64 leftAfter = 0;
    qint64 total() const { return toDelay + toInstallment; }
};

// One record of the ledger.
struct PaymentRecord {
    qint64 receiptNo = 0;
    QString kind;           // Payment, Payoff, Prepayment, Reversal or Carried
    QString date, time, user;
    qint64 amount = 0;      // negative for a reversal
    qint64 discount = 0;
    QString payMode, trackingCode, description;
    qint64 invoiceNo = 0;
    QString customerCode;
    qint64 reverses = 0;    // a reversal: the receipt it reverses
    qint64 reversedBy = 0;  // a reversed payment: its reversal
    QList<AllocationLine> lines;
    qint64 invoiceLeftAfter = 0; // what was left of the invoice's installments after this record
};

struct PaymentRequest {
    qint64 invoiceNo = 0;
    QString customerCode;
    QDate payDate;
    QTime payTime;
    qint64 amount = 0;
    QString payMode, trackingCode, description;
    QString user;
    QString expectedStamp;  // the account's stamp when the user saw it; empty: not checked
    // The account the amount was worked out from (PaymentLedger::account on the pay date), when
    // at hand: while its stamp is still the stored one, its rows are paid as read, and only the
    // stamp is read again inside the transaction.
    std::optional<InvoiceAccount> account;
};

struct PaymentOutcome {
    qint64 receiptNo = 0;   // 0 when nothing was stored
    QString refusal;        // Persian, when nothing was stored
    bool stale = false;     // refused because the invoice changed since it was shown
    QList<AllocationLine> lines;
    bool stored() const { return receiptNo > 0; }
};

// The payment ledger: every payment is a numbered record with what it paid of which installment row;
// the Installments row keeps the sums (paid, delay fee paid, days late, status, last payment's
// data) so every list reads them as before. Payments go to the oldest unpaid rows first, and within
// a row to the delay fee first (or last, as the shop chooses); the delay counts from the due date.
// Each payment, payoff and reversal is one transaction with its audit record.
// Throws DbError on database failures.
class PaymentLedger
{
public:
    explicit PaymentLedger(const QSqlDatabase &db);
    PaymentLedger(const QSqlDatabase &db, const CollectionRules &rules) : m_db(db), m_rules(rules) {}

    static const QString KindPayment, KindPayoff, KindPrepayment, KindReversal, KindCarried;
    static QString kindText(const QString &kind); // Persian

    const CollectionRules &rules() const { return m_rules; }

    // SQL for what is left of the installment of the schedule row aliased `s`: its amount less what
    // was paid of it (the rest of what was paid went to its delay fee), never below 0. Older files
    // keep the amounts as text, some with a fraction. A whole number on either engine.
    static QString installmentLeftSql(const SqlDialect &dialect = SqlDialect());
    // The same for sums over many rows, quicker on the row nothing was paid of (stored "0" and
    // "0"): its amount as stored. On SQLite a stored amount that is not a whole number then comes
    // out as it is, so a sum of it is not a whole number: whoever sums it checks that the sum is one
    // and otherwise sums installmentLeftSql() instead. On the server always whole and exact.
    static QString installmentLeftQuickSql(const SqlDialect &dialect = SqlDialect());
    // SQL for "the schedule row aliased `s` is not paid in full": any status but the paid one, or
    // none. Written as ranges of the status, which the indexes that begin with it serve, where
    // "<>" would leave SQLite walking every row; both "?" take InstallmentPayment::paidStatus().
    static QString unpaidRowSql();
    // A stored amount as whole rials (text of older files and fractions included).
    static qint64 storedAmount(const QVariant &value);

    // The invoice's open rows on `asOf`; nullopt when it has none (noUnpaidMessage() says so).
    std::optional<InvoiceAccount> account(qint64 invoiceNo, const QString &customerCode, const QDate &asOf) const
    {
        return accountOf(invoiceNo, customerCode, asOf, true);
    }
    static QString noUnpaidMessage();

    // How `amount` is spread over the open rows: oldest row first; within a row the delay fee
    // first, or the installment first with `feeLast`. The lines sum to at most `amount`.
    static QList<AllocationLine> allocate(const QList<LedgerRow> &rows, qint64 amount, bool feeLast);

    // What closes the invoice on the account's day: everything left less the payoff discount.
    qint64 payoffDiscount(const InvoiceAccount &account) const;
    qint64 payoffAmount(const InvoiceAccount &account) const;

    // Stores a payment of request.amount; refuses 0, more than the invoice owes, an unknown pay
    // mode, and an invoice changed since request.expectedStamp was read.
    PaymentOutcome pay(const PaymentRequest &request);
    // Pays what the earliest open row owes on request.payDate (request.amount is ignored): the
    // common case of a customer paying one installment.
    PaymentOutcome payEarliestRow(const PaymentRequest &request);
    // Closes the invoice: request.amount must be what payoffAmount() gives on the pay date.
    PaymentOutcome payoff(const PaymentRequest &request);
    // Reverses a payment: a new record, the rows as they were before it. Only the latest payment
    // of an invoice not yet reversed can be; a reason is required; role 2 may not. PaymentReversal does it.
    PaymentOutcome reverse(qint64 receiptNo, const QString &reason, const QString &user, int role,
                           const QDate &date, const QTime &time);

    // Inside the caller's open transaction: records the invoice's prepayment (row 0) as paid at
    // the sale, as its first ledger payment. Returns the receipt number (0 when row 0 owes nothing).
    qint64 recordPrepaymentWithin(qint64 invoiceNo, const QString &customerCode, const QDate &payDate,
                                  const QTime &payTime, const QString &payMode, const QString &trackingCode,
                                  const QString &user);

    // Inside the caller's open transaction: marks paid the invoice's rows that owe nothing (a
    // prepayment of 0), so the invoice can close when its other rows are paid.
    void settleEmptyRowsWithin(qint64 invoiceNo, const QString &customerCode, const QDate &date);

    // The invoice's records, oldest first (without their lines).
    QList<PaymentRecord> payments(qint64 invoiceNo) const;
    // One record with its lines and what its invoice had left after it.
    std::optional<PaymentRecord> record(qint64 receiptNo) const { return recordOf(receiptNo, true); }

private:
    // The reversal reads the record and writes the audit row as a payment does, in its own transaction.
    friend class PaymentReversal;

    enum class Mode { Payment, Payoff };
    // A customer code as the code columns hold it: a number when it is one.
    static QVariant codeValue(const QString &code);
    // a + b; throws DbError when the sum leaves 64 bits.
    static qint64 add(qint64 a, qint64 b);
    static QString timeText(const QTime &time);
    // `withBalance`: also what the invoice had left after it (the receipt shows it; a reversal does not need it).
    std::optional<PaymentRecord> recordOf(qint64 receiptNo, bool withBalance) const;
    // `withCustomer`: also the customer's name and phones (the dialog shows them; a payment does not need them).
    std::optional<InvoiceAccount> accountOf(qint64 invoiceNo, const QString &customerCode, const QDate &asOf,
                                            bool withCustomer) const;
    // The account's stamp as stored now, without working the account out.
    QString stampOf(qint64 invoiceNo, const QString &customerCode) const;
    // The end of every stamp: the invoice's latest receipt.
    void addLatestReceipt(qint64 invoiceNo, QByteArray &stamp) const;
    // The customer's name and phones into the account.
    void readCustomer(InvoiceAccount &account) const;
    // Whether the request's account can be paid as read, its stamp checked (see PaymentRequest::account).
    bool accountReusable(const PaymentRequest &request) const;
    PaymentOutcome store(const PaymentRequest &request, Mode mode);
    // `rows`: the invoice's open rows as read inside the transaction, whose sums the lines move.
    qint64 writeRecord(const QString &kind, const PaymentRequest &request, qint64 amount, qint64 discount,
                       const QList<AllocationLine> &lines, const QList<LedgerRow> &rows);
    // When SMS is on and the shop has a receipt text: the customer's receipt SMS, sent at once.
    void queueReceiptSms(const InvoiceAccount &account, qint64 receiptNo, const PaymentRequest &request);
    void audit(const QString &action, qint64 receiptNo, qint64 invoiceNo, qint64 amount, const QString &reason,
               const QString &user, const QDate &date, const QTime &time);

    QSqlDatabase m_db;
    CollectionRules m_rules;
};
