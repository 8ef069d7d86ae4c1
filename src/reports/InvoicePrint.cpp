/*
 * Builds the map of values a report template fills for a printed sales invoice. load parses the
 * invoice number and reads the invoice, its customer (the code given, or else the invoice's own),
 * the article names and the settings' comment from the database, then passes them to data. data
 * turns each item line and each cheque into a map of display texts, with amounts grouped by
 * PrintFormat, and adds the invoice's totals, the customer, guarantors and acquaintances.
 * payableTotal sums the prepayment and all installments with overflow checks, and base and page
 * name the template and its page.
 */
#include "InvoicePrint.h"
#include "CustomerSheetPrint.h"
#include "PrintFormat.h"
#include "ReportTemplate.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/CustomerRecord.h"
#include "masterdata/CustomerStore.h"
#include "sales/InvoiceRecord.h"
#include "sales/InvoiceStore.h"
#include "settings/SettingsStore.h"

#include <QLocale>

namespace {
// A whole quantity is shown as a grouped integer and any other as the shortest decimal that reads
// back to the same value; e.g. 3.0 gives amount(3) and 2.5 gives "2.5".
QString quantityText(double q)
{
    if (q == qint64(q))
        return PrintFormat::amount(qint64(q));
    return QString::number(q, 'f', QLocale::FloatingPointShortest);
}
} // namespace

QString InvoicePrint::base()
{
    return ReportTemplate::invoiceBase();
}

QVariantMap InvoicePrint::data(const InvoiceRecord &invoice, const CustomerData &customer,
                               const std::function<Article(const QString &)> &article, const QString &comment)
{
    QVariantList rows;
    int n = 0;
    for (const InvoiceItem &item : invoice.items) {
        // Without a lookup function, every row's article name and scale stay empty.
        const Article a = article ? article(item.articleCode) : Article{};
        // When an item yields no line total, its row's lineTotal is an empty string rather than a
        // zero.
        const std::optional<qint64> line = item.lineTotal();
        // rowNo counts from 1 in the invoice's item order.
        rows.append(QVariantMap{{QStringLiteral("rowNo"), ++n},
                                {QStringLiteral("INVD_ART_Code"), item.articleCode},
                                {QStringLiteral("ART_Name"), a.name},
                                {QStringLiteral("ART_Scale"), a.scale},
                                {QStringLiteral("INVD_QTY"), quantityText(item.quantity)},
                                {QStringLiteral("INVD_Fee"), PrintFormat::amount(item.unitPrice)},
                                {QStringLiteral("lineTotal"), line ? PrintFormat::amount(*line) : QString()}});
    }
    QVariantList cheques;
    // Cheques are gathered only when the invoice asks for them, so the printCheques value below is
    // false both when printing is off and when there are no cheques.
    if (invoice.printCheques)
        for (const InvoiceCheque &c : invoice.cheques)
            cheques.append(QVariantMap{{QStringLiteral("CHEQ_Row"), c.row},
                                       {QStringLiteral("CHEQ_Bank"), c.bank},
                                       {QStringLiteral("CHEQ_Branch"), c.branch},
                                       {QStringLiteral("CHEQ_ACC_No"), c.accountNo},
                                       {QStringLiteral("CHEQ_No"), c.chequeNo},
                                       {QStringLiteral("CHEQ_Fee"), PrintFormat::amount(c.amount)}});
    // remaining is total less prepayment; e.g. a total of 10,000,000 with 2,000,000 prepaid gives
    // 8,000,000. INVL_Total_Price and total carry the same text, and totalWords spells out that
    // amount.
    return {{QStringLiteral("INVL_No"), QString::number(invoice.number)},
            {QStringLiteral("INVL_Date"), invoice.date},
            {QStringLiteral("INVL_Total_Price"), PrintFormat::amount(invoice.total)},
            {QStringLiteral("INVL_Pay_Fee"), PrintFormat::amount(invoice.prepayment)},
            {QStringLiteral("remaining"), PrintFormat::amount(invoice.total - invoice.prepayment)},
            {QStringLiteral("INVL_INSM_Num"), QString::number(invoice.installmentCount)},
            {QStringLiteral("INVL_INSM_Fee"), PrintFormat::amount(invoice.installmentFee)},
            {QStringLiteral("payableTotal"), payableTotal(invoice)},
            {QStringLiteral("INVL_Pay_Day"), QString::number(invoice.payDay)},
            {QStringLiteral("INVL_Start_Date"), invoice.startDate},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("total"), PrintFormat::amount(invoice.total)},
            {QStringLiteral("totalWords"), PrintFormat::amountWords(invoice.total)},
            {QStringLiteral("printCheques"), invoice.printCheques && !cheques.isEmpty()},
            {QStringLiteral("cheques"), cheques},
            {QStringLiteral("customer"), PrintFormat::person(customer.Customer)},
            {QStringLiteral("guarantors"), CustomerSheetPrint::guarantors(customer)},
            {QStringLiteral("acquaintances"), CustomerSheetPrint::acquaintances(customer)},
            {QStringLiteral("SET_Comment"), comment}};
}

QString InvoicePrint::payableTotal(const InvoiceRecord &invoice)
{
    // What the customer pays in all: the prepayment and every installment (the goods' total
    // differs by what the installments add).
    qint64 installments = 0, total = 0;
    // A negative installment count is taken as zero. E.g. 12 installments of 500,000 and a
    // prepayment of 2,000,000 give 8,000,000; if the product or the sum exceeds the qint64 range,
    // the dash is returned instead.
    if (__builtin_mul_overflow(qint64(qMax(0, invoice.installmentCount)), invoice.installmentFee, &installments) ||
        __builtin_add_overflow(installments, invoice.prepayment, &total))
        return QStringLiteral("—");
    return PrintFormat::amount(total);
}

QVariantMap InvoicePrint::load(const QSqlDatabase &db, const QString &invoiceNo, const QString &customerCode)
{
    bool ok = false;
    // The number is trimmed and must parse whole as a 64-bit integer; text that does not parse
    // gives the same empty map as a number with no stored invoice.
    const qint64 number = invoiceNo.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    const std::optional<InvoiceRecord> invoice = InvoiceStore(db).load(number);
    if (!invoice)
        return {};
    // A blank or all-space customerCode falls back to the customer stored on the invoice.
    const CustomerData customer = CustomerStore(db).load(customerCode.trimmed().isEmpty() ? invoice->customerCode
                                                                                          : customerCode.trimmed());
    const ArticleStore articles(db);
    // The lambda holds the store by reference; that is sound only because data uses it before load
    // returns. An unknown code yields an empty name and scale.
    auto article = [&articles](const QString &code) {
        const std::optional<ArticleRecord> a = articles.find(code);
        return a ? Article{a->name, a->scale} : Article{};
    };
    // The remark under the invoice comes from the stored settings, or their defaults when none are
    // stored.
    return data(*invoice, customer, article, SettingsStore(db).loadOrDefaults().comment);
}
