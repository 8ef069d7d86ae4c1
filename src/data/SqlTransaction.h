#pragma once
#include <QSqlDatabase>

// Runs a group of writes as one transaction: unless commit() succeeds,
// the destructor rolls back and the stored data stays as it was.
class SqlTransaction
{
public:
    // Immediate takes the write lock at once, waiting on the busy timeout behind another writer,
    // for a transaction that reads what it is about to change (a deferred one would fail at its
    // first write instead of waiting).
    enum class Mode { Deferred, Immediate };
    explicit SqlTransaction(const QSqlDatabase &db, Mode mode = Mode::Deferred); // throws DbError when it cannot begin
    ~SqlTransaction();
    void commit(); // throws DbError when the commit fails (the data is then rolled back)

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
