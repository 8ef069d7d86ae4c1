#pragma once
#include "masterdata/CustomerRecord.h"

#include "common/ui/EnterMovingTable.h"

// The editable grid of acquaintances ("ردیف", "نام", "نام خانوادگی", "نسبت", "تلفن ثابت", "تلفن همراه").
// Enter moves to the next cell and, past the last row, adds a row. The row number in column 0 is
// kept by the grid itself: every row that holds any text is numbered with its position, so a
// typed row is never left without the number it is stored under.
class AcquaintanceGrid : public EnterMovingTable
{
    Q_OBJECT
public:
    explicit AcquaintanceGrid(QWidget *parent = nullptr);

    // Header and one empty row.
    void reset();
    // Fills the grid (column 0 numbered 1..n whatever the owners say) and adds one empty row.
    void setRows(const QList<AcquaintanceData> &rows);
    // Rows that hold any text; owner = the row number of column 0.
    QList<AcquaintanceData> rowsWithText() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

private:
    void moveNext() override;
    void renumber();
    bool rowHasText(int row) const;
    QTableWidgetItem *cell(int row, int column);
    void appendEmptyRow();
    bool m_readOnly = false;
    bool m_renumbering = false;
};
