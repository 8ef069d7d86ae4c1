#pragma once
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a database holds, read from the engine's catalogue alike on both engines: the tables with
// their columns in order, and the indexes with their table, columns and uniqueness. Names in small
// letters (PostgreSQL folds unquoted names); the engines' own bookkeeping left out. Two databases
// made from the same schema description read the same.
class SchemaShape
{
public:
    struct Index {
        QString table;
        QStringList columns;
        bool unique = false;
        bool operator==(const Index &other) const = default;
    };

    QMap<QString, QStringList> tables; // name -> columns
    QMap<QString, Index> indexes; // name -> index

    // Reads the shape of the open database; throws DbError when the catalogue cannot be read.
    static SchemaShape read(const QSqlDatabase &db);

    bool operator==(const SchemaShape &other) const = default;
    // The first difference from `other`, in a line for a test's message; empty when equal.
    QString differenceFrom(const SchemaShape &other) const;
};
