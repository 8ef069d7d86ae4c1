#pragma once
#include "common/ui/EnterMovingTable.h"

// An editable grid of the invoice editor (items, cheques). Row 0 of the data is grid row 0 here;
// the row numbers users see start at 1. Enter moves to the next editable cell and, past the last
// cell of the last row, appends a row. Cells the user commits are reported by cellCommitted;
// texts the program writes (loading, a picked article) are not.
class InvoiceEntryGrid : public EnterMovingTable
{
    Q_OBJECT
public:
    struct Column {
        QString header;
        int width = 100;
        bool editable = true;
        bool amount = false; // shown with thousands separators
    };
    // numbered: column 0 holds the row number (1, 2, ...). zeroAmounts: a new row shows "0" in its amount cells.
    InvoiceEntryGrid(const QList<Column> &columns, bool numbered, bool zeroAmounts, QWidget *parent = nullptr);

    // No rows but one empty one.
    void reset();
    // Appends an empty row (number in column 0 for a numbered grid, "0" in the amount columns) and
    // answers its index.
    int appendEmptyRow();
    // The cell's text, trimmed; an amount cell without its separators.
    QString text(int row, int column) const;
    // Writes a cell without reporting it as committed; amount cells are shown grouped.
    void setText(int row, int column, const QString &text);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Whether an editable cell of the row holds text (an amount of 0 counts as none).
    bool rowHasText(int row) const;

signals:
    void cellCommitted(int row, int column);

private:
    void moveNext() override;
    QTableWidgetItem *cell(int row, int column);

    QList<Column> m_columns;
    bool m_numbered;
    bool m_zeroAmounts;
    bool m_readOnly = false;
    bool m_writing = false;
};
