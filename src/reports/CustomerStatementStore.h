#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// One installment row of a customer's statement.
struct StatementLine {
    qint64 invoiceNo = 0;
    QString invoiceDate;
    int row = 0;             // 0 is the prepayment
    QString dueDate;
    qint64 fee = 0;          // what was due
    qint64 delayDays = 0;
    qint64 delayFee = 0;
    QString status;
    QString payDate, payTime, trackingCode, payMode, description;
    qint64 paid = 0;         // what was received
    qint64 left() const { return fee + delayFee - paid; }
};

// One ledger record of the customer: a payment, payoff, prepayment or reversal with its receipt.
struct StatementPayment {
    qint64 receiptNo = 0;
    QString kind;          // Persian
    QString date, time;
    qint64 invoiceNo = 0;
    qint64 amount = 0;     // negative for a reversal
    QString payMode, trackingCode, note; // note: what reversed it, or what it reverses
};

// The customer the statement is about, as its first row names them.
struct StatementCustomer {
    QString code, name, phone, mobile, address;
};

// What a customer owed, paid and still owes: every schedule row of every invoice of the
// customer, invoice by invoice and, within one, by row (the prepayment first). Invoices never
// installmented have no rows and do not appear. Throws DbError on failure.
class CustomerStatementStore
{
public:
    explicit CustomerStatementStore(const QSqlDatabase &db) : m_db(db) {}

    // The rows of the customer with this code (as typed: digits, or nothing matches); none for an
    // empty code.
    QList<StatementLine> lines(const QString &customerCode) const;
    // The customer's payment records by receipt number.
    QList<StatementPayment> payments(const QString &customerCode) const;
    static QStringList paymentHeaders();
    static QStringList paymentCells(const StatementPayment &payment);

    // The customer's name, code and phones; empty when the customer has no statement rows.
    StatementCustomer customer(const QString &customerCode) const;

    // The grid's fifteen cells of a line, amounts with grouped thousands.
    static QStringList cells(const StatementLine &line);
    static QStringList headers();
    static QList<int> columnWidths();

    struct Totals {
        qint64 due = 0, paid = 0, left = 0;
    };
    // Throws DbError when a sum does not fit in 64 bits.
    static Totals totals(const QList<StatementLine> &lines);

    // What the printed statement needs: title, the customer's fields (INVL_CUST_Code, CUST_Name
    // with the family, CUST_Tel1, CUST_Mobile1, CUST_Home_Address), rows[] with Line, INVL_No,
    // INSM_Row, INSM_TDate, INSM_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Status, INSM_Pay_Date,
    // INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode, INSM_Payed_Fee, Left; payments[] with
    // PAY_No, Kind, PAY_Date, INVL_No, Amount, PayMode, TrackingCode, Note; and the sums
    // totalFee, totalPaid, totalLeft. Throws DbError also when a sum does not fit in 64 bits.
    QVariantMap pageData(const QString &customerCode) const;
    static QString page() { return QStringLiteral("pgCustomerStatementList"); }

private:
    QSqlDatabase m_db;
};
