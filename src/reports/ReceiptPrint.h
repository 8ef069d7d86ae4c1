#pragma once
#include <QSqlDatabase>
#include <QVariantMap>

struct PaymentRecord;

// The receipt of a ledger record (payment, payoff, prepayment or reversal), on the report page
// pgReceipt under the shop's letterhead. Data: receipt{PAY_No, Kind, PAY_Date, PAY_Time, PAY_User,
// CUST_Code, CUST_FullName, INVL_No, Amount, AmountWords, Discount, PayMode, TrackingCode,
// Description, InvoiceLeft, Reverses}, rows[] {Row, ToInstallment, ToDelay, Waived, DaysLate, Total}.
class ReceiptPrint
{
public:
    static QString base();
    static QString page() { return QStringLiteral("pgReceipt"); }

    static QVariantMap data(const PaymentRecord &record, const QString &customerName);
    // Throws DbError; an empty map when there is no such receipt.
    static QVariantMap load(const QSqlDatabase &db, qint64 receiptNo);
};
