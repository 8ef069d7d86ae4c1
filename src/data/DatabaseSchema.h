#pragma once
#include "AppConstants.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class SqlDialect;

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
        // A unique index that an older file may not allow (it holds the same number twice from
        // before): the upgrade then makes it a plain index under the same name, and the file is
        // still this program's.
        bool plainOnOldDuplicates = false;
        // A partial index: only the rows this condition (over the table's own columns, constants
        // written out) holds for. A statement is served by it when its WHERE repeats the condition
        // word for word.
        QString where = QString();
    };

    // A full-text index of a list's shown columns (SQLite FTS5, trigram tokens), filled and kept
    // up to date by the stores with the texts folded for search; its rowid is the listed row's.
    struct SearchTable {
        QString name;
        QStringList columns;
        int firstVersion = 7;
    };

    // The installment statuses the program writes. They are constants of the schema: the index of
    // the rows not paid holds its condition with the paid status written out.
    static QString paidStatus();
    static QString unpaidStatus();
    // "Not paid" as the index of such rows holds it: any status but the paid one, or none. The
    // alias qualifies the column ("s"), as the statements that want the index write it.
    static QString notPaidCondition(const QString &alias = QString());

    // The first schema version (tables only) and the current one (tables and indexes).
    static constexpr int FirstVersion = 1;
    static constexpr int CurrentVersion = AppConstants::SchemaVersion;

    // The tables of a schema version, in creation order.
    static QList<Table> tables(int version = CurrentVersion);
    static QStringList tableNames(int version = CurrentVersion);
    static QString createStatement(const Table &table);
    // The same table in an engine's own types (on SQLite the statement above, word for word).
    static QString createStatement(const Table &table, const SqlDialect &dialect);

    // The indexes of a schema version (none in version 1).
    static QList<Index> indexes(int version = CurrentVersion);
    static QString createIndexStatement(const Index &index);
    // What turns the indexes of `fromVersion` into the current ones on the server: the indexes
    // the versions since dropped, then those they added.
    static QStringList indexUpgradeStatements(int fromVersion);
    // The plain form of an index made unique (the same name and columns).
    static QString createPlainIndexStatement(const Index &index);

    // The search indexes of a schema version (none before version 7).
    static QList<SearchTable> searchTables(int version = CurrentVersion);
    static QString createSearchTableStatement(const SearchTable &table);
    // On PostgreSQL, which has no FTS5, a plain table of the same columns under the listed row's
    // rowid, searched with ILIKE.
    static QString createSearchTableStatement(const SearchTable &table, const SqlDialect &dialect);

    // On PostgreSQL, the folded texts of a search table's row joined into one, and the trigram index
    // (pg_trgm, GIN) on that expression: a contains-search ("LIKE '%text%'") of three characters or
    // more is then looked up by trigram, each hit checked against the text itself. The index needs
    // the pg_trgm extension; without it the same search reads the table through.
    // `prefix` qualifies the columns ("s."), as a statement joining the table needs.
    static QString searchTextExpression(const SearchTable &table, const QString &prefix = QString());
    static QString trigramIndexName(const SearchTable &table);
    static QString createTrigramIndexStatement(const SearchTable &table);

    // Every statement that makes an empty database of `version` on the engine: tables, indexes,
    // search indexes; on PostgreSQL also the table that carries the program's mark and version.
    static QStringList creationStatements(const SqlDialect &dialect, int version = CurrentVersion);

    static bool isKnownVersion(int version) { return version >= FirstVersion && version <= CurrentVersion; }

    // True when the schema of `db` is exactly the one this program makes for `version`: its tables
    // with their columns and types, its indexes and search indexes (with the tables SQLite keeps
    // for them), and nothing else (no trigger, no view, no other
    // table or index). Otherwise *why tells (in Persian) what differs.
    static bool matches(const QSqlDatabase &db, int version, QString *why = nullptr);
};
