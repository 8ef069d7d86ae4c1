/*
 * Builds SQL fragments for the list searches: containsClause ORs one test per field and appends
 * one bound value for each, and shownCode wraps a column in a CASE that pads integer codes to ten
 * digits on either engine.
 */
#include "ListSql.h"

namespace ListSql {

QString containsClause(const QStringList &fields, const QString &text, bool matchCase, QVariantList &values,
                       const SqlDialect &dialect)
{
    QStringList parts;
    if (matchCase) {
        for (const QString &f : fields) {
            parts << dialect.position(QStringLiteral("?"), dialect.asText(f)) + QStringLiteral(" > 0");
            values << text;
        }
    } else {
        // The escape character and the LIKE wildcards are escaped so typed % or _ match literally,
        // e.g. "5%_a" becomes the pattern "%5\%\_a%".
        QString pattern = text;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
        for (const QString &f : fields) {
            parts << dialect.likeIgnoringCase(dialect.asText(f)) + QStringLiteral(" ESCAPE '\\'");
            values << pattern;
        }
    }
    // With no fields the clause is "(0)", a false condition, so nothing matches instead of leaving
    // an empty pair of brackets.
    if (parts.isEmpty())
        return QStringLiteral("(0)");
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString shownCode(const QString &column, const SqlDialect &dialect)
{
    if (dialect.isServer())
        return QStringLiteral("(CASE WHEN %1 = trunc(%1) AND length(CAST(%1 AS TEXT)) < 10 "
                              "THEN lpad(CAST(%1 AS TEXT), 10, '0') ELSE CAST(%1 AS TEXT) END)")
            .arg(column);
    // E.g. the integer 1234 gives '0000000000' || 1234, whose last ten characters are
    // "0000001234"; texts and longer numbers pass through unchanged.
    return QStringLiteral("(CASE WHEN typeof(%1) = 'integer' AND length(%1) < 10 "
                          "THEN substr('0000000000' || %1, -10) ELSE %1 END)")
        .arg(column);
}

} // namespace ListSql
