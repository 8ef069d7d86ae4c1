#pragma once
#include "EnterMovingTable.h"

class DraftLinesModel;

// The editable grid over a DraftLinesModel: the columns' captions and widths, rows 25 px high
// (before the common look), one cell selected at a time. Enter moves to the next editable cell in
// reading order and, past the last cell of the last row, appends a line. A value the model
// refuses is told in a message box once the cell's editor has closed, and the cell is current again.
class DraftLinesView : public EnterMovingTable
{
    Q_OBJECT
public:
    // The view owns the model from here on.
    explicit DraftLinesView(DraftLinesModel *model, QWidget *parent = nullptr);

    DraftLinesModel *lines() const { return m_lines; }
    // Selects whole rows and takes no typing.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int row, int column);
    // Starts typing in the current cell (after a pick, the next value is typed at once).
    void editCurrentCell();

protected:
    void moveNext() override;

private:
    DraftLinesModel *m_lines;
};
