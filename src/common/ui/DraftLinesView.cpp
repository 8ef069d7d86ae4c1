/*
 * Shows a DraftLinesModel as an editable grid that owns the model. The constructor sizes the
 * columns from the model's column list and turns each value the model refuses into a warning box
 * shown on a later event-loop turn. moveNext() walks to the next editable cell and appends a line
 * when it runs past the last row.
 */
#include "DraftLinesView.h"
#include "DraftLinesModel.h"
#include "GridLook.h"
#include "TvxMessageBox.h"

#include <QHeaderView>
#include <QPointer>
#include <QTimer>

namespace {
const QAbstractItemView::EditTriggers kEditing = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                 QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
}

DraftLinesView::DraftLinesView(DraftLinesModel *model, QWidget *parent) : EnterMovingTable(parent), m_lines(model)
{
    model->setParent(this);
    setModel(model);
    QHeaderView *header = horizontalHeader();
    header->setMinimumSectionSize(40);
    for (int c = 0; c < model->columns().size(); ++c)
        setColumnWidth(c, model->columns()[c].width);
    header->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(25);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(kEditing);
    // Applied last, so its 28 px row height and style override the 25 px set above; as an editable
    // grid it also has sorting turned off.
    ApplyGridLookTo(this, true);
    // Told once the editor that held the value has closed, so the box is not opened inside its commit.
    connect(model, &DraftLinesModel::refused, this, [this](const QModelIndex &index, const QString &message) {
        // A persistent index follows the cell if rows move, and turns invalid if its row is
        // removed; focus is then not moved back.
        const QPersistentModelIndex cell(index);
        QTimer::singleShot(0, this, [this, cell, message] {
            TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, message, QStringLiteral("متوجه شدم!"));
            if (cell.isValid()) {
                setFocus();
                setCurrentIndex(cell);
            }
        });
    });
}

void DraftLinesView::setReadOnly(bool readOnly)
{
    m_lines->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : kEditing);
    setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool DraftLinesView::isReadOnly() const
{
    return m_lines->isReadOnly();
}

void DraftLinesView::setCurrentCell(int row, int column)
{
    setCurrentIndex(m_lines->index(row, column));
}

void DraftLinesView::editCurrentCell()
{
    if (currentIndex().isValid())
        edit(currentIndex());
}

void DraftLinesView::moveNext()
{
    const QList<DraftLinesModel::Column> &columns = m_lines->columns();
    int row = currentRow() < 0 ? 0 : currentRow();
    int column = currentColumn() < 0 ? 0 : currentColumn();
    // Next editable cell in reading order.
    do {
        ++column;
        if (column >= columns.size()) {
            column = 0;
            ++row;
        }
    } while (!columns[column].editable);
    // Past the last row a line is appended, unless the grid is read-only or appendLine() answers
    // negative; then the current cell stays.
    if (row >= m_lines->rowCount()) {
        if (isReadOnly() || m_lines->appendLine() < 0)
            return;
    }
    setCurrentCell(row, column);
}
