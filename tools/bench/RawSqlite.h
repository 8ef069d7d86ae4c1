#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// SQLite's own C interface, without Qt's SQL layer in between: the benchmark's "raw" side and the
// generator's bulk writer. Every failure throws std::runtime_error with SQLite's message.
class RawSqlite
{
public:
    class Statement
    {
    public:
        // `kept`: compiled for many runs (SQLITE_PREPARE_PERSISTENT), reset between them.
        Statement(sqlite3 *db, const char *sql, bool kept = false);
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

        // Binds by 1-based position.
        Statement &bind(int pos, std::int64_t value);
        Statement &bind(int pos, double value);
        Statement &bind(int pos, const QByteArray &utf8); // text
        Statement &bind(int pos, const QString &text) { return bind(pos, text.toUtf8()); }
        Statement &bind(int pos, const char *latin) { return bind(pos, QByteArray(latin)); }
        Statement &bindNull(int pos);
        // One step: true while a row is there.
        bool step();
        // Steps to the end and makes the statement ready for new values.
        void run();
        void reset();
        int columnCount() const;
        QString text(int column) const;
        std::int64_t integer(int column) const;

    private:
        sqlite3 *m_db;
        sqlite3_stmt *m_stmt = nullptr;
    };

    explicit RawSqlite(const QString &file);
    ~RawSqlite();
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    void exec(const char *sql);
    void exec(const QString &sql) { exec(sql.toUtf8().constData()); }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};
