#pragma once
#include "ArrearsFilter.h"
#include "lists/KeyedTableModel.h"
#include "sales/CollectionRules.h"

#include <QDate>

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// The installments in arrears: unpaid rows of the schedules, in the order they were stored
// (INSM_ID), read by keyset so that years of arrears open as quickly as a month's. The total is
// one aggregate statement. Throws DbError on failure.
class ArrearsListStore
{
public:
    explicit ArrearsListStore(const QSqlDatabase &db) : m_db(db) {}

    // Fields of a row's texts, in order; the grid shows them after its line-number column.
    enum Field {
        CustomerCode,  // INSM_CUST_Code, ten digits
        CustomerName,  // CUST_Name + " " + CUST_Family
        RowText,       // INSM_Row, "پیش پرداخت" for row 0
        ScheduleDate,  // INSM_Date
        TotalPrice,    // INSM_Total_Price, thousands grouped
        Count,         // INSM_Num
        Fee,           // INSM_Fee, thousands grouped
        Year, Month, Day,
        DueDate,       // INSM_TDate
        DaysLate,      // days past the due date on the list's end day (frozen once the installment is paid)
        DelayDue,      // the delay fee still owed on that day
        Left,          // what is left of the installment, thousands grouped
        Status,
        PayDate, PayTime, TrackingCode, PayMode, Description,
        InvoiceNo,     // INSM_INVL_No
        FieldCount
    };
    // Grid columns: 0 the line number, then each field at column field + 1.
    static constexpr int columnOf(Field f) { return int(f) + 1; }

    // `rules` give the delay fees as of the filter's end day (today when it has none).
    static KeysetList keyset(const ArrearsFilter &filter, const CollectionRules &rules = {},
                             const SqlDialect &dialect = SqlDialect());
    // The keyset with the find bar's search (codes, names, dates, status and invoice number).
    static KeyedTableModel::Source listSource(const ArrearsFilter &filter, const CollectionRules &rules = {},
                                              const SqlDialect &dialect = SqlDialect());
    // The day the fees are counted to.
    static QDate asOf(const ArrearsFilter &filter);
    static QList<KeyedTableModel::Column> listColumns();
    // The grid's column widths (0: hidden).
    static QList<int> columnWidths();
    // The list as the screen opens it, the first block read. A filter with a problem lists nothing.
    KeyedTableModel *openList(const ArrearsFilter &filter, QObject *parent = nullptr) const;

    // What is left of the installments of the listed rows (without delay fees), by one aggregate
    // statement. Throws DbError when the sum does not fit in 64 bits.
    qint64 total(const ArrearsFilter &filter) const;
    // Its statement and the values it binds; `quick` sums PaymentLedger::installmentLeftQuickSql(),
    // whose sum may not be a whole number on SQLite (see there).
    static QString totalStatement(const ArrearsFilter &filter, const SqlDialect &dialect = SqlDialect(),
                                  bool quick = false);
    static QVariantList totalValues(const ArrearsFilter &filter, const SqlDialect &dialect = SqlDialect());
    // "1,500,000" and the Persian words of the total followed by " ریال"; both empty for no rows.
    static QString totalText(qint64 total);
    static QString totalWords(qint64 total);

    // Every listed row's texts in list order, handed over a block at a time (memory stays flat).
    // `stop`, when given, is asked before each block after the first: true ends the walk.
    void forEachRow(const ArrearsFilter &filter, int blockSize, const std::function<void(const QList<ListRow> &rows)> &take,
                    const std::function<bool()> &stop = {}) const;
    // How many rows the list has, by one counting statement.
    qint64 rowCount(const ArrearsFilter &filter) const;

    // What the printed list needs: title, period, total, totalWords and rows[] with Line,
    // INSM_CUST_Code, CUST_Name (name and family), Phones, INSM_TDate, INSM_Fee, DaysLate, DelayDue, Left, INSM_Row,
    // INSM_Num, INSM_Total_Price, INSM_Date, INSM_INVL_No; amounts formatted as shown.
    QVariantMap pageData(const ArrearsFilter &filter, const QString &periodCaption = QString()) const;
    static QString page() { return QStringLiteral("pgDeferredList"); }

private:
    QSqlDatabase m_db;
};
