#pragma once
#include "AppConstants.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The program's own description of its database: the twelve tables with their columns in order
// and declared types, and the indexes of each schema version. New files are made from it,
// older files migrated to it, and restored files checked against it.
class DatabaseSchema
{
public:
    struct Column {
        QString name;
        QString type; // NUMBER, TEXT(n), LONGTEXT or IMAGE
    };
    struct Table {
        QString name;
        QList<Column> columns;
        int firstVersion = 1;
    };

    struct Index {
        QString name;
        QString table;
        QStringList columns;
        int firstVersion = 2;
        int lastVersion = 0; // 0: still in the current version
        bool unique = false;
    };

    // A full-text index of a list's shown columns (SQLite FTS5, trigram tokens), filled and kept
    // up to date by the stores with the texts folded for search; its rowid is the listed row's.
    struct SearchTable {
        QString name;
        QStringList columns;
        int firstVersion = 7;
    };

    // The first schema version (tables only) and the current one (tables and indexes).
    static constexpr int FirstVersion = 1;
    static constexpr int CurrentVersion = AppConstants::SchemaVersion;

    // The tables of a schema version, in creation order.
    static QList<Table> tables(int version = CurrentVersion);
    static QStringList tableNames(int version = CurrentVersion);
    static QString createStatement(const Table &table);

    // The indexes of a schema version (none in version 1).
    static QList<Index> indexes(int version = CurrentVersion);
    static QString createIndexStatement(const Index &index);

    // The search indexes of a schema version (none before version 7).
    static QList<SearchTable> searchTables(int version = CurrentVersion);
    static QString createSearchTableStatement(const SearchTable &table);

    static bool isKnownVersion(int version) { return version >= FirstVersion && version <= CurrentVersion; }

    // True when the schema of `db` is exactly the one this program makes for `version`: its tables
    // with their columns and types, its indexes and search indexes (with the tables SQLite keeps
    // for them), and nothing else (no trigger, no view, no other
    // table or index). Otherwise *why tells (in Persian) what differs.
    static bool matches(const QSqlDatabase &db, int version, QString *why = nullptr);
};
