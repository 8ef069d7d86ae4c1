#pragma once
#include "data/SqlDialect.h"
#include "lists/KeyedTableModel.h"

#include <QSqlDatabase>
#include <QVariantMap>

// The invoices by the state of their installments, each list by invoice number and read by keyset:
// - in progress: installmented, with at least one schedule row not yet paid;
// - not installmented: no schedule made yet;
// - closed: installmented, with a schedule all of whose rows (the prepayment included) are paid.
// An installmented invoice whose schedule rows are all missing is neither in progress nor closed.
// Throws DbError on failure.
class InvoiceStateListStore
{
public:
    enum State { InProgress, NotInstallmented, Closed };

    explicit InvoiceStateListStore(const QSqlDatabase &db) : m_db(db) {}

    // Fields of a row's texts, in order (the lists show some of them).
    enum Field {
        Number,           // INVL_No
        Date,             // INVL_Date
        CustomerCode,     // INVL_CUST_Code, ten digits
        CustomerName,     // CUST_Name + " " + CUST_Family
        Total,            // INVL_Total_Price, thousands grouped
        Prepayment,       // INVL_Pay_Fee
        Remaining,        // INVL_Remaining
        InstallmentCount, // INVL_INSM_Num
        UnpaidCount,      // schedule rows after the prepayment still unpaid (in progress only)
        UnpaidSum,        // sum of the unpaid rows' amounts, the prepayment included (in progress only)
        InstallmentFee,   // INVL_INSM_Fee
        PayDay,           // INVL_Pay_Day
        Installmented,    // "TRUE" or "FALSE"
        FieldCount
    };

    static KeysetList keyset(State state, const SqlDialect &dialect = SqlDialect());
    // The keyset with the find bar's search (number, date, customer code and name).
    static KeyedTableModel::Source listSource(State state, const SqlDialect &dialect = SqlDialect());
    // The grid's columns (headers and fields) and their widths (0: hidden).
    static QList<KeyedTableModel::Column> listColumns(State state);
    static QList<int> columnWidths(State state);
    KeyedTableModel *openList(State state, QObject *parent = nullptr) const;

    // What the printed list needs: title and rows[] with Line and the page's columns by their
    // stored names (INVL_No, INVL_Date, INVL_CUST_Code, CUST_Name, INVL_Total_Price, INVL_Pay_Fee,
    // INVL_INSM_Num, Mande_QTY, INSM_Fee_Sum, INVL_Remaining, INVL_INSM_Fee, INVL_Pay_Day).
    QVariantMap pageData(State state) const;
    static QString pageTitle(State state);
    static QString page(State state);

private:
    QSqlDatabase m_db;
};
