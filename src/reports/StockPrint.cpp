/*
 * Builds the QVariantMap data that the stock pages' templates are filled from. Each page has a
 * builder that takes rows already read, and a load variant that reads them through PrintDataStore
 * and, for delivery, the shop rules through SettingsStore. All pages share one row shape made by
 * rowList, with line numbers from 1. The page maps differ only in their header keys and in whether
 * quantities keep their sign.
 */
#include "StockPrint.h"
#include "PrintFormat.h"
#include "ReportTemplate.h"
#include "settings/SettingsStore.h"

namespace {
QVariant withoutSign(const QVariant &quantity)
{
    const QString text = quantity.toString().trimmed();
    // " -1500 " gives "1500"; a value with no leading minus comes back as the original variant,
    // untrimmed.
    return text.startsWith(QLatin1Char('-')) ? QVariant(text.mid(1)) : quantity;
}

QVariantList rowList(const QList<StockPrintRow> &rows, bool unsigned_)
{
    QVariantList list;
    int n = 0;
    // STOK_QTY drops the sign only for the delivery sheet, while STOKQTY always keeps the stored
    // value, so a template can show either.
    for (const StockPrintRow &r : rows)
        list.append(QVariantMap{{QStringLiteral("rowNo"), ++n},
                                {QStringLiteral("STOK_ART_Code"), r.articleCode},
                                {QStringLiteral("ART_Name"), r.articleName},
                                {QStringLiteral("STOK_Serial"), r.serial},
                                {QStringLiteral("STOK_Comment"), r.comment},
                                {QStringLiteral("STOK_QTY"), PrintFormat::number(unsigned_ ? withoutSign(r.quantity) : r.quantity)},
                                {QStringLiteral("STOKQTY"), PrintFormat::number(r.quantity)},
                                {QStringLiteral("ART_Scale"), r.scale},
                                {QStringLiteral("STOK_DOC_No"), r.docNo},
                                {QStringLiteral("STOK_DOC_Date"), r.docDate}});
    return list;
}
} // namespace

QString StockPrint::base()
{
    return ReportTemplate::stocksBase();
}

QString StockPrint::documentTitle(const QString &type)
{
    // The match is exact after trimming: "BUY" gets a title, "buy" gets an empty one, which counts
    // as false in a template section.
    const QString t = type.trimmed();
    if (t == QLatin1String("BUY"))
        return QStringLiteral("سند خرید");
    if (t == QLatin1String("BACK"))
        return QStringLiteral("سند برگشت از خرید");
    if (t == QLatin1String("FIRST"))
        return QStringLiteral("سند موجودی اول دوره");
    return QString();
}

QVariantMap StockPrint::document(const QList<StockPrintRow> &rows, const QString &type)
{
    // The number and date come from the first row; with no rows both are empty texts.
    return {{QStringLiteral("title"), documentTitle(type)},
            {QStringLiteral("STOK_DOC_No"), rows.isEmpty() ? QString() : rows.first().docNo},
            {QStringLiteral("STOK_DOC_Date"), rows.isEmpty() ? QString() : rows.first().docDate},
            {QStringLiteral("rows"), rowList(rows, false)}};
}

QVariantMap StockPrint::delivery(const QList<StockPrintRow> &rows, const DeliveryCustomer &customer, const QString &rules)
{
    return {{QStringLiteral("STOK_DOC_No"), rows.isEmpty() ? QString() : rows.first().docNo},
            {QStringLiteral("STOK_DOC_Date"), rows.isEmpty() ? QString() : rows.first().docDate},
            {QStringLiteral("STOK_CUST_Code"), customer.code},
            {QStringLiteral("CUST_FullName"), PrintFormat::fullName(customer.name, customer.family)},
            {QStringLiteral("CUST_Mobile1"), customer.mobile},
            {QStringLiteral("CUST_Home_Address"), customer.homeAddress},
            {QStringLiteral("SET_Rules"), rules},
            {QStringLiteral("rows"), rowList(rows, true)}};
}

QVariantMap StockPrint::openingList(const QList<StockPrintRow> &rows)
{
    // Fixed titles and no document number or date, since these lists span all documents.
    return {{QStringLiteral("title"), QStringLiteral("موجودی اول دوره")}, {QStringLiteral("rows"), rowList(rows, false)}};
}

QVariantMap StockPrint::quantityList(const QList<StockPrintRow> &rows)
{
    return {{QStringLiteral("title"), QStringLiteral("موجودی انبار")}, {QStringLiteral("rows"), rowList(rows, false)}};
}

QVariantMap StockPrint::loadDocument(const QSqlDatabase &db, const QString &docNo, const QString &type)
{
    // The type is trimmed for the query; document() trims it again for the title.
    return document(PrintDataStore(db).stockDocument(docNo, type.trimmed()), type);
}

QVariantMap StockPrint::loadDelivery(const QSqlDatabase &db, const QString &docNo)
{
    DeliveryCustomer customer;
    // deliveryDocument fills the customer through the pointer while returning the rows.
    const QList<StockPrintRow> rows = PrintDataStore(db).deliveryDocument(docNo, &customer);
    return delivery(rows, customer, SettingsStore(db).loadOrDefaults().rules);
}

QVariantMap StockPrint::loadOpeningList(const QSqlDatabase &db)
{
    return openingList(PrintDataStore(db).openingStock());
}

QVariantMap StockPrint::loadQuantityList(const QSqlDatabase &db)
{
    return quantityList(PrintDataStore(db).quantitiesOnHand());
}
