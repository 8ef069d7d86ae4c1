#pragma once
#include "common/ui/DraftLinesModel.h"
#include "sales/InvoiceDraft.h"

// The goods lines of an invoice draft: row number, article code, name, quantity, unit, unit price
// and the line's total (quantity x price, computed by the draft, never typed). A new line shows no
// quantity and 0 as its price and total. What the user types
// goes into the draft's line at once; a quantity or price that is no number is refused.
class InvoiceLineTableModel : public DraftLinesModel
{
    Q_OBJECT
public:
    enum Column { ColRow, ColCode, ColName, ColQuantity, ColScale, ColPrice, ColTotal };
    explicit InvoiceLineTableModel(InvoiceDraft &draft, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // A picked article: code, name, unit and today's price, written by the program (not a typed entry).
    void setArticle(int row, const QString &code, const QString &name, const QString &scale, qint64 price);

protected:
    QString cellText(int row, int column) const override;
    QString take(int row, int column, const QString &typed) override;
    void insertLine(int row) override;
    void removeLine(int row) override;

private:
    InvoiceDraft &m_draft;
};
