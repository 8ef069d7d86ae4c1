#pragma once
#include "data/SqlDialect.h"
#include <QString>
#include <QStringList>
#include <QVariantList>

// Conditions of the long lists' searches: the number of searched columns is known only at run
// time, so the placeholders are generated; values are still bound, never written into the text.
namespace ListSql {

// "(f1 LIKE ? ESCAPE '\' OR f2 LIKE ? ...)" or, matching case, "(instr(f1, ?) > 0 OR ...)";
// the values to bind are appended to `values`. Fields must be plain column names of the caller.
// On a server (dialect) number columns are searched as their text, and case is ignored with ILIKE.
QString containsClause(const QStringList &fields, const QString &text, bool matchCase, QVariantList &values,
                       const SqlDialect &dialect = SqlDialect());

// A national code column as the lists show it: a stored number with the leading zeros it lost
// put back to ten digits, anything else as it is. `column` is a plain column name of the caller.
QString shownCode(const QString &column, const SqlDialect &dialect = SqlDialect());

} // namespace ListSql
