#pragma once
#include "lists/KeyedTableModel.h"

#include <QSqlDatabase>

// The four lists of the warehouse screen, read by keyset so that the first screenful is as quick
// with 200,000 stock rows as with 100:
// - Documents: one line per stock document (rows of one type, number and date), in the order of
//   each document's first row (its lowest STOK_ID), with the document's quantity without sign;
// - Returns: the same for the returns only;
// - Opening: the distinct (article, document, date, quantity) opening-stock rows, by article;
// - OnHand: one line per stored article that has stock rows, with the signed sum of all of them.
// Rows whose article is not stored are left out of the lists by article. Throws DbError.
class StockFrameLists
{
public:
    enum List { Documents, Returns, Opening, OnHand };

    // Fields of the rows' texts.
    enum DocumentField { DocTypeName, DocNumber, DocDate, DocQuantity, DocType, DocFieldCount };
    enum OpeningField { OpenArticleCode, OpenArticleName, OpenNumber, OpenDate, OpenQuantity, OpenScale, OpenFieldCount };
    enum OnHandField { HandArticleCode, HandArticleName, HandQuantity, HandScale, HandFieldCount };

    static KeysetList keyset(List list);
    static KeyedTableModel::Source source(List list);
    // The grid's columns with their headers, the line number first where the list has one.
    static QList<KeyedTableModel::Column> columns(List list);
    // Column widths of the grid, in the order of columns() (0: hidden).
    static QList<int> widths(List list);
    static KeyedTableModel *open(List list, const QSqlDatabase &db, QObject *parent = nullptr);

    // A signed quantity as the lists show it: whole pieces, thousands grouped.
    static QString quantityText(const QVariant &stored);
};
