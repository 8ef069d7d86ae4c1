/*
 * Keeps one column of a table wide enough that the visible columns reach the viewport's right
 * edge, and never narrower than a base width. A filter on viewport resizes and the header's resize
 * signal both call fill(), which works the width out again from the other visible sections.
 */
#include "FillingColumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

FillingColumn *FillingColumn::install(QTableView *grid, int column, int baseWidth)
{
    return new FillingColumn(grid, column, baseWidth);
}

FillingColumn::FillingColumn(QTableView *grid, int column, int baseWidth)
    : QObject(grid), m_grid(grid), m_column(column), m_baseWidth(baseWidth)
{
    grid->viewport()->installEventFilter(this);
    // Another column shown, hidden or resized changes what is left over.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
        // The column's own resize is ignored, so fill() resizing it does not call itself again.
        if (logical != m_column)
            fill();
    });
}

bool FillingColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fill();
    return QObject::eventFilter(watched, event);
}

void FillingColumn::fill()
{
    QHeaderView *header = m_grid->horizontalHeader();
    if (m_column >= header->count() || header->isSectionHidden(m_column))
        return;
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != m_column && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    // Example: viewport 800, others 500 and base 200 give 300; with a viewport of 600 the leftover
    // 100 is below base, so 200 is used.
    const int wanted = qMax(m_baseWidth, m_grid->viewport()->width() - others);
    if (header->sectionSize(m_column) != wanted)
        header->resizeSection(m_column, wanted);
}
