#include "TableRows.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace TableRows {

QStringList query(const QSqlDatabase &db, const QString &statement)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, statement);
    // A server's tables carry their row key as a column, which SQLite keeps hidden: rows read as
    // SQLite shows them.
    const bool server = SqlDialect::of(db).isServer();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            if (!server || q.record().fieldName(i) != SqlDialect::rowKey())
                cells << Sql::text(q.value(i));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList tables(const QSqlDatabase &db, const QStringList &names)
{
    QStringList out;
    for (const QString &table : names)
        for (const QString &row : query(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)))
            out << table + QLatin1Char(':') + row;
    return out;
}

} // namespace TableRows
