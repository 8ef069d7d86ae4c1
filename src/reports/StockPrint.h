#pragma once
#include "PrintDataStore.h"

#include <QSqlDatabase>
#include <QVariantMap>

// The printed stock pages: a stock document, the delivery sheet, the opening-stock list and the
// quantity-on-hand list. Each row: STOK_ART_Code, ART_Name, STOK_Serial, STOK_Comment, STOK_QTY,
// ART_Scale, STOK_DOC_No, STOK_DOC_Date and its line number rowNo; quantities with grouped thousands.
class StockPrint
{
public:
    static QString base();
    static QString documentPage() { return QStringLiteral("pgStockDocuments"); }
    static QString deliveryPage() { return QStringLiteral("pgDelivery"); }
    static QString openingListPage() { return QStringLiteral("pgFirstList"); }
    static QString quantityListPage() { return QStringLiteral("pgArticleList"); }

    // The printed title of a stock document of the type ("BUY", "BACK", "FIRST"); empty for others.
    static QString documentTitle(const QString &type);

    // A purchase, return or opening-stock document: title by type, STOK_DOC_No and STOK_DOC_Date of
    // the document, quantities as stored (a return's are negative).
    static QVariantMap document(const QList<StockPrintRow> &rows, const QString &type);
    // A delivery sheet: the document's number and date, the customer (STOK_CUST_Code, CUST_FullName,
    // CUST_Mobile1, CUST_Home_Address), the rows with quantities without sign, and the shop's SET_Rules.
    static QVariantMap delivery(const QList<StockPrintRow> &rows, const DeliveryCustomer &customer, const QString &rules);
    static QVariantMap openingList(const QList<StockPrintRow> &rows);
    static QVariantMap quantityList(const QList<StockPrintRow> &rows);

    // The same read from the database. Throw DbError.
    static QVariantMap loadDocument(const QSqlDatabase &db, const QString &docNo, const QString &type);
    static QVariantMap loadDelivery(const QSqlDatabase &db, const QString &docNo);
    static QVariantMap loadOpeningList(const QSqlDatabase &db);
    static QVariantMap loadQuantityList(const QSqlDatabase &db);
};
