/*
 * Thin wrappers over SQLite's C calls: a connection opened on an existing file, statements
 * prepared on it, then bound, stepped and reset, and plain SQL run at once. Every return code is
 * checked, and a failure becomes a std::runtime_error carrying SQLite's message, most of them
 * through fail().
 */
#include "RawSqlite.h"

#include <QFile>
#include <sqlite3.h>

namespace {
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}
} // namespace

RawSqlite::Statement::Statement(sqlite3 *db, const char *sql, bool kept) : m_db(db)
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL, and only the first
    // statement in it is compiled.
    if (sqlite3_prepare_v3(db, sql, -1, kept ? SQLITE_PREPARE_PERSISTENT : 0, &m_stmt, nullptr) != SQLITE_OK)
        fail(db, sql);
}

RawSqlite::Statement::~Statement() { sqlite3_finalize(m_stmt); }

RawSqlite::Statement &RawSqlite::Statement::bind(int pos, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, pos, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

RawSqlite::Statement &RawSqlite::Statement::bind(int pos, double value)
{
    if (sqlite3_bind_double(m_stmt, pos, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

RawSqlite::Statement &RawSqlite::Statement::bind(int pos, const QByteArray &utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary QByteArray from the QString
    // and const char * overloads may die right after the call.
    if (sqlite3_bind_text(m_stmt, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

RawSqlite::Statement &RawSqlite::Statement::bindNull(int pos)
{
    if (sqlite3_bind_null(m_stmt, pos) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

bool RawSqlite::Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(m_db, "step");
    return false;
}

void RawSqlite::Statement::run()
{
    while (step()) {
    }
    reset();
}

void RawSqlite::Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Because the bindings are cleared too, a position left unbound on the next run is NULL, not
    // the previous run's value.
    sqlite3_clear_bindings(m_stmt);
}

int RawSqlite::Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString RawSqlite::Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives a null pointer and so a null QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

std::int64_t RawSqlite::Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

RawSqlite::RawSqlite(const QString &file)
{
    // Read-write without SQLITE_OPEN_CREATE, so a missing file is an error and no empty database
    // is made.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        throw std::runtime_error("open " + QFile::encodeName(file).toStdString() + ": " + why);
    }
    // Waits up to five seconds for a lock that another connection on the file holds.
    sqlite3_busy_timeout(m_db, 5000);
}

RawSqlite::~RawSqlite() { sqlite3_close_v2(m_db); }

void RawSqlite::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(std::string(sql) + ": " + why);
    }
}
