#pragma once
#include <QSqlDatabase>
#include <QVariantMap>

struct CustomerData;

// The printed data sheet of a customer with the guarantors and acquaintances.
// Data: customer (PrintFormat::person), guarantors[] (person plus number 1, 2, ...),
// acquaintances[] of CUST_FullName, CUST_Father (the relation), CUST_Tel1, CUST_Mobile1.
class CustomerSheetPrint
{
public:
    static QString base();
    static QString page() { return QStringLiteral("pgCustomerDetails"); }
    static QVariantMap data(const CustomerData &customer);
    // The stored customer; a code with no customer gives an empty sheet. Throws DbError.
    static QVariantMap load(const QSqlDatabase &db, const QString &customerCode);
    // The guarantors and acquaintances of a customer, as both the data sheet and the invoice show them.
    static QVariantList guarantors(const CustomerData &customer);
    static QVariantList acquaintances(const CustomerData &customer);
};
