#include "ListSql.h"
#include "data/Sql.h"

namespace ListSql {

QString placeholders(qsizetype n)
{
    QString s;
    s.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = Sql::prepare(db, statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    Sql::exec(q);
    return q;
}

QSqlQuery runForKeys(const QSqlDatabase &db, const QString &statement, const QList<qint64> &keys)
{
    QVariantList values;
    values.reserve(keys.size());
    for (qint64 k : keys)
        values << k;
    return run(db, statement.arg(placeholders(keys.size())), values);
}

QList<qint64> keys(QSqlQuery &query)
{
    QList<qint64> result;
    while (query.next())
        result << query.value(0).toLongLong();
    return result;
}

QString containsClause(const QStringList &fields, const QString &text, bool matchCase, QVariantList &values)
{
    QStringList parts;
    if (matchCase) {
        for (const QString &f : fields) {
            parts << QStringLiteral("instr(%1, ?) > 0").arg(f);
            values << text;
        }
    } else {
        QString pattern = text;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
        for (const QString &f : fields) {
            parts << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(f);
            values << pattern;
        }
    }
    if (parts.isEmpty())
        return QStringLiteral("(0)");
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace ListSql
