#pragma once
#include "DatabaseSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

// The few places where the two engines the program runs on speak differently: column types,
// the row key, how a write transaction begins, case rules of LIKE, text functions, upserts, the
// catalogue queries and the error codes. Everything else is the SQL both understand.
// Names are written unquoted, so that both engines fold them alike (PostgreSQL to small letters).
class SqlDialect
{
public:
    using Engine = DatabaseSettings::Engine;

    explicit SqlDialect(Engine engine = Engine::Sqlite) : m_engine(engine) {}
    // The dialect of an open connection, by its driver.
    static SqlDialect of(const QSqlDatabase &db);

    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::PostgreSql; }
    // Qt's driver: QSQLITE or QPSQL.
    QString driverName() const;

    // The statement that begins a transaction that will write. SQLite must take the write lock at
    // once (or a read-then-write fails with "database is locked" instead of waiting); PostgreSQL
    // locks rows as they are written and needs no more than BEGIN.
    QString beginWrite() const;
    // On PostgreSQL, run right after BEGIN by a transaction that will write: one write
    // transaction at a time on the database, as on SQLite, so that the numbers a save reads
    // (the largest stored + 1) and the versions it checks hold until it commits. Readers are not
    // held up. Empty on SQLite, where beginWrite() takes the lock. Takes one bound value,
    // writeLockKey().
    QString writeLock() const;
    static qint64 writeLockKey();

    // The engine's column type for a type of the schema description (NUMBER, TEXT(n), LONGTEXT,
    // IMAGE). PostgreSQL gets NUMERIC (amounts are whole, a few settings hold fractions), TEXT
    // without a length (SQLite never enforced it, stored texts may be longer) and BYTEA. Its texts
    // are ordered by their bytes, as SQLite orders them, whatever the database's own collation:
    // a list's seek from a row must find the same rows after it on both, and the indexes serve that.
    QString columnType(const QString &schemaType) const;
    // Every table keeps rows in a stable order by "rowid": SQLite's own, on PostgreSQL an identity
    // column of that name (keyset paging and the search index's row keys need it on both). Empty on
    // SQLite, where the column exists without being declared.
    QString rowKeyDefinition() const;
    static QString rowKey() { return QStringLiteral("rowid"); }

    // A contains-search that ignores the case of Latin letters, as SQLite's LIKE does: "x LIKE ?"
    // on SQLite, "x ILIKE ?" on PostgreSQL (whose LIKE tells case apart). Persian has no case.
    QString likeIgnoringCase(const QString &expression) const;
    // An expression read as text, as SQLite's LIKE and instr read a number: on PostgreSQL a cast.
    QString asText(const QString &expression) const;
    // The larger and the smaller of two numbers: SQLite's max/min of two arguments, PostgreSQL's
    // GREATEST/LEAST (its max/min are aggregates only).
    QString greatest(const QString &a, const QString &b) const;
    QString least(const QString &a, const QString &b) const;
    // A sum or an amount read as a whole number of 64 bits. SQLite's sums of whole numbers already
    // are (and fail on overflow): the expression as it is. PostgreSQL sums into NUMERIC, which the
    // driver would hand over as a double: a cast to BIGINT, which fails beyond 64 bits.
    QString wholeNumber(const QString &expression) const;
    // The number a text column begins with, 0 when none, as SQLite's CAST(x AS REAL) reads it
    // (older files keep amounts as text, some with a fraction or stray blanks).
    QString numberFromText(const QString &textExpression) const;
    // An expression SQLite must not look up through an index (the unary plus, where the index
    // would serve a worse plan); PostgreSQL plans by its statistics and takes it as it is.
    QString unindexed(const QString &expression) const;
    // The 1-based place of needle in haystack, 0 when absent.
    QString position(const QString &needle, const QString &haystack) const;
    // An insert that updates the row already stored under the same key (both engines take
    // ON CONFLICT; the key must carry a unique index). Values are positional placeholders.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const;

    // Catalogue queries, each answering small-letter names. Tables: one column, the table names,
    // without the engine's own (sqlite_*, the full-text index's shadow tables, the schema mark).
    QString tablesQuery() const;
    // Columns of the table bound as the one value, in their order; without the row key.
    QString columnsQuery() const;
    // Every index but primary keys: index name, table name, unique (0/1), column name, in the
    // order of the index's columns.
    QString indexesQuery() const;

    // The failures a write retries: another writer held the lock past the wait (SQLite busy or
    // locked), or PostgreSQL broke a serialization conflict or a deadlock.
    bool isRetryable(const QSqlError &error) const;
    // A second row under a unique key.
    bool isUniqueViolation(const QSqlError &error) const;

    // The name of the table that marks a server database as this program's, with its schema
    // version (SQLite keeps both in the file header: application_id and user_version).
    static QString markTable() { return QStringLiteral("vx_schema"); }

    // The dialect of the program's open database (the file's when none is open), for the lists
    // whose statements are written before a connection is at hand: every connection of the program
    // (the window's and its workers') talks to that one database.
    static SqlDialect ofProgramDatabase();
    // "a IS b": equal, or both NULL (PostgreSQL's IS takes no value on its right).
    QString sameValue(const QString &a, const QString &b) const;
    // Every pair's "a IS b", joined by AND; on PostgreSQL written so that an index on the columns
    // of the left-hand sides serves it (2^n alternatives for n pairs: keep n small).
    QString sameValues(const QList<QPair<QString, QString>> &pairs) const;
    // An ORDER BY term going up with NULL first, as SQLite orders (PostgreSQL puts NULL last).
    QString upNullsFirst(const QString &expression) const;

private:
    Engine m_engine;
};
