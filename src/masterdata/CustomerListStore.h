#pragma once
#include "lists/KeyedTableModel.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

// The customers list (rows of kind "CUSTOMER") as the base-data screen and the record picker show it,
// and the checks made before a customer is deleted. Throws DbError on failure.
class CustomerListStore
{
public:
    explicit CustomerListStore(const QSqlDatabase &db) : m_db(db) {}

    // The names of the list's fields, in order: the 26 stored columns (CUST_Code first), then the
    // customer's amount left and amount late (CustomerBalance), worked out for the rows read only.
    static const QStringList &fields();
    static constexpr int StoredFieldCount = 26;
    static constexpr int BalanceLeftField = 26;
    static constexpr int BalanceLateField = 27;

    // The list in (CUST_Code, rowid) order, read through the index on (CUST_Type, CUST_Code); the
    // balances as of the day of each read, each summed from that customer's own unpaid rows.
    static KeysetList keyset();
    static KeyedTableModel::Source listSource();
    // Positions of the customers whose listed fields (indexes into fields()) contain the text, in list
    // order, found through the search index with the text folded (CustomerSearchIndex).
    static QList<ListPosition> search(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields);
    // The last customer in list order whose code, first name or family name equals the text.
    std::optional<ListPosition> lastMatching(const QString &codeOrName) const;
    // A list model over every customer with these columns (fields of fields()); reload() reads it.
    KeyedTableModel *createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const;
    // The columns as the lists show them (headers, fields, hidden ones), the balances last.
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
