/*
 * Builds a QTableWidget grid from column descriptions and uses one flag, m_writing, to tell
 * program writes from user edits. Every write through setText or cell creation runs with the flag
 * set, so the itemChanged handler only reformats and reports cells the user committed. Amount
 * cells hold grouped text on screen, and text gives them back as plain digits. moveNext walks the
 * editable cells in reading order and grows the grid at its end unless it is read-only.
 */
#include "InvoiceEntryGrid.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/GridLook.h"

#include <QHeaderView>

namespace {
// These are the edit triggers of a writable grid; setReadOnly swaps them for NoEditTriggers and
// back again.
const QAbstractItemView::EditTriggers kEditing = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                 QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
}

InvoiceEntryGrid::InvoiceEntryGrid(const QList<Column> &columns, bool numbered, bool zeroAmounts, QWidget *parent)
    : EnterMovingTable(parent), m_columns(columns), m_numbered(numbered), m_zeroAmounts(zeroAmounts)
{
    setColumnCount(columns.size());
    QStringList headers;
    for (const Column &c : columns)
        headers << c.header;
    setHorizontalHeaderLabels(headers);
    QHeaderView *header = horizontalHeader();
    header->setMinimumSectionSize(40);
    for (int c = 0; c < columns.size(); ++c)
        setColumnWidth(c, columns[c].width);
    header->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(25);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(kEditing);
    ApplyGridLookTo(this, true);
    // Writing the grouped text fires itemChanged again; the m_writing guard around that write
    // stops the second call from reformatting or reporting the cell a second time.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (m_writing)
            return;
        const int row = it->row(), column = it->column();
        if (m_columns[column].amount) {
            // Typed amounts are shown grouped like the stored ones.
            const QString grouped = AmountFieldFormat::grouped(AmountFieldFormat::plain(it->text()));
            if (grouped != it->text()) {
                m_writing = true;
                it->setText(grouped);
                m_writing = false;
            }
        }
        emit cellCommitted(row, column);
    });
    reset();
}

QTableWidgetItem *InvoiceEntryGrid::cell(int row, int column)
{
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        // The previous flag is kept and restored, not cleared, so a call made from inside setText
        // stays guarded for that write.
        const bool was = m_writing;
        m_writing = true;
        it = new QTableWidgetItem;
        if (!m_columns[column].editable)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        if (m_columns[column].amount)
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        setItem(row, column, it);
        m_writing = was;
    }
    return it;
}

int InvoiceEntryGrid::appendEmptyRow()
{
    const int row = rowCount();
    insertRow(row);
    // Every cell is created first, so its editable flag and alignment are in place before any text
    // goes in. Example: the fourth row has index 3 and shows 4 in a numbered grid.
    for (int c = 0; c < m_columns.size(); ++c)
        cell(row, c);
    if (m_numbered)
        setText(row, 0, QString::number(row + 1));
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].amount && m_zeroAmounts)
            setText(row, c, QStringLiteral("0"));
    return row;
}

void InvoiceEntryGrid::reset()
{
    setRowCount(0);
    appendEmptyRow();
}

QString InvoiceEntryGrid::text(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    if (!it)
        return {};
    const QString t = it->text().trimmed();
    return m_columns[column].amount ? AmountFieldFormat::plain(t) : t;
}

void InvoiceEntryGrid::setText(int row, int column, const QString &text)
{
    const bool was = m_writing;
    m_writing = true;
    cell(row, column)->setText(m_columns[column].amount ? AmountFieldFormat::grouped(text) : text);
    m_writing = was;
}

bool InvoiceEntryGrid::rowHasText(int row) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].editable)
            continue;
        const QString t = text(row, c);
        // A new row in a zeroAmounts grid holds only 0 amounts and the non-editable row number, so
        // it counts as empty.
        if (!t.isEmpty() && !(m_columns[c].amount && t == QLatin1String("0")))
            return true;
    }
    return false;
}

void InvoiceEntryGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : kEditing);
    setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void InvoiceEntryGrid::moveNext()
{
    // With no current cell the walk starts at (0, 0), so the first cell it tries is column 1 of
    // row 0.
    int row = currentRow() < 0 ? 0 : currentRow();
    int column = currentColumn() < 0 ? 0 : currentColumn();
    // Next editable cell in reading order.
    do {
        ++column;
        if (column >= m_columns.size()) {
            column = 0;
            ++row;
        }
    } while (!m_columns[column].editable);
    // Example with a non-editable first and last column: from the last editable cell of the last
    // row, the loop passes the last column, wraps to column 0 of the next row, skips it and stops
    // at column 1, and that row is then appended. A read-only grid stays where it is.
    if (row >= rowCount()) {
        if (m_readOnly)
            return;
        appendEmptyRow();
    }
    setCurrentCell(row, column);
}
