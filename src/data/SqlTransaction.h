#pragma once
#include <QSqlDatabase>

// Runs a group of writes as one transaction: unless commit() succeeds,
// the destructor rolls back and the stored data stays as it was.
class SqlTransaction
{
public:
    explicit SqlTransaction(const QSqlDatabase &db); // throws DbError when it cannot begin
    ~SqlTransaction();
    void commit(); // throws DbError when the commit fails (the data is then rolled back)

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
