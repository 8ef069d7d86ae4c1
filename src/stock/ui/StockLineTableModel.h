#pragma once
#include "common/ui/DraftLinesModel.h"
#include "stock/StockDocumentDraft.h"

// The lines of a stock document draft: row number, article code, serial, description, quantity
// (grouped; a new line starts at "0") and the article's unit, shown only. Typed values go into the
// draft's line at once; a quantity that is not a whole number of 0 or more is refused.
class StockLineTableModel : public DraftLinesModel
{
    Q_OBJECT
public:
    enum Column { ColRow, ColArticle, ColSerial, ColComment, ColQuantity, ColScale };
    explicit StockLineTableModel(StockDocumentDraft &draft, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // A picked article or stock item, written by the program (not a typed entry).
    void setArticle(int row, const QString &code, const QString &scale);
    void setStockItem(int row, const QString &code, const QString &serial, const QString &comment, const QString &scale);
    // A new line as the grid offers it to type into.
    static StockDraftLine emptyLine();

protected:
    QString cellText(int row, int column) const override;
    QString take(int row, int column, const QString &typed) override;
    void insertLine(int row) override;
    void removeLine(int row) override;

private:
    StockDocumentDraft &m_draft;
};
