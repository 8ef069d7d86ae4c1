#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class ServerStatement;

struct sqlite3;
struct sqlite3_stmt;

// A statement run straight on a QSqlDatabase's SQLite connection, for reads and writes on a hot path:
// each column is converted only when asked for, from SQLite's own UTF-8, where QSqlQuery copies
// every column of every row into a QVariant (texts through UTF-16) before the first is read.
// On a PostgreSQL connection the same calls run a prepared QSqlQuery kept per connection
// (ServerStatement), so that the stores talk to either engine alike.
// Values are bound, never spliced. Every failure throws DbError.
class SqliteStatement
{
public:
    // With `reuse`, the compiled statement is kept for the next time the same text runs on the
    // same connection in the same thread (the list's statements run again at every screen).
    enum class Reuse { No, Kept };
    SqliteStatement(const QSqlDatabase &db, const QString &statement, Reuse reuse = Reuse::No);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds the values to the positional placeholders, in order: null, whole number, number,
    // bytes or text as their QVariant holds them.
    void bind(const QVariantList &values);
    // Steps to the next row; false after the last.
    bool next();
    // Makes the statement ready to run again with new values (a write repeated row by row).
    void reset();
    // Rows changed by the last INSERT, UPDATE or DELETE that finished on this connection.
    int changes() const;

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The value as QSqlQuery gives it: qint64, double, QString, QByteArray, or a null QVariant.
    QVariant value(int column) const;
    // The column as text, as Sql::text gives it for the same value.
    QString text(int column) const;
    // Appends the column as UTF-8, the bytes text() would give, without a detour through UTF-16
    // (a digest of many rows reads every column so).
    void appendUtf8(int column, QByteArray &to) const;
    // The result's columns and their names, on a SQLite connection only (empty on the server).
    int columnCount() const;
    QString columnName(int column) const;

private:
    [[noreturn]] void fail() const;

    std::unique_ptr<ServerStatement> m_server; // set on a PostgreSQL connection
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_kept = false; // owned by the connection's kept statements: reset, never finalized here
    QString m_statement;
};
