#pragma once
#include "lists/KeyedTableModel.h"

#include <QSqlDatabase>
#include <QStringList>

// The invoices list of the sales screen: every invoice whose customer is stored, by invoice number,
// read by keyset through the index on INVL_No so that the first screenful is as quick with 300,000
// invoices as with 300. Throws DbError on failure.
class InvoiceListStore
{
public:
    explicit InvoiceListStore(const QSqlDatabase &db) : m_db(db) {}

    // Fields of a row's texts, in order.
    enum Field {
        Number,         // INVL_No
        Date,           // INVL_Date
        CustomerCode,   // INVL_CUST_Code, ten digits
        CustomerName,   // CUST_Name + " " + CUST_Family
        Total,          // INVL_Total_Price, thousands grouped
        Prepayment,     // INVL_Pay_Fee
        Remaining,      // INVL_Remaining; empty unless stored
        InstallmentCount,
        InstallmentFee,
        PayDay,
        Installmented,  // "TRUE" or "FALSE"
        FieldCount
    };

    static KeysetList keyset();
    static KeyedTableModel::Source listSource();
    // The eleven columns with their headers; the installmented flag is hidden.
    static QList<KeyedTableModel::Column> listColumns();
    // Positions of the invoices whose number, date, customer code or name contain the text.
    static QList<ListPosition> search(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields);
    // The list as the screen opens it, the first block read.
    KeyedTableModel *openList(QObject *parent = nullptr) const;

    // An amount as the list shows it: whole rials with grouped thousands ("1,500,000").
    static QString amountText(const QVariant &stored);

private:
    QSqlDatabase m_db;
};
