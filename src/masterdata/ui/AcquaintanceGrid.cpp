/*
 * Keeps an editable acquaintance grid whose column 0 is written only by the grid. Each itemChanged
 * runs renumber, which numbers every row holding text with its position and keeps one empty row at
 * the bottom. m_renumbering guards against the grid's own writes re-entering renumber;
 * appendEmptyRow saves and restores it so it can run inside a guarded section. moveNext steps
 * through the editable columns and grows the grid when Enter passes the last row.
 */
#include "AcquaintanceGrid.h"
#include "common/ui/GridLook.h"

#include <QHeaderView>

namespace {
const int kColumns = 6;
}

AcquaintanceGrid::AcquaintanceGrid(QWidget *parent) : EnterMovingTable(parent)
{
    setColumnCount(kColumns);
    setHorizontalHeaderLabels({QStringLiteral("ردیف"), QStringLiteral("نام"), QStringLiteral("نام خانوادگی"),
                               QStringLiteral("نسبت"), QStringLiteral("تلفن ثابت"), QStringLiteral("تلفن همراه")});
    // The number column stays narrow and the phone columns wide enough for a whole number; the
    // name columns share what is left, so the grid fits its panel without scrolling sideways.
    QHeaderView *header = horizontalHeader();
    header->setMinimumSectionSize(40);
    // Every column stretches; the loop below then fixes the number column and the two phone
    // columns.
    header->setSectionResizeMode(QHeaderView::Stretch);
    for (const auto &[column, width] : {std::pair{0, 50}, {4, 118}, {5, 118}}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        setColumnWidth(column, width);
    }
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(25);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    ApplyGridLookTo(this, true);
    // Every edit, including the grid's own setText calls, lands here; the m_renumbering flag stops
    // the grid's own writes from recursing.
    connect(this, &QTableWidget::itemChanged, this, [this] { renumber(); });
    reset();
}

QTableWidgetItem *AcquaintanceGrid::cell(int row, int column)
{
    QTableWidgetItem *it = item(row, column);
    // Items are created on demand, and only column 0's items lose the editable flag, so the row
    // number cannot be typed over.
    if (!it) {
        it = new QTableWidgetItem;
        if (column == 0)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        setItem(row, column, it);
    }
    return it;
}

void AcquaintanceGrid::appendEmptyRow()
{
    // The previous flag is restored, not cleared, so a caller that set the guard keeps it set
    // after the row is added.
    const bool was = m_renumbering;
    m_renumbering = true;
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < kColumns; ++c)
        cell(row, c);
    m_renumbering = was;
}

void AcquaintanceGrid::reset()
{
    m_renumbering = true;
    setRowCount(0);
    m_renumbering = false;
    appendEmptyRow();
}

void AcquaintanceGrid::setRows(const QList<AcquaintanceData> &rows)
{
    // Filling the cells would emit itemChanged for each one; the guard keeps renumber quiet until
    // all rows are in.
    m_renumbering = true;
    setRowCount(0);
    for (const AcquaintanceData &a : rows) {
        const int row = rowCount();
        insertRow(row);
        // Column 0 takes the row position plus one, whatever owner the data carries.
        const QString values[kColumns] = {QString::number(row + 1), a.Name, a.Family, a.Relation, a.Tel, a.Mobile};
        for (int c = 0; c < kColumns; ++c)
            cell(row, c)->setText(values[c]);
    }
    m_renumbering = false;
    appendEmptyRow();
}

bool AcquaintanceGrid::rowHasText(int row) const
{
    // Column 0 is skipped, so a row number alone does not count as text.
    for (int c = 1; c < kColumns; ++c)
        if (const QTableWidgetItem *it = item(row, c); it && !it->text().trimmed().isEmpty())
            return true;
    return false;
}

void AcquaintanceGrid::renumber()
{
    if (m_renumbering)
        return;
    m_renumbering = true;
    for (int r = 0; r < rowCount(); ++r)
        cell(r, 0)->setText(rowHasText(r) ? QString::number(r + 1) : QString());
    // The guard is cleared before appendEmptyRow, which restores it to false afterwards.
    m_renumbering = false;
    // There is always an empty row to type into.
    if (rowCount() == 0 || rowHasText(rowCount() - 1))
        appendEmptyRow();
}

QList<AcquaintanceData> AcquaintanceGrid::rowsWithText() const
{
    QList<AcquaintanceData> rows;
    for (int r = 0; r < rowCount(); ++r) {
        if (!rowHasText(r))
            continue;
        auto text = [&](int c) { const QTableWidgetItem *it = item(r, c); return it ? it->text().trimmed() : QString(); };
        // The owner is the position plus one, the same number renumber writes into column 0.
        rows << AcquaintanceData{QString::number(r + 1), text(1), text(2), text(3), text(4), text(5)};
    }
    return rows;
}

void AcquaintanceGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void AcquaintanceGrid::moveNext()
{
    int row = currentRow() < 0 ? 0 : currentRow();
    // A cursor in column 0 or none becomes column 0 and then 1, so the number column is never
    // entered; from (2, 5) the move goes to (3, 1).
    int column = currentColumn() < 1 ? 0 : currentColumn();
    ++column;
    if (column >= kColumns) {
        column = 1;
        ++row;
    }
    if (row >= rowCount()) {
        // A read-only grid stops at the last row instead of growing.
        if (m_readOnly)
            return;
        appendEmptyRow();
    }
    setCurrentCell(row, column);
}
