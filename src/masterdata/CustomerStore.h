#pragma once
#include <QSqlDatabase>
#include <QString>

// Reads and writes a customer with its guarantors, acquaintances and documents
// (tables Customers and Files). Throws DbError on failure.
class CustomerStore
{
public:
    explicit CustomerStore(const QSqlDatabase &db);

    // Deletes the customer, its own guarantors and acquaintances and its document rows in one
    // transaction. Other customers' rows and the files on disk stay untouched.
    void removeCustomer(const QString &code);

private:
    QSqlDatabase m_db;
};
