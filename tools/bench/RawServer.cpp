/*
 * Wraps one libpq connection to a PostgreSQL server. The constructor connects or throws. exec runs
 * plain statements, rows prepares a named statement once and reruns it with text parameters, and
 * copyIn streams preformatted text through COPY FROM STDIN. Each PGresult is held in the scoped
 * Result holder, so it is cleared even when fail throws. Every failure becomes std::runtime_error
 * carrying libpq's latest message for the connection.
 */
#include "RawServer.h"

#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace {
// Takes the message from the connection, not from a result, so it reports whatever libpq last
// recorded on conn.
[[noreturn]] void fail(pg_conn *conn, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + PQerrorMessage(conn));
}

// Frees a result whatever way the caller leaves.
struct Result {
    PGresult *r;
    ~Result() { PQclear(r); }
};
} // namespace

RawServer::RawServer(const QString &host, int port, const QString &database, const QString &user)
{
    // The second .arg fills %3 and %4 in one pass; the values go into the connection string as
    // they stand, without quoting.
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                .arg(host)
                                .arg(port)
                                .arg(database, user)
                                .toUtf8();
    // PQconnectdb hands back a connection object even when connecting fails, so PQstatus decides
    // success.
    m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(m_conn, "connect");
}

RawServer::~RawServer() { PQfinish(m_conn); }

void RawServer::exec(const QByteArray &sql)
{
    Result r{PQexec(m_conn, sql.constData())};
    const ExecStatusType s = PQresultStatus(r.r);
    // Both command and row results count as success, so a SELECT passed here runs and its rows are
    // dropped.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fail(m_conn, sql.constData());
}

QStringList RawServer::rows(const char *name, const QByteArray &sql, const QList<QByteArray> &values)
{
    // Keyed by name only: a later call with the same name but other SQL reuses the statement
    // prepared first.
    if (!m_prepared.count(name)) {
        // Null parameter types let the server infer each one; the count comes from the values of
        // the first call.
        Result p{PQprepare(m_conn, name, sql.constData(), int(values.size()), nullptr)};
        if (PQresultStatus(p.r) != PGRES_COMMAND_OK)
            fail(m_conn, name);
        m_prepared[name] = true;
    }
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.isNull() ? nullptr : v.constData());
    Result r{PQexecPrepared(m_conn, name, int(params.size()), params.data(), nullptr, nullptr, 0)};
    const ExecStatusType s = PQresultStatus(r.r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
        fail(m_conn, name);
    QStringList out;
    const int n = PQntuples(r.r), columns = PQnfields(r.r);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += QLatin1Char('|');
            // PQgetlength bounds the copy; a NULL cell comes out empty, so a row (1, NULL, x)
            // joins to "1||x", the same as an empty string.
            line += QString::fromUtf8(PQgetvalue(r.r, i, c), PQgetlength(r.r, i, c));
        }
        out << line;
    }
    return out;
}

void RawServer::copyIn(const QString &table, const QStringList &columns, const QByteArray &lines)
{
    // Table and column names are put into the SQL text unquoted.
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
    {
        Result r{PQexec(m_conn, sql.constData())};
        // The COPY command must first put the connection into COPY_IN state before any data may be
        // sent.
        if (PQresultStatus(r.r) != PGRES_COPY_IN)
            fail(m_conn, sql.constData());
    }
    // All lines go in one PQputCopyData call, where 1 means queued; PQputCopyEnd with a null
    // message ends the copy normally.
    if (PQputCopyData(m_conn, lines.constData(), int(lines.size())) != 1 || PQputCopyEnd(m_conn, nullptr) != 1)
        fail(m_conn, "copy data");
    // The COPY's final status arrives as a separate result after the end is sent.
    Result r{PQgetResult(m_conn)};
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        fail(m_conn, sql.constData());
    // Drains results until null so the connection is ready for the next command.
    while (PGresult *rest = PQgetResult(m_conn))
        PQclear(rest);
}
