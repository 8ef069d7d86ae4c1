#pragma once
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// One article as the printed article list shows it.
struct ArticlePrintRow {
    QString code, name, description, scale;
    QVariant fee;     // ART_Fee as stored
    QByteArray image; // picture file bytes; empty: none
};

// One row of a printed stock page (stock document, delivery sheet, opening-stock list,
// quantity list); the fields a page does not use stay empty.
struct StockPrintRow {
    QString articleCode, articleName, serial, comment, scale;
    QVariant quantity; // STOK_QTY as stored (signed), or the summed quantity of the list
    QString docNo, docDate;
};

// The customer of a delivery document as its sheet shows it.
struct DeliveryCustomer {
    QString code, name, family, mobile, homeAddress;
};

// One installment coupon of the booklet.
struct BookletRow {
    QString customerCode, customerName, customerFamily;
    QString invoiceNo, invoiceDate, dueDate;
    int row = 0, count = 0;
    qint64 fee = 0;
};

// Reads what the printed pages show, with bound values. Throws DbError on failure.
class PrintDataStore
{
public:
    explicit PrintDataStore(const QSqlDatabase &db) : m_db(db) {}

    // Every article by code.
    QList<ArticlePrintRow> articles() const;

    // Rows of one stock document of the type ("BUY", "BACK", "FIRST"), by article code then row.
    QList<StockPrintRow> stockDocument(const QString &docNo, const QString &type) const;
    // Rows of one delivery document by row (STOK_ID); its customer in *customer (the first row's).
    QList<StockPrintRow> deliveryDocument(const QString &docNo, DeliveryCustomer *customer) const;
    // The opening-stock rows, one per distinct article, document, date and quantity, by article.
    QList<StockPrintRow> openingStock() const;
    // Per article with stock rows: the signed sum of its quantities, by article.
    QList<StockPrintRow> quantitiesOnHand() const;

    // The installment rows 1..n of an invoice, by row number. *firstDue and *lastDue get the
    // first and the last due date of all its rows in stored order (row 0 included).
    QList<BookletRow> booklet(const QString &invoiceNo, QString *firstDue, QString *lastDue) const;

private:
    QSqlDatabase m_db;
};
