/*
 * Asks PostgreSQL for the plan of a store statement by rewriting its placeholders, preparing it
 * and explaining its execution with the values as literals.
 */
#include "ServerPlan.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace ServerPlan {

QString of(const QSqlDatabase &db, const QString &statement, const QVariantList &values, QString *why)
{
    QString numbered;
    int n = 0;
    bool quoted = false;
    // Every "?" outside single quotes becomes $1, $2, …: "a = ? AND b = '?'" becomes "a = $1 AND b
    // = '?'". A doubled quote flips the state twice, so the quoting state stays right.
    for (const QChar c : statement) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted)
            numbered += QLatin1Char('$') + QString::number(++n);
        else
            numbered += c;
    }
    QStringList literals;
    for (const QVariant &v : values) {
        // Each value is turned into a SQL literal by the driver's own formatting of a field of the
        // value's type.
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        literals << db.driver()->formatValue(field);
    }
    QSqlQuery q(db);
    auto refused = [&] {
        if (why)
            *why = q.lastError().text();
        // The name is deallocated even when preparing failed, so the next call can PREPARE under
        // the same name again.
        QSqlQuery(db).exec(QStringLiteral("DEALLOCATE vx_explained"));
        return QString();
    };
    if (!q.exec(QStringLiteral("PREPARE vx_explained AS ") + numbered))
        return refused();
    // Without values the statement is explained with no parentheses at all.
    if (!q.exec(QStringLiteral("EXPLAIN EXECUTE vx_explained") +
                (literals.isEmpty() ? QString() : QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')'))))
        return refused();
    QString plan;
    while (q.next())
        plan += q.value(0).toString() + QLatin1Char('\n');
    QSqlQuery(db).exec(QStringLiteral("DEALLOCATE vx_explained"));
    return plan;
}

} // namespace ServerPlan
