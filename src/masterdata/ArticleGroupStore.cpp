#include "ArticleGroupStore.h"
#include "ListSql.h"
#include "MasterCodes.h"
#include "data/Sql.h"

QList<ArticleGroupRecord> ArticleGroupStore::all() const
{
    QList<ArticleGroupRecord> groups;
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT ARTG_Code, ARTG_Name FROM ArticleGroups ORDER BY ARTG_Code"));
    while (q.next())
        groups.append({Sql::text(q.value(0)), Sql::text(q.value(1))});
    return groups;
}

std::optional<ArticleGroupRecord> ArticleGroupStore::find(const QString &code) const
{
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
    return table().add(group.code, [&](qint64 code) { insert(code, group); });
}

SaveOutcome ArticleGroupStore::update(const QString &oldCode, const ArticleGroupRecord &group)
{
    return table().replace(oldCode, group.code, [&](qint64 code) { insert(code, group); });
}

bool ArticleGroupStore::isUsed(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    if (!number)
        return false;
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Articles WHERE ART_ARTG_Code = ? LIMIT 1"), {*number}).isValid();
}

void ArticleGroupStore::remove(const QString &code) { table().remove(code); }

QList<qint64> ArticleGroupStore::listKeys() const
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT rowid FROM ArticleGroups ORDER BY ARTG_Code, rowid"));
    return ListSql::keys(q);
}

QHash<qint64, QStringList> ArticleGroupStore::listRows(const QList<qint64> &keys) const
{
    QHash<qint64, QStringList> rows;
    if (keys.isEmpty())
        return rows;
    QSqlQuery q = ListSql::runForKeys(
        m_db, QStringLiteral("SELECT rowid, ARTG_Code, ARTG_Name FROM ArticleGroups WHERE rowid IN (%1)"), keys);
    while (q.next())
        rows.insert(q.value(0).toLongLong(), {Sql::text(q.value(1)), Sql::text(q.value(2))});
    return rows;
}

KeyedTableModel *ArticleGroupStore::createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const
{
    const ArticleGroupStore store(m_db);
    KeyedTableModel::Source source;
    source.keys = [store] { return store.listKeys(); };
    source.rows = [store](const QList<qint64> &keys) { return store.listRows(keys); };
    return new KeyedTableModel(columns, source, parent);
}
