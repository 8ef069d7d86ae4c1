/*
 * Reads the rows the printed reports show; each method runs one query with bound values and turns
 * its columns into plain row structs. The stock queries select the same eight leading columns in
 * the same order, so stockRow() can read any of them, and the delivery query adds its customer
 * columns after those. Document and invoice numbers pass through number() before they are bound.
 */
#include "PrintDataStore.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "masterdata/CustomerStore.h"

#include <QSqlQuery>

namespace {
// A document or invoice number as the number columns hold it; anything else matches nothing (a
// NULL: the server refuses to compare a text with a number column).
QVariant number(const QString &text)
{
    // E.g. " 1203 " binds 1203, while "12a" or an empty text binds NULL; a comparison with NULL is
    // never true, so the query returns no rows.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

StockPrintRow stockRow(const QSqlQuery &q)
{
    // Columns 0 to 7 are read by position: any query feeding this must select code, name, serial,
    // comment, quantity, scale, document number and date in that order.
    StockPrintRow r;
    r.articleCode = Sql::text(q.value(0));
    r.articleName = q.value(1).toString();
    r.serial = q.value(2).toString();
    r.comment = q.value(3).toString();
    // The quantity stays a QVariant, so the formatter gets it as stored, whole or fractional.
    r.quantity = q.value(4);
    r.scale = q.value(5).toString();
    r.docNo = Sql::text(q.value(6));
    r.docDate = q.value(7).toString();
    return r;
}
} // namespace

QList<ArticlePrintRow> PrintDataStore::articles() const
{
    // rowid orders articles sharing a code by insertion, so the list order is stable between
    // prints.
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image "
                                                "FROM Articles ORDER BY ART_Code, rowid"));
    QList<ArticlePrintRow> rows;
    while (q.next())
        rows.append({Sql::text(q.value(0)), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4), q.value(5).toByteArray()});
    return rows;
}

QList<StockPrintRow> PrintDataStore::stockDocument(const QString &docNo, const QString &type) const
{
    // The inner join drops stock rows whose article code has no article.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT s.STOK_ART_Code, a.ART_Name, s.STOK_Serial, s.STOK_Comment, s.STOK_QTY, "
                                          "a.ART_Scale, s.STOK_DOC_No, s.STOK_DOC_Date "
                                          "FROM Stocks s INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code "
                                          "WHERE s.STOK_DOC_No = ? AND s.STOK_DOC_Type = ? "
                                          "ORDER BY s.STOK_ART_Code, s.STOK_ID"),
                           {number(docNo), type});
    QList<StockPrintRow> rows;
    while (q.next())
        rows.append(stockRow(q));
    return rows;
}

QList<StockPrintRow> PrintDataStore::deliveryDocument(const QString &docNo, DeliveryCustomer *customer) const
{
    // The customer is joined by its own record only (a guarantor row with the same national code
    // would print every line twice), and a delivery whose customer was since removed still prints.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT s.STOK_ART_Code, a.ART_Name, s.STOK_Serial, s.STOK_Comment, s.STOK_QTY, "
                                          "a.ART_Scale, s.STOK_DOC_No, s.STOK_DOC_Date, s.STOK_CUST_Code, c.CUST_Name, "
                                          "c.CUST_Family, c.CUST_Mobile1, c.CUST_Home_Address "
                                          "FROM (Stocks s INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code) "
                                          "LEFT JOIN Customers c ON s.STOK_CUST_Code = c.CUST_Code AND c.CUST_Type = 'CUSTOMER' "
                                          "WHERE s.STOK_DOC_No = ? AND s.STOK_DOC_Type = 'DELIVERY' "
                                          "ORDER BY s.STOK_ID, s.STOK_ART_Code"),
                           {number(docNo)});
    QList<StockPrintRow> rows;
    while (q.next()) {
        // The customer comes from the first row only; with no rows *customer is left as it was.
        if (rows.isEmpty() && customer) {
            // The code is taken from the stock row, so it prints even when the LEFT JOIN found no
            // customer and the name fields come out empty.
            customer->code = q.value(8).isNull() ? QString() : CustomerStore::codeText(q.value(8));
            customer->name = q.value(9).toString();
            customer->family = q.value(10).toString();
            customer->mobile = q.value(11).toString();
            customer->homeAddress = q.value(12).toString();
        }
        rows.append(stockRow(q));
    }
    return rows;
}

QList<StockPrintRow> PrintDataStore::openingStock() const
{
    // Serial and comment are constant empty texts, so DISTINCT ignores them: opening rows of one
    // article, document, date and quantity that differ only in serial print once.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT DISTINCT s.STOK_ART_Code, a.ART_Name, '' AS serial, '' AS comment, s.STOK_QTY, "
                                          "a.ART_Scale, s.STOK_DOC_No, s.STOK_DOC_Date "
                                          "FROM Stocks s INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code "
                                          "WHERE s.STOK_DOC_Type = 'FIRST' "
                                          "ORDER BY s.STOK_ART_Code, s.STOK_DOC_No, s.STOK_DOC_Date, s.STOK_QTY"));
    QList<StockPrintRow> rows;
    while (q.next())
        rows.append(stockRow(q));
    return rows;
}

QList<StockPrintRow> PrintDataStore::quantitiesOnHand() const
{
    // Quantities of every document type are summed with their signs; the document fields are empty
    // because one row stands for many documents.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT s.STOK_ART_Code, a.ART_Name, '' AS serial, '' AS comment, SUM(s.STOK_QTY), "
                                          "a.ART_Scale, '' AS docNo, '' AS docDate "
                                          "FROM Stocks s INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code "
                                          "GROUP BY s.STOK_ART_Code, a.ART_Name, a.ART_Scale "
                                          "ORDER BY s.STOK_ART_Code"));
    QList<StockPrintRow> rows;
    while (q.next())
        rows.append(stockRow(q));
    return rows;
}

QList<BookletRow> PrintDataStore::booklet(const QString &invoiceNo, QString *firstDue, QString *lastDue) const
{
    // Converted once and bound to all three placeholders.
    const QVariant no = number(invoiceNo);
    // The booklet runs from the first installment's due date to the last one's; the prepayment
    // row carries the day of the sale, not a due date.
    QSqlQuery dates = Sql::run(m_db,
                               QStringLiteral("SELECT (SELECT INSM_TDate FROM Installments WHERE INSM_INVL_No = ? AND "
                                              "INSM_Row > 0 ORDER BY INSM_Row LIMIT 1), (SELECT INSM_TDate FROM "
                                              "Installments WHERE INSM_INVL_No = ? AND INSM_Row > 0 ORDER BY INSM_Row "
                                              "DESC LIMIT 1)"),
                               {no, no});
    // Both subqueries take rows above 0 only, the first by ascending and the last by descending
    // row, so the prepayment row 0 is left out of both dates.
    QString first, last;
    if (dates.next()) {
        first = Sql::text(dates.value(0));
        last = Sql::text(dates.value(1));
    }
    // Either out-parameter may be null and is then skipped.
    if (firstDue)
        *firstDue = first;
    if (lastDue)
        *lastDue = last;
    // Both joins are LEFT, so a coupon prints even when its customer or invoice record is missing;
    // INSM_ID breaks ties between equal row numbers.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT i.INSM_CUST_Code, c.CUST_Name, c.CUST_Family, i.INSM_INVL_No, v.INVL_Date, "
                                          "i.INSM_TDate, i.INSM_Row, i.INSM_Num, ") +
                               // Whole rials on either engine, never through a double.
                               SqlDialect::of(m_db).wholeNumber(QStringLiteral("i.INSM_Fee")) +
                               QStringLiteral(" "
                                          "FROM (Installments i LEFT JOIN Customers c ON i.INSM_CUST_Code = c.CUST_Code "
                                          "AND c.CUST_Type = 'CUSTOMER') "
                                          "LEFT JOIN InvoiceList v ON i.INSM_INVL_No = v.INVL_No "
                                          "WHERE i.INSM_INVL_No = ? AND i.INSM_Row > 0 "
                                          "ORDER BY i.INSM_Row, i.INSM_ID"),
                           {no});
    QList<BookletRow> rows;
    while (q.next()) {
        BookletRow r;
        // A NULL customer code gives an empty text rather than going through codeText().
        r.customerCode = q.value(0).isNull() ? QString() : CustomerStore::codeText(q.value(0));
        r.customerName = q.value(1).toString();
        r.customerFamily = q.value(2).toString();
        r.invoiceNo = Sql::text(q.value(3));
        r.invoiceDate = q.value(4).toString();
        r.dueDate = q.value(5).toString();
        r.row = q.value(6).toInt();
        r.count = q.value(7).toInt();
        r.fee = q.value(8).toLongLong();
        rows.append(r);
    }
    return rows;
}
