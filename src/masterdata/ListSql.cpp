/*
 * Builds SQL fragments around column names known only at run time. containsClause ORs one test per
 * column and appends one bound value per test, and shownCode wraps a column in a CASE that pads
 * stored integers to ten digits.
 */
#include "ListSql.h"

namespace ListSql {

QString containsClause(const QStringList &fields, const QString &text, bool matchCase, QVariantList &values)
{
    QStringList parts;
    if (matchCase) {
        for (const QString &f : fields) {
            parts << QStringLiteral("instr(%1, ?) > 0").arg(f);
            values << text;
        }
    } else {
        // The backslash is escaped first so the escapes added for % and _ are not doubled; "5%_"
        // becomes the pattern "%5\%\_%".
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
    // With no fields the clause is "(0)", which matches no row.
    if (parts.isEmpty())
        return QStringLiteral("(0)");
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString shownCode(const QString &column)
{
    // An integer 123 becomes '0000000000123', and its last ten characters give '0000000123'.
    return QStringLiteral("(CASE WHEN typeof(%1) = 'integer' AND length(%1) < 10 "
                          "THEN substr('0000000000' || %1, -10) ELSE %1 END)")
        .arg(column);
}

} // namespace ListSql
