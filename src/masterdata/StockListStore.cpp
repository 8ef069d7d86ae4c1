#include "StockListStore.h"
#include "data/DbError.h"
#include "data/Sql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Grouped in the order of the index on (article, serial, STOK_ID, quantity), so that the rows come
// as the grouping reaches them and the list's first rows are read without summing the whole
// table. The comment is that of the group's first stored row (lowest STOK_ID), read only for the
// groups listed; name and unit come from the article, and a group whose article is not stored is
// not listed.
const QString kOnHand = QStringLiteral(
    "SELECT s.STOK_ART_Code AS STOK_ART_Code, "
    "(SELECT a.ART_Name FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1) AS ART_Name, "
    "s.STOK_Serial AS STOK_Serial, "
    "(SELECT t.STOK_Comment FROM Stocks t WHERE t.STOK_ART_Code = s.STOK_ART_Code AND t.STOK_Serial IS s.STOK_Serial "
    "ORDER BY t.STOK_ID, t.rowid LIMIT 1) AS FSTOK_Comment, "
    "SUM(s.STOK_QTY) AS STOKQTY, "
    "(SELECT a.ART_Scale FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1) AS ART_Scale "
    "FROM Stocks s GROUP BY s.STOK_ART_Code, s.STOK_Serial "
    "HAVING SUM(s.STOK_QTY) > 0 AND EXISTS (SELECT 1 FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code)");

QVariant codeValue(const QString &code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(code.trimmed());
}

QSqlQuery scrollable(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(statement))
        throw DbError(Sql::failureMessage(), q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(Sql::failureMessage(), q.lastError().text());
    return q;
}
} // namespace

SqlListModel *StockListStore::onHandModel(const QStringList &headers, QObject *parent) const
{
    auto *model = new SqlListModel(headers, {OnHandQuantity}, parent);
    model->load(scrollable(m_db, kOnHand + QStringLiteral(" ORDER BY s.STOK_ART_Code, s.STOK_Serial"), {}));
    return model;
}

int StockListStore::onHandLastRowOf(const QString &articleCode) const
{
    if (articleCode.trimmed().isEmpty())
        return -1;
    const QVariant code = codeValue(articleCode);
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT COUNT(*), SUM(STOK_ART_Code = ?) FROM (%1) WHERE STOK_ART_Code <= ?")
                               .arg(kOnHand),
                           {code, code});
    if (!q.next() || q.value(1).toLongLong() <= 0)
        return -1;
    return int(q.value(0).toLongLong()) - 1;
}

SqlListModel *StockListStore::deliveriesModel(const QString &customerCode, const QStringList &headers, QObject *parent) const
{
    auto *model = new SqlListModel(headers, {DelQuantity}, parent);
    model->load(scrollable(
        m_db,
        QStringLiteral("SELECT s.STOK_DOC_No, s.STOK_DOC_Date, s.STOK_ART_Code, a.ART_Name, s.STOK_Serial, s.STOK_Comment, "
                       "-s.STOK_QTY, a.ART_Scale FROM Stocks s INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code "
                       "WHERE s.STOK_CUST_Code = ? AND s.STOK_DOC_Type = ? ORDER BY s.STOK_DOC_No, s.STOK_ART_Code, s.STOK_ID"),
        {codeValue(customerCode), QStringLiteral("DELIVERY")}));
    return model;
}
