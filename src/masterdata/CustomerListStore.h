#pragma once
#include "KeyedTableModel.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

// The customers list (rows of kind "CUSTOMER") as the base-data screen and the record picker show it,
// and the checks made before a customer is deleted. Throws DbError on failure.
class CustomerListStore
{
public:
    explicit CustomerListStore(const QSqlDatabase &db) : m_db(db) {}

    // The 26 columns of the list, in order (CUST_Code first).
    static const QStringList &fields();

    // The list in (CUST_Code, rowid) order, read through the index on (CUST_Type, CUST_Code).
    static KeysetList keyset();
    static KeyedTableModel::Source listSource();
    // Positions of the customers whose listed fields (indexes into fields()) contain the text, in list
    // order, found through the search index with the text folded (CustomerSearchIndex).
    static QList<ListPosition> search(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields);
    // The last customer in list order whose code, first name or family name equals the text.
    std::optional<ListPosition> lastMatching(const QString &codeOrName) const;
    // A list model over every customer with these columns (fields of fields()); reload() reads it.
    KeyedTableModel *createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const;
    // The 26 columns as the lists show them (headers, fields, hidden ones).
    static QList<KeyedTableModel::Column> listColumns();
    // The customers list as the screens open it: those columns, the first block read.
    KeyedTableModel *openList(QObject *parent = nullptr) const;

    // What the customer's invoices allow: judged by the first invoice stored for the customer.
    enum class InvoiceState { None, Issued, Installmented };
    InvoiceState invoiceState(const QString &code) const;

    // True once the shop's settings have been saved.
    bool hasSettings() const;

private:
    QSqlDatabase m_db;
};
