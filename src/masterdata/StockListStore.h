#pragma once
#include "SqlListModel.h"

#include <QSqlDatabase>

// Read-only stock lists of the record picker. Throws DbError on failure.
class StockListStore
{
public:
    explicit StockListStore(const QSqlDatabase &db) : m_db(db) {}

    // Columns of the stock-on-hand list.
    enum OnHandColumn { OnHandArticleCode, OnHandArticleName, OnHandSerial, OnHandComment, OnHandQuantity, OnHandScale };
    // One row per (serial, article) whose quantities sum above zero, by article code and serial.
    // The comment is that of the group's first stored row.
    SqlListModel *onHandModel(const QStringList &headers, QObject *parent) const;
    // Row of that list which is the last one of the article; -1 when the article has no stock.
    int onHandLastRowOf(const QString &articleCode) const;

    // Columns of a customer's deliveries.
    enum DeliveryColumn { DelDocNo, DelDate, DelArticleCode, DelArticleName, DelSerial, DelComment, DelQuantity, DelScale };
    // The goods delivered to the customer, by document number and article; quantities shown positive.
    SqlListModel *deliveriesModel(const QString &customerCode, const QStringList &headers, QObject *parent) const;

private:
    QSqlDatabase m_db;
};
