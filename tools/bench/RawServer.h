#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

struct pg_conn;

// PostgreSQL's own client library (libpq) without Qt's SQL layer: the raw counterpart of the
// figures measured on a server. Statements are prepared once per connection and run again with
// new values, as the program keeps its statements. Every failure throws std::runtime_error.
class RawServer
{
public:
    RawServer(const QString &host, int port, const QString &database, const QString &user);
    ~RawServer();
    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    // Runs a statement without values (BEGIN, COMMIT, ANALYZE, …).
    void exec(const QByteArray &sql);
    // Runs the statement prepared under `name` (prepared on first use) with the values as texts
    // (a null QByteArray is NULL); answers the rows, cells as text joined by '|'.
    QStringList rows(const char *name, const QByteArray &sql, const QList<QByteArray> &values);

    // Copies rows in PostgreSQL's COPY text format into `table` (`columns`): `lines` already
    // formatted (tab-separated, \N for NULL, escaped), sent in one COPY.
    void copyIn(const QString &table, const QStringList &columns, const QByteArray &lines);

    pg_conn *handle() const { return m_conn; }

private:
    pg_conn *m_conn = nullptr;
    std::map<std::string, bool> m_prepared;
};
