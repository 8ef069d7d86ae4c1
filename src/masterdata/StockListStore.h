#pragma once
#include "lists/KeyedTableModel.h"

#include <QSqlDatabase>
#include <optional>

// Read-only stock lists of the record picker, read by keyset so that the first screenful is as
// quick with 200,000 stock rows as with 100. Throws DbError on failure.
class StockListStore
{
public:
    explicit StockListStore(const QSqlDatabase &db) : m_db(db) {}

    // Columns (and fields of the rows' texts) of the stock-on-hand list.
    enum OnHandColumn { OnHandArticleCode, OnHandArticleName, OnHandSerial, OnHandComment, OnHandQuantity, OnHandScale };
    // One row per (article, serial) whose quantities sum above zero, by article code and serial;
    // groups whose article is not stored are left out. The comment is that of the group's first
    // stored row (lowest STOK_ID).
    static KeysetList onHandKeyset();
    KeyedTableModel *onHandModel(const QStringList &headers, QObject *parent) const;
    // Where the article's last row of that list stands; none when the article has no stock.
    std::optional<ListPosition> onHandLastOf(const QString &articleCode) const;
    // Its row number, counted through the index; -1 when the article has no stock.
    int onHandLastRowOf(const QString &articleCode) const;

    // Columns (and fields) of a customer's deliveries.
    enum DeliveryColumn { DelDocNo, DelDate, DelArticleCode, DelArticleName, DelSerial, DelComment, DelQuantity, DelScale };
    // The goods delivered to the customer, by document number and article; quantities shown positive.
    static KeysetList deliveriesKeyset(const QString &customerCode);
    KeyedTableModel *deliveriesModel(const QString &customerCode, const QStringList &headers, QObject *parent) const;

private:
    QSqlDatabase m_db;
};
