/*
 * Runs one SQL statement either straight through the SQLite C API on the connection's own handle
 * or, on a QPSQL connection, by handing each call to a ServerStatement. The constructor picks the
 * path: it reads the sqlite3* out of the Qt driver's handle, then borrows a compiled statement
 * from this thread's kept cache or prepares a fresh one. Callers bind, step with next() and read
 * columns of the current row, and reset() readies the statement for another run. The destructor
 * finalizes a fresh statement but only resets and returns a borrowed one, whose prepared QSqlQuery
 * in the cache stays its owner.
 */
#include "SqliteStatement.h"
#include "DbError.h"
#include "ServerStatement.h"
#include "Sql.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

#include <charconv>

namespace {
// Kept statements, by connection and text. Each is held by a prepared QSqlQuery: Qt finalizes
// it when the connection closes (an unfinalized statement would keep SQLite from closing), and
// a statement found finalized or on another driver is prepared afresh. A statement is lent to one
// SqliteStatement at a time and never dropped while lent (a schedule's insert stays alive while
// its reminders' insert is looked up).
class KeptStatements
{
public:
    // nullptr when the statement cannot be prepared or its kept copy is lent out.
    sqlite3_stmt *take(const QSqlDatabase &db, const QString &statement)
    {
        // Joining connection name and text keeps the same text once per connection, and a
        // connection reopened under the same name finds its old entry.
        const QString key = db.connectionName() + QLatin1Char('\n') + statement;
        auto it = m_queries.find(key);
        if (it != m_queries.end()) {
            // A stale entry (other driver or no handle) is erased and prepared again below; a
            // found statement that is already lent makes take() return nullptr, so the caller
            // prepares a private copy.
            if (it->driver() == db.driver())
                if (sqlite3_stmt *stmt = handleOf(*it))
                    return lend(stmt);
            m_queries.erase(it);
        }
        // A handful of statement texts per list and store: a full cache is emptied of what is not
        // lent rather than tracked by use.
        if (m_queries.size() >= MaxKept)
            m_queries.removeIf([this](const auto &entry) { return !m_lent.contains(handleOf(entry.value())); });
        // On a failed prepare the constructor prepares the text itself, so fail() reports SQLite's
        // own message.
        QSqlQuery q(db);
        if (!q.prepare(statement))
            return nullptr;
        sqlite3_stmt *stmt = handleOf(q);
        if (stmt)
            m_queries.insert(key, q);
        return stmt ? lend(stmt) : nullptr;
    }
    void giveBack(sqlite3_stmt *stmt) { m_lent.remove(stmt); }

private:
    // With 64 entries of which two are lent, the next new text first removes the other 62.
    static constexpr int MaxKept = 64;
    static sqlite3_stmt *handleOf(const QSqlQuery &q)
    {
        // The Qt SQLite result exposes its statement as a QVariant; the type-name check guards the
        // pointer cast.
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return nullptr;
        return *static_cast<sqlite3_stmt *const *>(h.constData());
    }
    sqlite3_stmt *lend(sqlite3_stmt *stmt)
    {
        // A second SqliteStatement on the same text while the first is alive gets nullptr here and
        // runs on its own fresh statement.
        if (m_lent.contains(stmt))
            return nullptr;
        m_lent.insert(stmt);
        return stmt;
    }
    QHash<QString, QSqlQuery> m_queries;
    QSet<sqlite3_stmt *> m_lent;
};

// Per thread, so a statement lent on one thread is never borrowed by another.
thread_local KeptStatements kept;
} // namespace

SqliteStatement::SqliteStatement(const QSqlDatabase &db, const QString &statement, Reuse reuse)
    : m_statement(statement)
{
    // Every later call forwards to m_server; m_db and m_stmt stay null, so columnCount() gives 0.
    if (db.driverName() == QLatin1String("QPSQL")) {
        m_server = std::make_unique<ServerStatement>(db, statement, reuse == Reuse::Kept);
        return;
    }
    // A closed connection or another driver leaves m_db null and ends in the throw below.
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_db)
        throw DbError(Sql::failureMessage(), QStringLiteral("no open SQLite connection [") + statement + QLatin1Char(']'));
    if (reuse == Reuse::Kept) {
        m_stmt = kept.take(db, statement);
        // Only a borrowed statement counts as kept; a lent-out or unpreparable text falls through
        // to a fresh prepare that the destructor finalizes.
        m_kept = m_stmt != nullptr;
        if (m_kept)
            return;
    }
    const QByteArray utf8 = statement.toUtf8();
    // A statement that prepares to null (such as text with no SQL in it) is also refused.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK || !m_stmt)
        fail();
}

SqliteStatement::~SqliteStatement()
{
    if (m_server)
        return;
    if (!m_kept) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // Ends its read of the database (a statement left mid-way holds its snapshot) and lets go of
    // the bound texts.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // Given back only after reset, so the next borrower starts at the first row with no old values
    // bound.
    kept.giveBack(m_stmt);
}

void SqliteStatement::fail() const
{
    // The extended code picks the duplicate message for a unique violation; the statement text is
    // appended to the detail.
    throw DbError(Sql::isUniqueViolation(sqlite3_extended_errcode(m_db)) ? Sql::duplicateMessage() : Sql::failureMessage(),
                  QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" [") + m_statement + QLatin1Char(']'));
}

void SqliteStatement::bind(const QVariantList &values)
{
    if (m_server)
        return m_server->bind(values);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // SQLite numbers placeholders from 1: values[0] binds ?1.
        const int at = i + 1;
        int rc;
        // A null QVariant binds NULL whatever its type.
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            // A bool binds as 0 or 1.
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(m_stmt, at, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because `bytes` dies at the
                // end of this block.
                rc = sqlite3_bind_blob64(m_stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Any other type goes in as the text QVariant::toString gives, with lone
                // surrogates removed first.
                const QByteArray utf8 = Sql::withoutLoneSurrogates(v.toString()).toUtf8();
                rc = sqlite3_bind_text64(m_stmt, at, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            }
            }
        }
        // One failed bind throws; bindings already made stay until reset or destruction.
        if (rc != SQLITE_OK)
            fail();
    }
}

bool SqliteStatement::next()
{
    if (m_server)
        return m_server->next();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Anything but ROW or DONE throws, so a unique violation on an insert surfaces here with the
    // duplicate message.
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void SqliteStatement::reset()
{
    if (m_server)
        return m_server->reset();
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// sqlite3_changes counts per connection, so another statement finishing in between changes the
// answer.
int SqliteStatement::changes() const { return m_server ? m_server->changes() : sqlite3_changes(m_db); }

bool SqliteStatement::isNull(int column) const
{
    if (m_server)
        return m_server->value(column).isNull();
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const
{
    // As SQLite converts: a text reads as the number it begins with, 0 when none.
    if (m_server) {
        const QVariant v = m_server->value(column);
        // A server text converts through double and truncates: " 12.7 " gives 12.
        if (v.typeId() == QMetaType::QString)
            return qint64(v.toString().trimmed().toDouble());
        return v.toLongLong();
    }
    return sqlite3_column_int64(m_stmt, column);
}

QVariant SqliteStatement::value(int column) const
{
    if (m_server)
        return m_server->value(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    // A typed null QString: isNull() is true while typeId stays QString.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, column)));
    }
    default: return QVariant(text(column));
    }
}

void SqliteStatement::appendUtf8(int column, QByteArray &to) const
{
    if (m_server) {
        to += text(column).toUtf8();
        return;
    }
    switch (sqlite3_column_type(m_stmt, column)) {
    // NULL appends nothing, as text() gives an empty string.
    case SQLITE_NULL: return;
    case SQLITE_INTEGER: {
        char digits[24];
        // 24 bytes hold any qint64, whose longest form is 20 characters with the sign.
        const auto end = std::to_chars(digits, digits + sizeof digits, qint64(sqlite3_column_int64(m_stmt, column))).ptr;
        to.append(digits, end - digits);
        return;
    }
    // Floats go through text() so their digits match Sql::text exactly.
    case SQLITE_FLOAT: to += text(column).toUtf8(); return;
    case SQLITE_BLOB:
        to.append(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
        return;
    default:
        to.append(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
    }
}

int SqliteStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QString SqliteStatement::columnName(int column) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

QString SqliteStatement::text(int column) const
{
    if (m_server)
        return Sql::text(m_server->value(column));
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: return QString();
    // An integer reads as its decimal digits: -42 gives "-42".
    case SQLITE_INTEGER: return QString::number(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return Sql::text(QVariant(sqlite3_column_double(m_stmt, column)));
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }
    }
}
