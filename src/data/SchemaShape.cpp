/*
 * Reads a database's tables, columns and indexes through the dialect's catalogue queries, and
 * compares two such shapes. read fills two maps keyed by name. differenceFrom walks them in key
 * order, tables before indexes and each side's surplus after the shared names, so the same pair
 * always reports the same first difference.
 */
#include "SchemaShape.h"
#include "Sql.h"
#include "SqlDialect.h"

SchemaShape SchemaShape::read(const QSqlDatabase &db)
{
    const SqlDialect dialect = SqlDialect::of(db);
    SchemaShape shape;
    QSqlQuery tables = Sql::run(db, dialect.tablesQuery());
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &name : names) {
        QSqlQuery columns = Sql::run(db, dialect.columnsQuery(), {name});
        QStringList of;
        while (columns.next())
            of << columns.value(0).toString();
        // Columns are kept in the order the query returns them, so two tables with the same
        // columns in a different order count as different.
        shape.tables.insert(name, of);
    }
    QSqlQuery indexes = Sql::run(db, dialect.indexesQuery());
    while (indexes.next()) {
        // operator[] creates the index on its first row, and each further row appends one column.
        // An index on (a, b) arrives as two rows and ends with columns {a, b}, so the catalogue
        // query must return the rows in column order.
        Index &index = shape.indexes[indexes.value(0).toString()];
        index.table = indexes.value(1).toString();
        index.unique = indexes.value(2).toInt() != 0;
        index.columns << indexes.value(3).toString();
    }
    return shape;
}

QString SchemaShape::differenceFrom(const SchemaShape &other) const
{
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        if (!other.tables.contains(it.key()))
            return QStringLiteral("table %1 only on the first").arg(it.key());
        // The column lists are compared as ordered lists, so a missing, extra or moved column is
        // reported here.
        if (other.tables.value(it.key()) != it.value())
            return QStringLiteral("table %1: columns %2 against %3")
                .arg(it.key(), it.value().join(QLatin1Char(',')), other.tables.value(it.key()).join(QLatin1Char(',')));
    }
    for (auto it = other.tables.cbegin(); it != other.tables.cend(); ++it)
        if (!tables.contains(it.key()))
            return QStringLiteral("table %1 only on the second").arg(it.key());
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it) {
        if (!other.indexes.contains(it.key()))
            return QStringLiteral("index %1 only on the first").arg(it.key());
        const Index theirs = other.indexes.value(it.key());
        // The defaulted == compares the table, the columns in order and uniqueness.
        if (!(theirs == it.value()))
            return QStringLiteral("index %1: %2(%3)%4 against %5(%6)%7")
                .arg(it.key(), it->table, it->columns.join(QLatin1Char(',')), it->unique ? QStringLiteral(" unique") : QString(),
                     theirs.table, theirs.columns.join(QLatin1Char(',')), theirs.unique ? QStringLiteral(" unique") : QString());
    }
    for (auto it = other.indexes.cbegin(); it != other.indexes.cend(); ++it)
        if (!indexes.contains(it.key()))
            return QStringLiteral("index %1 only on the second").arg(it.key());
    // Returns empty only when no table or index differs in either direction, the same case in
    // which operator== holds.
    return QString();
}
