/*
 * Reads and writes named text options in the Options table through prepared SqliteStatement
 * queries, keyed by OPT_Name.
 */
#include "OptionStore.h"
#include "data/SqliteStatement.h"

QString OptionStore::value(const QString &name, const QString &fallback) const
{
    SqliteStatement q(m_db, QStringLiteral("SELECT OPT_Value FROM Options WHERE OPT_Name = ?"), SqliteStatement::Reuse::Kept);
    q.bind({name});
    // The fallback comes back both when no row matches and when the stored value is NULL.
    return q.next() && !q.isNull(0) ? q.text(0) : fallback;
}

QHash<QString, QString> OptionStore::values(const QStringList &names) const
{
    QHash<QString, QString> found;
    if (names.isEmpty())
        return found;
    // One placeholder per name: for two names the query ends IN (?,?) and binds both; a name with
    // no row or a NULL value is left out.
    QStringList marks;
    QVariantList bound;
    for (const QString &n : names) {
        marks << QStringLiteral("?");
        bound << n;
    }
    SqliteStatement q(m_db,
                      QStringLiteral("SELECT OPT_Name, OPT_Value FROM Options WHERE OPT_Name IN (%1)").arg(marks.join(QLatin1Char(','))),
                      SqliteStatement::Reuse::Kept);
    q.bind(bound);
    while (q.next())
        if (!q.isNull(1))
            found.insert(q.text(0), q.text(1));
    return found;
}

void OptionStore::setValue(const QString &name, const QString &value)
{
    // An upsert: a new name inserts a row, an existing one has its value replaced, which needs
    // OPT_Name to be unique.
    SqliteStatement q(m_db,
                      QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?) "
                                     "ON CONFLICT (OPT_Name) DO UPDATE SET OPT_Value = excluded.OPT_Value"),
                      SqliteStatement::Reuse::Kept);
    q.bind({name, value});
    // Stepping the statement once runs the insert; there is no row to read.
    q.next();
}
