/*
 * Builds and runs the SQL that reads a list page by page by keyset: each statement orders by a
 * sort column, then the tie columns, then the key, and seeks before or after a known position
 * instead of counting through an offset. Every page read goes through read(), with the sort
 * column, tie columns and key first in each row. readWhole(), after() and before() read the part
 * without a sort value and the part with one separately, keeping NULLs first going up on both
 * SQLite and a server. tieCondition() writes the nested comparison that settles equal sort values,
 * and compare()/compareValues() give the same order in memory. Counts reuse the same WHERE inside
 * COUNT(*), with a subquery for grouped lists.
 */
#include "KeysetList.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>

namespace {
// Prepares, binds the values positionally in the order given, and executes; a failed prepare or
// exec throws DbError with the driver's message and the statement appended. The returned query
// stands before its first row.
QSqlQuery runForward(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q(db);
    // Lists are read once, front to back: no scrollable copy of the result is needed (on SQLite;
    // PostgreSQL's driver would then lose the rows of a result another statement interrupts).
    q.setForwardOnly(db.driverName() != QLatin1String("QPSQL"));
    if (!q.prepare(statement))
        throw DbError(Sql::failureMessage(), q.lastError().text() + QStringLiteral(" [") + statement + QLatin1Char(']'));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(Sql::failureMessage(), q.lastError().text() + QStringLiteral(" [") + statement + QLatin1Char(']'));
    return q;
}

// The first column of the first row as an integer, or 0 when the statement returns no row.
qint64 countOf(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = runForward(db, statement, values);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The class order compareValues sorts by: 0 for null or invalid, 1 for numbers and bools, 3 for
// byte arrays, 2 for text and any other type; a lower rank comes first.
int rank(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool: return 1;
    case QMetaType::QByteArray: return 3;
    default: return 2;
    }
}

// Only meaningful for rank 1: any number but a double counts as integral, so two integers compare
// exactly as qint64, while one double makes both compare as doubles.
bool isIntegral(const QVariant &v) { return v.typeId() != QMetaType::Double; }
} // namespace

// The tie columns as a ", a, b" suffix for a select list that already names key and sort column;
// empty when there are none.
QString KeysetList::thenSelected() const
{
    QString s;
    for (const QString &c : thenColumns)
        s += QStringLiteral(", ") + c;
    return s;
}

// Expects the key in column 0, the sort value in 1 and the tie columns from 2, the layout that
// select(), positionOfKey() and matching() all produce.
ListPosition KeysetList::positionOf(const QSqlQuery &q) const
{
    ListPosition p{q.value(1), q.value(0).toLongLong()};
    for (int i = 0; i < thenColumns.size(); ++i)
        p.thenValues << q.value(2 + i);
    return p;
}

// The filter's values come first because where() writes the filter before the extra condition, and
// placeholders bind in textual order.
QVariantList KeysetList::withFilter(const QVariantList &extra) const { return filterValues + extra; }

// Each part is parenthesised so an OR inside it cannot bind across the AND; for example filter "a
// = ?" and extra "b > ?" give " WHERE (a = ?) AND (b > ?)". With neither, no WHERE at all.
QString KeysetList::where(const QString &extra) const
{
    QStringList parts;
    if (!filter.isEmpty())
        parts << QLatin1Char('(') + filter + QLatin1Char(')');
    if (!extra.isEmpty())
        parts << QLatin1Char('(') + extra + QLatin1Char(')');
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// The column order (key, sort, tie columns, columns, engine columns) is what read() indexes by:
// row texts start at 2 + the number of tie columns. The LIMIT and OFFSET placeholders come last,
// so read() binds their values last.
QString KeysetList::select(const QString &extra, bool descending, const SqlDialect &dialect, bool sortMayBeNull) const
{
    QString s = QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", ") + sortColumn;
    for (const QString &c : thenColumns)
        s += QStringLiteral(", ") + c;
    for (const QString &c : columns)
        s += QStringLiteral(", ") + c;
    if (engineColumns)
        for (const QString &c : engineColumns(dialect))
            s += QStringLiteral(", ") + c;
    s += QStringLiteral(" FROM ") + base;
    if (!joins.isEmpty())
        s += QLatin1Char(' ') + joins;
    s += where(extra) + grouping() + orderBy(descending, dialect, sortMayBeNull) + QStringLiteral(" LIMIT ? OFFSET ?");
    return s;
}

QString KeysetList::grouping() const
{
    if (groupBy.isEmpty())
        return QString();
    return QStringLiteral(" GROUP BY ") + groupBy + (having.isEmpty() ? QString() : QStringLiteral(" HAVING ") + having);
}

// DESC applies to every column alike. On a server dialect the tie columns always get a NULLS
// clause, the sort column only when sortMayBeNull, so that the server's order matches SQLite's.
// The key comes last so that no two rows tie, except in a grouped list.
QString KeysetList::orderBy(bool descending, const SqlDialect &dialect, bool sortMayBeNull) const
{
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    // SQLite's NULL comes first going up and last going down; PostgreSQL's the other way round.
    const QString nulls = !dialect.isServer() ? QString() : descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    QString s = QStringLiteral(" ORDER BY ") + sortColumn + dir + (sortMayBeNull ? nulls : QString());
    for (const QString &c : thenColumns)
        s += QStringLiteral(", ") + c + dir + nulls;
    // A group is one row: the grouped columns settle the order, as the walk of their index gives it.
    if (groupBy.isEmpty())
        s += QStringLiteral(", ") + keyColumn + dir;
    return s;
}

// For a grouped list the groups, not the rows, are counted, through a subquery named g.
QString KeysetList::countStatement(const QString &extra) const
{
    if (groupBy.isEmpty())
        return QStringLiteral("SELECT COUNT(*) FROM ") + base + where(extra);
    return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + base + where(extra) + grouping() + QStringLiteral(") g");
}

// Recursive from tie column `from`; past the last one it compares the key, and `inclusive` only
// matters going after. Values are appended in the order their placeholders appear. With one tie
// column c = 5 going after, not inclusive, it gives "(c > ? OR (c = ? AND key > ?))" with values
// 5, 5, key.
QString KeysetList::tieCondition(const ListPosition &position, bool after, bool inclusive, QVariantList &values,
                                 int from) const
{
    if (from >= thenColumns.size()) {
        // In a list of groups the position's group is the only one with its values.
        if (!groupBy.isEmpty())
            return after && inclusive ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"); // PostgreSQL takes no number as a truth
        values << position.key;
        return keyColumn + (after ? (inclusive ? QStringLiteral(" >= ?") : QStringLiteral(" > ?")) : QStringLiteral(" < ?"));
    }
    const QString &c = thenColumns.at(from);
    const QVariant v = position.thenValues.value(from);
    QVariantList restValues;
    const QString rest = tieCondition(position, after, inclusive, restValues, from + 1);
    // NULL comes first, as in SQLite's order; a comparison with NULL is never true.
    if (v.isNull()) {
        // No placeholder stands for the NULL value, so only the deeper columns' values are bound.
        values << restValues;
        return after ? QStringLiteral("((%1 IS NULL AND %2) OR %1 IS NOT NULL)").arg(c, rest)
                     : QStringLiteral("(%1 IS NULL AND %2)").arg(c, rest);
    }
    values << v << v << restValues;
    return after ? QStringLiteral("(%1 > ? OR (%1 = ? AND %2))").arg(c, rest)
                 : QStringLiteral("(%1 IS NULL OR %1 < ? OR (%1 = ? AND %2))").arg(c, rest);
}

// Returns nothing, without running a statement, when limit is 0 or less. The values follow the
// placeholders: column values, filter, extra condition, limit, offset. A descending read is
// reversed before returning, so rows always come in list order and before() gets the rows just
// ahead of its position.
QList<ListRow> KeysetList::read(const QSqlDatabase &db, const QString &extra, const QVariantList &extraValues,
                                bool descending, int limit, qint64 offset) const
{
    QList<ListRow> rows;
    if (limit <= 0)
        return rows;
    const QVariantList values =
        (columnValues ? columnValues() : QVariantList()) + withFilter(extraValues) + QVariantList{limit, offset};
    rows.reserve(qMin(limit, 1000)); // a block, usually; never a huge guess
    const int then = int(thenColumns.size());
    const SqlDialect dialect = SqlDialect::of(db);
    // Every read but the whole list's on SQLite names the part of the list it reads by the sort
    // column, which either keeps its NULLs out or reads only them.
    const QString statement = select(extra, descending, dialect, extra.isEmpty());
    // The statement reader is used when rowTexts is set or neither text reader is; a QSqlQuery is
    // used only for the texts reader.
    if (rowTexts || !texts) {
        SqliteStatement st(db, statement, SqliteStatement::Reuse::Kept);
        st.bind(values);
        while (st.next()) {
            ListRow row;
            row.position.key = st.integer(0);
            row.position.sortValue = st.value(1);
            for (int i = 0; i < then; ++i)
                row.position.thenValues << st.value(2 + i);
            if (rowTexts)
                row.texts = rowTexts(st, 2 + then);
            rows << row;
        }
    } else {
        QSqlQuery q = runForward(db, statement, values);
        while (q.next()) {
            ListRow row;
            row.position.key = q.value(0).toLongLong();
            row.position.sortValue = q.value(1);
            for (int i = 0; i < then; ++i)
                row.position.thenValues << q.value(2 + i);
            row.texts = texts(q, 2 + then);
            rows << row;
        }
    }
    if (descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// On a server the two parts are read as separate index ranges, the first being whichever comes
// first in the direction read.
QList<ListRow> KeysetList::readWhole(const QSqlDatabase &db, bool descending, int limit, qint64 offset) const
{
    if (!SqlDialect::of(db).isServer())
        return read(db, QString(), {}, descending, limit, offset);
    // Going up the NULLs come first, going down last.
    const QString isNull = sortColumn + QStringLiteral(" IS NULL");
    const QString notNull = sortColumn + QStringLiteral(" IS NOT NULL");
    const QString &first = descending ? notNull : isNull;
    const QString &second = descending ? isNull : notNull;
    QList<ListRow> rows = read(db, first, {}, descending, limit, offset);
    if (rows.size() >= limit)
        return rows;
    // Past the first part: the offset left for the second is what the first did not hold.
    qint64 rest = 0;
    // Only when the offset skipped the whole first part is that part counted; for example offset
    // 120 past a first part of 100 rows leaves 20 for the second. If the first part returned some
    // rows, the second starts at 0.
    if (rows.isEmpty() && offset > 0)
        rest = qMax<qint64>(0, offset - countOf(db, countStatement(first), filterValues));
    const QList<ListRow> more = read(db, second, {}, descending, limit - int(rows.size()), rest);
    // Rows are already in list order; going down, the second part is the NULL rows, which come
    // first in that order.
    return descending ? more + rows : rows + more;
}

QList<ListRow> KeysetList::fromStart(const QSqlDatabase &db, qint64 offset, int limit) const
{
    return readWhole(db, false, limit, offset);
}

// The offset counts from the end, but the rows still come in list order.
QList<ListRow> KeysetList::fromEnd(const QSqlDatabase &db, qint64 offset, int limit) const
{
    return readWhole(db, true, limit, offset);
}

// The rows following `from`, with `from` itself when inclusive.
QList<ListRow> KeysetList::after(const QSqlDatabase &db, const ListPosition &from, bool inclusive, int limit,
                                 qint64 offset) const
{
    QVariantList tieValues;
    const QString tie = tieCondition(from, true, inclusive, tieValues);
    if (from.sortValue.isNull()) {
        // Rows without a sort value come first; the rest of the list follows them.
        QList<ListRow> rows = read(db, sortColumn + QStringLiteral(" IS NULL AND ") + tie, tieValues, false, limit, offset);
        // The part with sort values is read only when the NULL part came short and either no
        // offset was asked or the offset landed inside the NULL part; it then starts at its first
        // row.
        if (rows.size() < limit && (offset == 0 || !rows.isEmpty()))
            rows += read(db, sortColumn + QStringLiteral(" IS NOT NULL"), {}, false, limit - int(rows.size()), 0);
        return rows;
    }
    // A range on the sort column (the index), the ties settled by the further columns and the key.
    return read(db, sortColumn + QStringLiteral(" >= ? AND (") + sortColumn + QStringLiteral(" > ? OR ") + tie + QLatin1Char(')'),
                QVariantList{from.sortValue, from.sortValue} + tieValues, false, limit, offset);
}

// Up to `limit` rows just before `to`, never `to` itself, read downward and returned in list
// order.
QList<ListRow> KeysetList::before(const QSqlDatabase &db, const ListPosition &to, int limit) const
{
    QVariantList tieValues;
    const QString tie = tieCondition(to, false, false, tieValues);
    if (to.sortValue.isNull())
        return read(db, sortColumn + QStringLiteral(" IS NULL AND ") + tie, tieValues, true, limit, 0);
    QList<ListRow> rows = read(db,
                               sortColumn + QStringLiteral(" <= ? AND (") + sortColumn + QStringLiteral(" < ? OR ") + tie +
                                   QLatin1Char(')'),
                               QVariantList{to.sortValue, to.sortValue} + tieValues, true, limit, 0);
    if (rows.size() < limit)
        rows = read(db, sortColumn + QStringLiteral(" IS NULL"), {}, true, limit - int(rows.size()), 0) + rows;
    return rows;
}

qint64 KeysetList::count(const QSqlDatabase &db) const
{
    return countOf(db, countStatement(QString()), filterValues);
}

// The 0-based row of the position in the list. For example, 10 rows without a sort value, 30 with
// a smaller one and 2 equal ones with an earlier tie give 42. The filter's values are bound three
// times because each subquery carries the filter.
qint64 KeysetList::countBefore(const QSqlDatabase &db, const ListPosition &position) const
{
    QVariantList tieValues;
    const QString tie = tieCondition(position, false, false, tieValues);
    if (position.sortValue.isNull())
        return countOf(db, countStatement(sortColumn + QStringLiteral(" IS NULL AND ") + tie), withFilter(tieValues));
    // Three index ranges: no sort value, a smaller one, the same one with an earlier tie.
    const QString statement = QStringLiteral("SELECT (") + countStatement(sortColumn + QStringLiteral(" IS NULL")) +
                              QStringLiteral(") + (") + countStatement(sortColumn + QStringLiteral(" < ?")) + QStringLiteral(") + (") +
                              countStatement(sortColumn + QStringLiteral(" = ? AND ") + tie) + QLatin1Char(')');
    return countOf(db, statement,
                     withFilter({}) + withFilter({position.sortValue}) + withFilter(QVariantList{position.sortValue} + tieValues));
}

// In a grouped list the key is tested on the groups in HAVING, after the list's own having
// condition, instead of on the rows in WHERE. Returns nullopt when no row matches.
std::optional<ListPosition> KeysetList::positionOfKey(const QSqlDatabase &db, qint64 key) const
{
    QSqlQuery q = runForward(db,
                             QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", ") + sortColumn + thenSelected() +
                                 QStringLiteral(" FROM ") + base +
                                 (groupBy.isEmpty() ? where(keyColumn + QStringLiteral(" = ?"))
                                                    : where(QString()) + QStringLiteral(" GROUP BY ") + groupBy +
                                                          QStringLiteral(" HAVING ") +
                                                          (having.isEmpty() ? QString() : QLatin1Char('(') + having + QStringLiteral(") AND ")) +
                                                          keyColumn + QStringLiteral(" = ?")),
                             withFilter({key}));
    if (!q.next())
        return std::nullopt;
    return positionOf(q);
}

// Positions of the rows meeting `condition`, in list order; an empty condition runs no statement
// and finds nothing.
QList<ListPosition> KeysetList::matching(const QSqlDatabase &db, const QString &condition, const QVariantList &values,
                                         bool last) const
{
    QList<ListPosition> found;
    if (condition.isEmpty())
        return found;
    QString s = QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", ") + sortColumn + thenSelected() +
                QStringLiteral(" FROM ") + base;
    if (!joins.isEmpty())
        s += QLatin1Char(' ') + joins;
    s += where(condition) + grouping();
    // For the last match no order is asked of SQLite: it would walk the sort index from the end
    // testing every row, where the condition's own indexes find the few matches at once.
    if (!last)
        s += orderBy(false, SqlDialect::of(db), true);
    QSqlQuery q = runForward(db, s, withFilter(values));
    while (q.next()) {
        const ListPosition p = positionOf(q);
        // For the last match only the greatest position by compare() is kept, so the result holds
        // at most one.
        if (!last)
            found << p;
        else if (found.isEmpty())
            found << p;
        else if (compare(found.first(), p) < 0)
            found.first() = p;
    }
    return found;
}

// Returns -1, 0 or 1 in SQLite's order: NULL, then numbers, then text, then byte arrays.
int KeysetList::compareValues(const QVariant &a, const QVariant &b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1:
        if (isIntegral(a) && isIntegral(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    default: {
        // Texts compare as their UTF-8 bytes, as SQLite's BINARY collation does.
        const QByteArray x = ra == 3 ? a.toByteArray() : a.toString().toUtf8();
        const QByteArray y = ra == 3 ? b.toByteArray() : b.toString().toUtf8();
        // Compares the shared length first; when that is equal the shorter sorts first, so "ab"
        // comes before "abc".
        const int n = std::memcmp(x.constData(), y.constData(), size_t(qMin(x.size(), y.size())));
        if (n != 0)
            return n < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    }
}

int KeysetList::compare(const ListPosition &a, const ListPosition &b)
{
    if (const int c = compareValues(a.sortValue, b.sortValue))
        return c;
    // A tie value missing on one side reads as invalid, rank 0, so the shorter position sorts
    // first at that column.
    for (qsizetype i = 0; i < qMax(a.thenValues.size(), b.thenValues.size()); ++i)
        if (const int c = compareValues(a.thenValues.value(i), b.thenValues.value(i)))
            return c;
    return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
}
