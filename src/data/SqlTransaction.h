#pragma once
#include <QSqlDatabase>
#include <functional>

// Runs a group of writes as one transaction: unless commit() succeeds,
// the destructor rolls back and the stored data stays as it was.
// Writes begin Immediate: with several desks on one file, a transaction that reads and then
// writes must take the write lock before its first read, or SQLite refuses its first write at
// once ("database is locked") instead of waiting its turn on the busy timeout. On a PostgreSQL
// server a write transaction takes the database's write lock right after BEGIN (SqlDialect::
// writeLock), so that both engines let one desk write at a time; one that another desk's
// transaction broke all the same (serialization failure, deadlock) is run again whole by run().
class SqlTransaction
{
public:
    // Immediate takes the write lock at once, waiting on the busy timeout behind another writer.
    // Deferred only for a group of reads that must see one state of the file.
    enum class Mode { Deferred, Immediate };
    explicit SqlTransaction(const QSqlDatabase &db, Mode mode = Mode::Immediate); // throws DbError when it cannot begin
    ~SqlTransaction();
    void commit(); // throws DbError when the commit fails (the data is then rolled back)

    // Runs `work` in a write transaction and commits it. On a server, a transaction that failed
    // for another desk's (DbError::retryable) runs again, up to `attempts` times in all, after a
    // short random pause; any other failure, or the last, is thrown. `work` must only touch the
    // database (no question to the user, nothing kept from a failed attempt).
    static void run(const QSqlDatabase &db, const std::function<void()> &work, int attempts = 5);

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
