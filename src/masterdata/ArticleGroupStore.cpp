/*
 * Keeps the ArticleGroups table and serves it as a list. The reads in all and find query the table
 * directly. Existence checks, new codes and every write go through a CodedTable that table()
 * builds fresh on each call, so code parsing, duplicate refusal and the transaction are handled in
 * one place. add and update check only the name's length, then pass CodedTable a lambda that calls
 * insert with the parsed code. The list side is static: keyset describes the table for
 * KeyedTableModel, search turns Field indexes into column names, and listSource bundles both for
 * createListModel.
 */
#include "ArticleGroupStore.h"
#include "common/MoneyBounds.h"
#include "lists/ListSql.h"
#include "MasterCodes.h"
#include "data/Sql.h"

QList<ArticleGroupRecord> ArticleGroupStore::all() const
{
    QList<ArticleGroupRecord> groups;
    // The ORDER BY tail comes from the connection's SqlDialect, so the same query text serves each
    // engine the store may run on.
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT ARTG_Code, ARTG_Name FROM ArticleGroups ORDER BY ") +
                                     SqlDialect::of(m_db).upNullsFirst(QStringLiteral("ARTG_Code")));
    while (q.next())
        groups.append({Sql::text(q.value(0)), Sql::text(q.value(1))});
    return groups;
}

std::optional<ArticleGroupRecord> ArticleGroupStore::find(const QString &code) const
{
    // A code that MasterCodes cannot parse returns empty without a query; a parsed one is bound as
    // a number.
    const auto number = MasterCodes::parse(code);
    if (!number)
        return std::nullopt;
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT ARTG_Code, ARTG_Name FROM ArticleGroups WHERE ARTG_Code = ?"),
                           {*number});
    if (!q.next())
        return std::nullopt;
    return ArticleGroupRecord{Sql::text(q.value(0)), Sql::text(q.value(1))};
}

bool ArticleGroupStore::exists(const QString &code) const { return table().exists(code); }

qint64 ArticleGroupStore::nextCode() const { return table().nextCode(); }

CodedTable ArticleGroupStore::table() const
{
    return CodedTable(m_db, QStringLiteral("ArticleGroups"), QStringLiteral("ARTG_Code"));
}

void ArticleGroupStore::insert(qint64 code, const ArticleGroupRecord &group)
{
    Sql::run(m_db, QStringLiteral("INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (?, ?)"),
             {code, group.name.trimmed()});
}

SaveOutcome ArticleGroupStore::add(const ArticleGroupRecord &group)
{
    // The bound is checked on the trimmed name, the same text insert writes, and before CodedTable
    // opens its transaction.
    if (group.name.trimmed().size() > MoneyBounds::kMaxNameLength)
        return SaveOutcome::TextTooLong;
    return table().add(group.code, [&](qint64 code) { insert(code, group); });
}

SaveOutcome ArticleGroupStore::update(const QString &oldCode, const ArticleGroupRecord &group)
{
    if (group.name.trimmed().size() > MoneyBounds::kMaxNameLength)
        return SaveOutcome::TextTooLong;
    // CodedTable deletes the rows under oldCode before this lambda writes under the new code, all
    // in one transaction, so keeping the same code is not refused as a duplicate.
    return table().replace(oldCode, group.code, [&](qint64 code) { insert(code, group); });
}

bool ArticleGroupStore::isUsed(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    if (!number)
        return false;
    // LIMIT 1 stops at the first article found; the group counts as used exactly when that scalar
    // comes back valid, and an unparsable code counts as unused.
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Articles WHERE ART_ARTG_Code = ? LIMIT 1"), {*number}).isValid();
}

void ArticleGroupStore::remove(const QString &code) { table().remove(code); }

KeysetList ArticleGroupStore::keyset()
{
    KeysetList list;
    list.base = QStringLiteral("ArticleGroups");
    list.sortColumn = QStringLiteral("ARTG_Code");
    // rowid breaks ties between rows with equal ARTG_Code, so each row keeps a distinct position
    // in the keyset order.
    list.keyColumn = QStringLiteral("rowid");
    list.columns = {QStringLiteral("ARTG_Code"), QStringLiteral("ARTG_Name")};
    // first is where the listed columns start in the query's result, so the two texts follow the
    // order of columns above.
    list.texts = [](const QSqlQuery &q, int first) {
        return QStringList{Sql::text(q.value(first)), Sql::text(q.value(first + 1))};
    };
    return list;
}

QList<ListPosition> ArticleGroupStore::search(const QSqlDatabase &db, const QString &text, bool matchCase,
                                              const QList<int> &fields)
{
    static const QStringList names = {QStringLiteral("ARTG_Code"), QStringLiteral("ARTG_Name")};
    QStringList searched;
    for (int f : fields)
        if (f >= 0 && f < FieldCount)
            searched << names.at(f);
    QVariantList values;
    const QString where = ListSql::containsClause(searched, text, matchCase, values, SqlDialect::of(db));
    // containsClause appends its bound parameters to values in the order they appear in where, and
    // matching binds them in that order.
    return keyset().matching(db, where, values);
}

KeyedTableModel::Source ArticleGroupStore::listSource()
{
    KeyedTableModel::Source source;
    source.list = keyset();
    // search is static, so a plain function pointer to it fits the Source.
    source.search = &ArticleGroupStore::search;
    return source;
}

KeyedTableModel *ArticleGroupStore::createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const
{
    return new KeyedTableModel(columns, listSource(), m_db, parent);
}
