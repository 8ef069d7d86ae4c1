#pragma once
#include "KeyedTableModel.h"

#include <QSqlDatabase>
#include <QStringList>

// The customers list (rows of kind "CUSTOMER") as the base-data screen and the record picker show it,
// and the checks made before a customer is deleted. Throws DbError on failure.
class CustomerListStore
{
public:
    explicit CustomerListStore(const QSqlDatabase &db) : m_db(db) {}

    // The 26 columns of the list, in order (CUST_Code first).
    static const QStringList &fields();

    QList<qint64> listKeys() const; // CUST_Code order
    QHash<qint64, QStringList> listRows(const QList<qint64> &keys) const;
    QList<qint64> search(const QString &text, bool matchCase, const QList<int> &fields) const;
    // Customers whose code, first name or family name equals the text, in list order.
    QList<qint64> keysMatching(const QString &codeOrName) const;
    KeyedTableModel *createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const;

    // What the customer's invoices allow: judged by the first invoice stored for the customer.
    enum class InvoiceState { None, Issued, Installmented };
    InvoiceState invoiceState(const QString &code) const;

    // True once the shop's settings have been saved.
    bool hasSettings() const;

private:
    QSqlDatabase m_db;
};
