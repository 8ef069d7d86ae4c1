#pragma once
#include "CustomerRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// Reads and writes a customer with its guarantors, acquaintances and documents
// (tables Customers and Files). Throws DbError on failure.
class CustomerStore
{
public:
    explicit CustomerStore(const QSqlDatabase &db);

    // Text checks (no database). A code is stored in a number column, so it must be a whole
    // number written with ASCII digits; a national code in addition has 8 to 10 digits and a
    // valid check digit.
    static bool isWholeNumber(const QString &text);
    static bool isNationalCode(const QString &text);
    // Empty, or whole rials written with ASCII digits only (no fraction, no separators).
    static bool isSalary(const QString &text);
    // Why a salary was refused, in Persian.
    static QString salaryMessage();
    // Two codes name the same person when they are the same number ("012345679" = "0012345679").
    static bool sameCode(const QString &a, const QString &b);
    // A national code as users read it: ten digits, the leading zeros the number column drops put back.
    static QString codeText(const QVariant &stored);

    // The first problem that keeps this data from being stored, as a Persian message; empty when none.
    static QString problem(const CustomerData &data);

    bool customerExists(const QString &code) const;
    // The customer with its dependent rows. Acquaintances of the customer come back numbered 1..n
    // in stored order; documents in FILE_ID order. Found is false when no customer row exists
    // (the dependent rows are still read).
    CustomerData load(const QString &code) const;

    // Replaces the stored customer of data.Customer.Code and all its dependent rows by data, in one
    // transaction: a failure anywhere leaves every stored row as it was. Rows without a code
    // (guarantors) or number (acquaintances, documents) are not stored. afterCustomerRow runs inside
    // the transaction right after the customer row is written (birthday greetings); it must not ask
    // the user anything, since the transaction holds the write lock.
    // With data.Stamp set, throws ChangedElsewhere (storing nothing) when another desk changed the
    // customer since it was loaded. Returns the stamp of what it stored.
    QString save(const CustomerData &data, const std::function<void()> &afterCustomerRow = {});

    // A digest of everything a save replaces: the customer row (but its greeting flag, which the
    // greetings set on their own), the guarantors, acquaintances and document rows.
    QString stamp(const QString &code) const;

    // Deletes the customer, its own guarantors and acquaintances and its document rows in one
    // transaction. Other customers' rows and the files on disk stay untouched.
    void removeCustomer(const QString &code);

private:
    QSqlDatabase m_db;
};
