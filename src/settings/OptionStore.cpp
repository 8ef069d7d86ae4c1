#include "OptionStore.h"
#include "data/SqliteStatement.h"

QString OptionStore::value(const QString &name, const QString &fallback) const
{
    SqliteStatement q(m_db, QStringLiteral("SELECT OPT_Value FROM Options WHERE OPT_Name = ?"), SqliteStatement::Reuse::Kept);
    q.bind({name});
    return q.next() && !q.isNull(0) ? q.text(0) : fallback;
}

void OptionStore::setValue(const QString &name, const QString &value)
{
    SqliteStatement q(m_db,
                      QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?) "
                                     "ON CONFLICT (OPT_Name) DO UPDATE SET OPT_Value = excluded.OPT_Value"),
                      SqliteStatement::Reuse::Kept);
    q.bind({name, value});
    q.next();
}
