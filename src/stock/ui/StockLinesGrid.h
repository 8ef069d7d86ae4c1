#pragma once
#include "sales/ui/InvoiceEntryGrid.h"
#include "stock/StockDocument.h"

#include <functional>
#include <optional>

// The item grid of the stock document editor and of the delivery screen: row number, article
// code, serial, description, quantity (grouped, a new row starts at "0") and the article's unit.
class StockLinesGrid : public InvoiceEntryGrid
{
    Q_OBJECT
public:
    enum Column { ColRow, ColArticle, ColSerial, ColComment, ColQuantity, ColScale };
    explicit StockLinesGrid(QWidget *parent = nullptr);

    // The lines as typed; nullopt (with the Persian reason and the row) when a quantity is not a
    // whole number of 0 or more.
    std::optional<QList<StockLine>> lines(QString *message, int *badRow) const;
    // One row per line; the unit of each comes from `scaleOf`. One empty row when there is none.
    void load(const QList<StockLine> &lines, const std::function<QString(const QString &)> &scaleOf);
};
