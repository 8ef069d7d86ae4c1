/*
 * Builds and runs the SQL for a keyset-paged list. Rows are ordered by sortColumn and then
 * keyColumn, and a ListPosition holding a sort value and a key marks a place, so pages after or
 * before it are fetched by range conditions instead of by large offsets. select composes a
 * statement from base, joins, the fixed filter and an extra condition. read runs it through
 * SqliteStatement when rowTexts is set or no text callback is given, and through QSqlQuery when
 * texts is used. NULL sort values come first, so after and before treat them as a separate leading
 * range, and compareValues repeats SQLite's ordering in memory.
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
// Prepares the statement, binds the values by position in list order and runs it; a failure throws
// DbError with the driver message and the statement attached.
QSqlQuery runForward(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q(db);
    // Lists are read once, front to back: no scrollable copy of the result is needed.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw DbError(Sql::failureMessage(), q.lastError().text() + QStringLiteral(" [") + statement + QLatin1Char(']'));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(Sql::failureMessage(), q.lastError().text() + QStringLiteral(" [") + statement + QLatin1Char(']'));
    return q;
}

qint64 countOf(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = runForward(db, statement, values);
    // An empty result counts as 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Ranks values by storage class in SQLite's order: NULL 0, numbers and bools 1, text and any other
// type 2, blobs 3.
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

// This only matters inside rank 1, where any number that is not a double compares as an integer.
bool isIntegral(const QVariant &v) { return v.typeId() != QMetaType::Double; }
} // namespace

// Filter values go first because where puts the filter before the extra condition and the
// placeholders bind by position.
QVariantList KeysetList::withFilter(const QVariantList &extra) const { return filterValues + extra; }

QString KeysetList::where(const QString &extra) const
{
    QStringList parts;
    if (!filter.isEmpty())
        parts << QLatin1Char('(') + filter + QLatin1Char(')');
    if (!extra.isEmpty())
        parts << QLatin1Char('(') + extra + QLatin1Char(')');
    // For example, filter "a = ?" with extra "k > ?" gives " WHERE (a = ?) AND (k > ?)".
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString KeysetList::select(const QString &extra, bool descending) const
{
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    // The key and the sort value take result columns 0 and 1, which is why the text callbacks are
    // given 2 as their first column.
    QString s = QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", ") + sortColumn;
    for (const QString &c : columns)
        s += QStringLiteral(", ") + c;
    s += QStringLiteral(" FROM ") + base;
    if (!joins.isEmpty())
        s += QLatin1Char(' ') + joins;
    // The key as the second order term makes ties come out in a fixed order. DESC is applied to
    // both terms, so a descending read walks the exact reverse. LIMIT and OFFSET come last, which
    // matches read appending limit and offset after the other values.
    s += where(extra) + QStringLiteral(" ORDER BY ") + sortColumn + dir + QStringLiteral(", ") + keyColumn + dir +
         QStringLiteral(" LIMIT ? OFFSET ?");
    return s;
}

QList<ListRow> KeysetList::read(const QSqlDatabase &db, const QString &extra, const QVariantList &extraValues,
                                bool descending, int limit, qint64 offset) const
{
    QList<ListRow> rows;
    if (limit <= 0)
        return rows;
    const QVariantList values = withFilter(extraValues) + QVariantList{limit, offset};
    // The reservation is capped because limit comes from the caller and may be far larger than the
    // rows that come back.
    rows.reserve(qMin(limit, 1000)); // a block, usually; never a huge guess
    // With neither callback set, the SqliteStatement path reads positions only and leaves the
    // texts empty.
    if (rowTexts || !texts) {
        SqliteStatement st(db, select(extra, descending), SqliteStatement::Reuse::Kept);
        st.bind(values);
        while (st.next()) {
            ListRow row;
            row.position.key = st.integer(0);
            row.position.sortValue = st.value(1);
            if (rowTexts)
                row.texts = rowTexts(st, 2);
            rows << row;
        }
    } else {
        QSqlQuery q = runForward(db, select(extra, descending), values);
        while (q.next()) {
            ListRow row;
            row.position.key = q.value(0).toLongLong();
            row.position.sortValue = q.value(1);
            row.texts = texts(q, 2);
            rows << row;
        }
    }
    // A descending read fetches the rows nearest the end first; reversing them returns the page in
    // list order.
    if (descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QList<ListRow> KeysetList::fromStart(const QSqlDatabase &db, qint64 offset, int limit) const
{
    return read(db, QString(), {}, false, limit, offset);
}

QList<ListRow> KeysetList::fromEnd(const QSqlDatabase &db, qint64 offset, int limit) const
{
    return read(db, QString(), {}, true, limit, offset);
}

QList<ListRow> KeysetList::after(const QSqlDatabase &db, const ListPosition &from, bool inclusive, int limit,
                                 qint64 offset) const
{
    // inclusive keeps the row at from itself. For example, from (50, 7) exclusive, the range below
    // yields (50, 8) and (60, 2) but not (50, 7) or (40, 9).
    const QString keyOp = inclusive ? QStringLiteral(" >= ?") : QStringLiteral(" > ?");
    // From a NULL position, the remaining NULL rows with larger keys are read first, then the
    // non-NULL rows from their beginning.
    if (from.sortValue.isNull()) {
        // Rows without a sort value come first; the rest of the list follows them.
        QList<ListRow> rows = read(db, sortColumn + QStringLiteral(" IS NULL AND ") + keyColumn + keyOp, {from.key}, false,
                                   limit, offset);
        // The offset applies only to the NULL range. When an offset was given and that range
        // returned nothing, the offset's remainder is unknown, so the non-NULL rows are not read.
        if (rows.size() < limit && (offset == 0 || !rows.isEmpty()))
            rows += read(db, sortColumn + QStringLiteral(" IS NOT NULL"), {}, false, limit - int(rows.size()), 0);
        return rows;
    }
    // A range on the sort column (the index), the ties settled by the key.
    return read(db,
                sortColumn + QStringLiteral(" >= ? AND (") + sortColumn + QStringLiteral(" > ? OR ") + keyColumn + keyOp +
                    QLatin1Char(')'),
                {from.sortValue, from.sortValue, from.key}, false, limit, offset);
}

// Mirrors after by reading backwards; read has already put each part back in list order.
QList<ListRow> KeysetList::before(const QSqlDatabase &db, const ListPosition &to, int limit) const
{
    // Before a NULL position, only NULL rows with smaller keys come earlier in the list.
    if (to.sortValue.isNull())
        return read(db, sortColumn + QStringLiteral(" IS NULL AND ") + keyColumn + QStringLiteral(" < ?"), {to.key}, true,
                    limit, 0);
    QList<ListRow> rows = read(db,
                               sortColumn + QStringLiteral(" <= ? AND (") + sortColumn + QStringLiteral(" < ? OR ") +
                                   keyColumn + QStringLiteral(" < ?)"),
                               {to.sortValue, to.sortValue, to.key}, true, limit, 0);
    // If the page is not full, it is topped up from the NULL range, which precedes every non-NULL
    // value and so is put in front.
    if (rows.size() < limit)
        rows = read(db, sortColumn + QStringLiteral(" IS NULL"), {}, true, limit - int(rows.size()), 0) + rows;
    return rows;
}

qint64 KeysetList::count(const QSqlDatabase &db) const
{
    // Like countBefore and positionOfKey, this queries base without joins.
    return countOf(db, QStringLiteral("SELECT COUNT(*) FROM ") + base + where(QString()), filterValues);
}

qint64 KeysetList::countBefore(const QSqlDatabase &db, const ListPosition &position) const
{
    const QString head = QStringLiteral("SELECT COUNT(*) FROM ") + base;
    // With a NULL sort value, only NULL rows with smaller keys come before the position.
    if (position.sortValue.isNull())
        return countOf(db, head + where(sortColumn + QStringLiteral(" IS NULL AND ") + keyColumn + QStringLiteral(" < ?")),
                       withFilter({position.key}));
    // Three index ranges: no sort value, a smaller one, the same one with a smaller key.
    const QString statement = QStringLiteral("SELECT (") + head + where(sortColumn + QStringLiteral(" IS NULL")) +
                              QStringLiteral(") + (") + head + where(sortColumn + QStringLiteral(" < ?")) +
                              QStringLiteral(") + (") + head +
                              where(sortColumn + QStringLiteral(" = ? AND ") + keyColumn + QStringLiteral(" < ?")) +
                              QLatin1Char(')');
    // Each subquery applies the filter, so the filter values repeat three times, each before its
    // own values, in placeholder order. For example, position (50, 7) counts NULL rows plus rows
    // below 50 plus rows at 50 with a key below 7, which gives the position's row index.
    return countOf(db, statement,
                   withFilter({}) + withFilter({position.sortValue}) + withFilter({position.sortValue, position.key}));
}

// Returns nullopt when the key is not a row of base that passes the filter.
std::optional<ListPosition> KeysetList::positionOfKey(const QSqlDatabase &db, qint64 key) const
{
    QSqlQuery q = runForward(db,
                             QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", ") + sortColumn +
                                 QStringLiteral(" FROM ") + base + where(keyColumn + QStringLiteral(" = ?")),
                             withFilter({key}));
    if (!q.next())
        return std::nullopt;
    return ListPosition{q.value(1), q.value(0).toLongLong()};
}

QList<ListPosition> KeysetList::matching(const QSqlDatabase &db, const QString &condition, const QVariantList &values,
                                         bool last) const
{
    QList<ListPosition> found;
    // An empty condition gives no matches rather than every row.
    if (condition.isEmpty())
        return found;
    QString s = QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", ") + sortColumn + QStringLiteral(" FROM ") + base;
    if (!joins.isEmpty())
        s += QLatin1Char(' ') + joins;
    s += where(condition);
    // For the last match no order is asked of SQLite: it would walk the sort index from the end
    // testing every row, where the condition's own indexes find the few matches at once.
    if (!last)
        s += QStringLiteral(" ORDER BY ") + sortColumn + QStringLiteral(", ") + keyColumn;
    QSqlQuery q = runForward(db, s, withFilter(values));
    // For the last match the rows arrive unordered, so only the greatest position by compare is
    // kept.
    while (q.next()) {
        const ListPosition p{q.value(1), q.value(0).toLongLong()};
        if (!last)
            found << p;
        else if (found.isEmpty())
            found << p;
        else if (compare(found.first(), p) < 0)
            found.first() = p;
    }
    return found;
}

// Compares first by storage class rank, then within the class. Two integers compare exactly as
// qint64, and a mix with a double compares as doubles, so 3 against 2.5 gives 1.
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
        // When one value is a prefix of the other, the shorter comes first; "ab" against "abc"
        // gives -1.
        const int n = std::memcmp(x.constData(), y.constData(), size_t(qMin(x.size(), y.size())));
        if (n != 0)
            return n < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    }
}

// The same order as ORDER BY sortColumn, keyColumn, so positions compared here agree with the
// pages read from SQLite.
int KeysetList::compare(const ListPosition &a, const ListPosition &b)
{
    if (const int c = compareValues(a.sortValue, b.sortValue))
        return c;
    return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
}
