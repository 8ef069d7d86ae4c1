#pragma once
#include "sales/ui/InvoiceEntryGrid.h"
#include "stock/StockDocumentDraft.h"

// The item grid of the stock document editor: row number, article code, serial, description,
// quantity (grouped, a new row starts at "0") and the article's unit.
class StockLinesGrid : public InvoiceEntryGrid
{
    Q_OBJECT
public:
    enum Column { ColRow, ColArticle, ColSerial, ColComment, ColQuantity, ColScale };
    explicit StockLinesGrid(QWidget *parent = nullptr);

    // The lines as typed, quantities unchecked.
    QList<StockDraftLine> lines() const;
    // One row per line. One empty row when there is none.
    void load(const QList<StockDraftLine> &lines);
    // Writes one line into its row.
    void show(int row, const StockDraftLine &line);
};
