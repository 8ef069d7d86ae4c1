#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The earliest unpaid installment of an invoice, as the payment dialog shows it.
struct DueInstallment {
    qint64 invoiceNo = 0;
    QString customerCode;  // ten digits
    QString customerName;  // CUST_Name + " " + CUST_Family
    QString phone, mobile; // CUST_Tel1, CUST_Mobile1
    int row = 0;           // 0 is the prepayment
    QString scheduleDate;  // INSM_Date: the day the schedule was made
    QString dueDate;       // INSM_TDate
    qint64 fee = 0;        // INSM_Fee
};

// What the dialog works out when it opens.
struct PaymentProposal {
    DueInstallment due;
    qint64 delayDays = 0;
    qint64 delayFee = 0;
    qint64 payable = 0;      // fee + delay fee
    QString formulaProblem;  // Persian, when the delay formula could not be computed (the fee is then 0)
};

// What the user confirms.
struct PaymentEntry {
    qint64 invoiceNo = 0;
    QString customerCode;
    int row = 0;
    QString payDate;       // Jalali "YYYY/MM/DD"
    QTime payTime;
    qint64 paidAmount = 0; // as entered: it may differ from the amount payable
    qint64 delayDays = 0;
    qint64 delayFee = 0;
    QString trackingCode;
    QString payMode;       // one of payModes()
    QString description;
};

// The payment of installments: finds the installment to pay, its delay and delay fee, and stores
// the payment on that one Installments row in one transaction. Throws DbError on database failures.
class InstallmentPayment
{
public:
    explicit InstallmentPayment(const QSqlDatabase &db) : m_db(db) {}

    static const QString &unpaidStatus(); // "پرداخت نشده"
    static const QString &paidStatus();   // "پرداخت شد"
    // The nine ways of payment, in the order of the drop-down list.
    static const QStringList &payModes();
    // "پیش پرداخت" for row 0, else the row number.
    static QString rowText(int row);

    // The earliest unpaid row (lowest INSM_Row) of the invoice and customer; nullopt when none is left.
    std::optional<DueInstallment> earliestUnpaid(qint64 invoiceNo, const QString &customerCode) const;

    // Whole days between the day the schedule was made and `today`, without sign; 0 when the date
    // is not a Jalali date.
    static qint64 delayDays(const QString &scheduleDate, const QDate &today);
    // The shop's delay formula, trimmed; empty when the settings are not saved or it is empty.
    QString delayFormula() const;
    // The formula with [DLYDAY] and [INSMFEE], rounded up to whole thousands; 0 for an empty
    // formula. Throws FormulaError when it cannot be computed or the fee is beyond 64 bits.
    static qint64 delayFee(const QString &formula, qint64 delayDays, qint64 installmentFee);

    // Everything the dialog shows on opening, for the invoice and customer on `today`; nullopt
    // when the invoice has no unpaid installment (noUnpaidMessage() tells the user).
    std::optional<PaymentProposal> propose(qint64 invoiceNo, const QString &customerCode, const QDate &today) const;
    static QString noUnpaidMessage();

    // Stores the payment on its row, in one transaction. Empty when stored; otherwise the Persian
    // reason nothing was stored (row already paid, unknown pay mode, invalid date or amount).
    QString pay(const PaymentEntry &entry);

private:
    QSqlDatabase m_db;
};
