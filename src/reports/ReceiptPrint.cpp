/*
 * Turns one ledger record into the map that fills the receipt page. load finds the record by its
 * receipt number and looks up the customer's name, then hands both to data. data builds three
 * entries: a "receipt" map of header values, a "rows" list with one entry per allocation line, and
 * a "title" that replaces the page's own. Every amount is already formatted text when it reaches
 * the page.
 */
#include "ReceiptPrint.h"
#include "PrintFormat.h"
#include "ReportTemplate.h"
#include "data/SqliteStatement.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"

QString ReceiptPrint::base() { return ReportTemplate::reportBase(); }

QVariantMap ReceiptPrint::data(const PaymentRecord &record, const QString &customerName)
{
    // Each allocation line of the record becomes one printed row; a record without lines gives an
    // empty list, and the page shows no rows.
    QVariantList rows;
    for (const AllocationLine &l : record.lines)
        rows.append(QVariantMap{{QStringLiteral("Row"), InstallmentPayment::rowText(l.row)},
                                {QStringLiteral("ToInstallment"), PrintFormat::amount(l.toInstallment)},
                                {QStringLiteral("ToDelay"), PrintFormat::amount(l.toDelay)},
                                {QStringLiteral("Waived"), PrintFormat::amount(l.waived)},
                                {QStringLiteral("DaysLate"), QString::number(l.daysLate)},
                                {QStringLiteral("Total"), PrintFormat::amount(l.total())}});
    // The amount and its words print without a sign: a record whose amount is -500000 prints
    // "500,000", and Kind tells the reader which kind of record it is.
    const qint64 magnitude = record.amount < 0 ? -record.amount : record.amount;
    // Discount is empty text when zero and Reverses unless positive, so the page leaves those
    // fields blank instead of printing 0.
    const QVariantMap receipt{
        {QStringLiteral("PAY_No"), QString::number(record.receiptNo)},
        {QStringLiteral("Kind"), PaymentLedger::kindText(record.kind)},
        {QStringLiteral("PAY_Date"), record.date},
        {QStringLiteral("PAY_Time"), record.time},
        {QStringLiteral("PAY_User"), record.user},
        {QStringLiteral("CUST_Code"), record.customerCode},
        {QStringLiteral("CUST_FullName"), customerName},
        {QStringLiteral("INVL_No"), QString::number(record.invoiceNo)},
        {QStringLiteral("Amount"), PrintFormat::amount(magnitude)},
        {QStringLiteral("AmountWords"), PrintFormat::amountWords(magnitude)},
        {QStringLiteral("Discount"), record.discount != 0 ? PrintFormat::amount(record.discount) : QString()},
        {QStringLiteral("PayMode"), record.payMode},
        {QStringLiteral("TrackingCode"), record.trackingCode},
        {QStringLiteral("Description"), record.description},
        {QStringLiteral("InvoiceLeft"), PrintFormat::amount(record.invoiceLeftAfter)},
        {QStringLiteral("Reverses"), record.reverses > 0 ? QString::number(record.reverses) : QString()},
    };
    // The sheet's title names the receipt; the body does not repeat it.
    const QString title = QStringLiteral("رسید %1 شماره %2").arg(PaymentLedger::kindText(record.kind)).arg(record.receiptNo);
    return {{QStringLiteral("title"), title}, {QStringLiteral("receipt"), receipt}, {QStringLiteral("rows"), rows}};
}

QVariantMap ReceiptPrint::load(const QSqlDatabase &db, qint64 receiptNo)
{
    // An unknown receipt number returns an empty map at once, which load's callers take as "no
    // such receipt"; the customer query is not run.
    const std::optional<PaymentRecord> record = PaymentLedger(db).record(receiptNo);
    if (!record)
        return {};
    QString name;
    SqliteStatement q(db,
                      QStringLiteral("SELECT CUST_Name, CUST_Family FROM Customers WHERE CUST_Type = 'CUSTOMER' "
                                     "AND CUST_Code = ? LIMIT 1"));
    // The record keeps the customer code as text; it is bound as an integer to match the Customers
    // query.
    q.bind({record->customerCode.toLongLong()});
    // When no customer row matches, the name stays empty and the receipt still prints, with an
    // empty CUST_FullName.
    if (q.next())
        name = PrintFormat::fullName(q.text(0), q.text(1));
    return data(*record, name);
}
