#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

// Conditions of the long lists' searches: the number of searched columns is known only at run
// time, so the placeholders are generated; values are still bound, never written into the text.
namespace ListSql {

// "(f1 LIKE ? ESCAPE '\' OR f2 LIKE ? ...)" or, matching case, "(instr(f1, ?) > 0 OR ...)";
// the values to bind are appended to `values`. Fields must be plain column names of the caller.
QString containsClause(const QStringList &fields, const QString &text, bool matchCase, QVariantList &values);

// A national code column as the lists show it: a stored number with the leading zeros it lost
// put back to ten digits, anything else as it is. `column` is a plain column name of the caller.
QString shownCode(const QString &column);

} // namespace ListSql
