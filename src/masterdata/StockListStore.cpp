#include "StockListStore.h"
#include "MasterCodes.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/SqliteStatement.h"

namespace {
// The group's first stored row: the lowest STOK_ID, then the lowest rowid.
QString firstComment(const SqlDialect &d)
{
    return QStringLiteral("(SELECT t.STOK_Comment FROM Stocks t WHERE t.STOK_ART_Code = s.STOK_ART_Code AND %1 "
                          "ORDER BY %2, t.rowid LIMIT 1)")
        .arg(d.sameValue(QStringLiteral("t.STOK_Serial"), QStringLiteral("s.STOK_Serial")), d.upNullsFirst(QStringLiteral("t.STOK_ID")));
}
const QString kArticleName = QStringLiteral(
    "(SELECT a.ART_Name FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1)");
const QString kArticleScale = QStringLiteral(
    "(SELECT a.ART_Scale FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1)");
const QString kDeliveryType = QStringLiteral("DELIVERY");

QVariant codeValue(const QString &code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(code.trimmed());
}

// Texts as the picker has always shown them: numbers without ".0", quantities with separators.
QStringList rowTexts(const SqliteStatement &q, int first, int count, int quantityField)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QVariant v = q.value(first + i);
        texts << (i == quantityField && !v.isNull() ? MasterCodes::amountText(v.toDouble()) : Sql::text(v));
    }
    return texts;
}

QList<KeyedTableModel::Column> columnsOf(const QStringList &headers)
{
    QList<KeyedTableModel::Column> columns;
    for (int i = 0; i < headers.size(); ++i)
        columns << KeyedTableModel::Column{headers.at(i), i};
    return columns;
}

KeyedTableModel *modelOf(const KeysetList &list, const QStringList &headers, const QSqlDatabase &db, QObject *parent)
{
    KeyedTableModel::Source source;
    source.list = list;
    auto *model = new KeyedTableModel(columnsOf(headers), source, db, parent);
    model->reload();
    return model;
}
} // namespace

KeysetList StockListStore::onHandKeyset()
{
    // Groups walked in the order of the index on (article, serial, STOK_ID, quantity), which holds
    // the sums: a block is a seek and a walk of the index until enough groups sum above zero, and
    // the comment, name and unit are read for those groups only.
    KeysetList k;
    k.base = QStringLiteral("Stocks s");
    k.sortColumn = QStringLiteral("s.STOK_ART_Code");
    k.thenColumns = {QStringLiteral("s.STOK_Serial")};
    k.keyColumn = QStringLiteral("MIN(s.rowid)");
    k.groupBy = QStringLiteral("s.STOK_ART_Code, s.STOK_Serial");
    k.having = QStringLiteral("SUM(s.STOK_QTY) > 0 AND EXISTS (SELECT 1 FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code)");
    k.columns = {QStringLiteral("s.STOK_ART_Code"), kArticleName,   QStringLiteral("s.STOK_Serial"),
                 firstComment(SqlDialect::ofProgramDatabase()), QStringLiteral("SUM(s.STOK_QTY)"), kArticleScale};
    k.rowTexts = [](const SqliteStatement &q, int first) { return rowTexts(q, first, 6, OnHandQuantity); };
    return k;
}

KeyedTableModel *StockListStore::onHandModel(const QStringList &headers, QObject *parent) const
{
    return modelOf(onHandKeyset(), headers, m_db, parent);
}

std::optional<ListPosition> StockListStore::onHandLastOf(const QString &articleCode) const
{
    if (articleCode.trimmed().isEmpty())
        return std::nullopt;
    const QVariant code = codeValue(articleCode);
    if (code.typeId() == QMetaType::QString && SqlDialect::of(m_db).isServer())
        return std::nullopt; // a server's number column holds no text
    const QList<ListPosition> last = onHandKeyset().matching(m_db, QStringLiteral("s.STOK_ART_Code = ?"), {code}, true);
    if (last.isEmpty())
        return std::nullopt;
    return last.first();
}

int StockListStore::onHandLastRowOf(const QString &articleCode) const
{
    const std::optional<ListPosition> last = onHandLastOf(articleCode);
    return last ? int(onHandKeyset().countBefore(m_db, *last)) : -1;
}

KeysetList StockListStore::deliveriesKeyset(const QString &customerCode)
{
    // The customer's rows through the index on (customer, type, number); the few rows of one
    // document are ordered by article and STOK_ID.
    KeysetList k;
    k.base = QStringLiteral("Stocks s");
    k.sortColumn = QStringLiteral("s.STOK_DOC_No");
    k.thenColumns = {QStringLiteral("s.STOK_ART_Code"), QStringLiteral("s.STOK_ID")};
    k.keyColumn = QStringLiteral("s.rowid");
    k.filter = QStringLiteral("s.STOK_CUST_Code = ? AND s.STOK_DOC_Type = ? AND "
                              "EXISTS (SELECT 1 FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code)");
    k.filterValues = {codeValue(customerCode), kDeliveryType};
    k.columns = {QStringLiteral("s.STOK_DOC_No"), QStringLiteral("s.STOK_DOC_Date"), QStringLiteral("s.STOK_ART_Code"),
                 kArticleName,                   QStringLiteral("s.STOK_Serial"),   QStringLiteral("s.STOK_Comment"),
                 QStringLiteral("-s.STOK_QTY"),  kArticleScale};
    k.rowTexts = [](const SqliteStatement &q, int first) { return rowTexts(q, first, 8, DelQuantity); };
    return k;
}

KeyedTableModel *StockListStore::deliveriesModel(const QString &customerCode, const QStringList &headers,
                                                 QObject *parent) const
{
    return modelOf(deliveriesKeyset(customerCode), headers, m_db, parent);
}
