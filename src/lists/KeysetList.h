#pragma once
#include "data/SqlDialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class SqliteStatement;

// Where a row stands in a list ordered by one column (and any further ones) and then by the row's
// key (its rowid).
struct ListPosition {
    QVariant sortValue;
    qint64 key = -1;
    QVariantList thenValues = {}; // the row's values of the list's thenColumns, if it has any
};

// A row of a list: its position and the texts shown for it.
struct ListRow {
    ListPosition position;
    QStringList texts;
};

// What a search of a list found, and where to go first from the row it started at.
struct ListSearchResult {
    QList<ListPosition> hits; // in list order
    int firstHit = -1;        // index into hits: the first at or after the start, wrapping around
    int firstRow = -1;        // the row of that hit in the list
    // False for the answer sent ahead of the count: `hits` then holds only the first hit.
    bool counted = true;
};

// Where a walk to the nearest match starts: from the row at `position` (row `row` of the list,
// -1 when unknown), forward or backward, that row itself included or not; with no position, from
// the list's first row forward (or its last backward). The walk wraps around the list's end.
struct ListSearchStart {
    std::optional<ListPosition> position;
    qint64 row = -1;
    bool forward = true;
    bool inclusive = true;
};

// The nearest match of a walk: Unknown when the list cannot find it quickly (the whole search
// answers instead), None when no row matches at all.
struct ListNearestHit {
    enum class Outcome { Unknown, None, Found };
    Outcome outcome = Outcome::Unknown;
    ListPosition position;
    qint64 row = -1; // the hit's row in the list, -1 when the walk did not count it
};

// A long list read by keyset: every statement seeks from a known position through the index on
// the sort column and reads only the rows it needs, so the first rows of a list of a million
// come as quickly as those of a list of ten. Stateless: each call names the connection to use,
// so the same description serves the window's connection and a search worker's.
// Every call throws DbError on failure.
class KeysetList
{
public:
    QString base;         // the listed table with its alias, e.g. "Articles a"
    QString joins;        // joined tables that only add shown columns (one row each at most), or empty
    QString sortColumn;   // e.g. "a.ART_Code"; the list's order is (sortColumn, thenColumns..., keyColumn)
    // Further order between the sort column and the key, e.g. the serial within an article. The
    // seek goes through the index on the sort column; these only settle the rows of one sort value.
    QStringList thenColumns;
    QString keyColumn;    // e.g. "a.rowid"
    QString filter;       // condition every listed row meets, with "?" for filterValues; empty for all rows
    // A list of groups: one listed row per group of the base's rows, which the groups' conditions
    // (`having`, without "?") keep or leave out. The sort and then-columns are then the grouped
    // columns, one group each, and walked in the order of their index; keyColumn is an aggregate
    // naming the group's row (e.g. "MIN(s.rowid)") and takes no part in the order.
    QString groupBy;
    QString having;
    QVariantList filterValues;
    QStringList columns;  // selected after the key and the sort value
    // Further columns whose SQL the engines write differently (sums in each one's functions),
    // selected after `columns`. Optional.
    std::function<QStringList(const SqlDialect &dialect)> engineColumns;
    // Values for the "?" of the columns (figures worked out per read row, e.g. as of today),
    // asked for at every read so that a list kept open past midnight reads the new day. Optional.
    std::function<QVariantList()> columnValues;
    // Texts of a row from the selected columns (the first of them at `first`). Must be thread-safe.
    std::function<QStringList(const QSqlQuery &query, int first)> texts;
    // The same from the row as SQLite holds it, used instead of `texts` when set: no column is
    // converted before it is asked for. Must be thread-safe.
    std::function<QStringList(const SqliteStatement &row, int first)> rowTexts;

    // Rows from the start of the list, skipping `offset`.
    QList<ListRow> fromStart(const QSqlDatabase &db, qint64 offset, int limit) const;
    // The last rows of the list, `offset` rows before its end, in list order.
    QList<ListRow> fromEnd(const QSqlDatabase &db, qint64 offset, int limit) const;
    // Rows after `from` (or from it, when inclusive), skipping `offset`, in list order.
    // An offset is only honoured from a position with a sort value.
    QList<ListRow> after(const QSqlDatabase &db, const ListPosition &from, bool inclusive, int limit,
                         qint64 offset = 0) const;
    // The `limit` rows just before `to` (never `to` itself), in list order.
    QList<ListRow> before(const QSqlDatabase &db, const ListPosition &to, int limit) const;

    qint64 count(const QSqlDatabase &db) const;
    // How many rows of the list come before the position: the row number of a row standing there.
    qint64 countBefore(const QSqlDatabase &db, const ListPosition &position) const;
    std::optional<ListPosition> positionOfKey(const QSqlDatabase &db, qint64 key) const;
    // Positions of the rows that also meet `condition`, in list order (none when it is empty);
    // with `last`, only the last of them.
    QList<ListPosition> matching(const QSqlDatabase &db, const QString &condition, const QVariantList &values,
                                 bool last = false) const;

    // The list's order, on both engines: SQLite's (NULL, then numbers, then texts, then blobs; ties by key).
    // On PostgreSQL, whose NULL comes last, the rows without a sort value are read apart (an index on
    // the sort column still serves the rest) and the then-columns are ordered NULLS FIRST.
    // SQLite's order of two positions (NULL, then numbers, then texts, then blobs; ties by key).
    static int compare(const ListPosition &a, const ListPosition &b);
    static int compareValues(const QVariant &a, const QVariant &b);

private:
    QString where(const QString &extra) const;
    QString select(const QString &extra, bool descending, const SqlDialect &dialect, bool sortMayBeNull) const;
    // Rows of the position's sort value that come after it (or before it), by the then-columns
    // and the key; `values` gets the values to bind, in order.
    QString tieCondition(const ListPosition &position, bool after, bool inclusive, QVariantList &values, int from = 0) const;
    QList<ListRow> read(const QSqlDatabase &db, const QString &extra, const QVariantList &extraValues, bool descending,
                        int limit, qint64 offset) const;
    // The whole list from one end (offset rows skipped); on a server the rows without a sort value
    // are read apart from the others, each part through its own index range.
    QList<ListRow> readWhole(const QSqlDatabase &db, bool descending, int limit, qint64 offset) const;
    QVariantList withFilter(const QVariantList &extra) const;
    QString thenSelected() const; // ", c1, c2" for the then-columns
    QString grouping() const;     // " GROUP BY ... HAVING ..." of a list of groups, else empty
    // With sortMayBeNull, the sort column's NULLs come first on PostgreSQL too (where no index on it
    // can serve that order); without, the statement's condition keeps them out or only them.
    QString orderBy(bool descending, const SqlDialect &dialect, bool sortMayBeNull) const;
    QString countStatement(const QString &extra) const; // a statement counting the listed rows that also meet `extra`
    ListPosition positionOf(const QSqlQuery &query) const; // from key, sort value, then-values
};
