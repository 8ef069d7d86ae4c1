#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QList>
#include <QString>
#include <QVariant>

// SqliteStatement's way on a PostgreSQL connection: a prepared QSqlQuery, kept per connection and
// text in the thread that made it (the server keeps the plan), lent to one statement at a time.
// Values are bound, never spliced. Every failure throws DbError (retryable for a serialization
// failure, a deadlock or a lock not available).
class ServerStatement
{
public:
    ServerStatement(const QSqlDatabase &db, const QString &statement, bool keep);
    ~ServerStatement();
    ServerStatement(const ServerStatement &) = delete;
    ServerStatement &operator=(const ServerStatement &) = delete;

    // Drops the queries this thread keeps for the connection: called before it closes, since a
    // query prepared in one session names a statement the server forgets with the session.
    static void forgetConnection(const QString &connectionName);

    void bind(const QVariantList &values);
    // Runs the statement at the first call after binding, then steps through its rows.
    bool next();
    void reset();
    int changes() const { return m_changes; }
    // The value as SqliteStatement gives it: a whole NUMERIC as qint64, a null as a null QString.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail(const QSqlQuery &query) const;

    QSqlQuery m_query;
    QString m_key; // the kept query's key; empty when this statement owns its query
    QString m_statement;
    bool m_executed = false;
    int m_changes = 0;
    QList<bool> m_numeric; // per column of the result: NUMERIC, read from its text
};
