/*
 * Configures a QTableView as a read-only list and makes the buttons and captions the master-data
 * screens share. setup attaches the model and sets whole-row single selection and fixed row
 * heights. It hides columns whose width is not positive and widens the others to fit their bold
 * heading, then makes the first row current. selectRow and currentRow move and read the current
 * row through the selection model. button and caption create widgets with a common look, parented
 * to the given widget.
 */
#include "MasterGrid.h"
#include "common/ui/AppLook.h"
#include "common/ui/GridLook.h"
#include "common/ui/TvxButton.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

void MasterGrid::setup(QTableView *grid, QAbstractItemModel *model, const QList<int> &widths, int rowHeight,
                       int headerHeight)
{
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ApplyGridLookTo(grid, false);
    // The lists keep their stored order; a click on a heading does not re-sort them.
    grid->setSortingEnabled(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only tall rows wrap: the article list's 90-pixel rows wrap their text, while 28-pixel rows
    // stay on one line and elide on the right.
    grid->setWordWrap(rowHeight > 40);
    grid->setTextElideMode(Qt::ElideRight);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The minimum is capped at 20 so that a small row height still applies: 28 gives a minimum of
    // 20, and 15 gives 15.
    grid->verticalHeader()->setMinimumSectionSize(qMin(rowHeight, 20));
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    // Zero or a negative value leaves the header's own height.
    if (headerHeight > 0)
        grid->horizontalHeader()->setFixedHeight(headerHeight);
    // The grid's font is larger than the widths were made for: a column is at least as wide as its heading.
    QFont headingFont = grid->font();
    // Headings are measured in a bold copy of the grid font.
    headingFont.setBold(true);
    const QFontMetrics heading(headingFont);
    for (int c = 0; c < widths.size(); ++c) {
        // A width of 0 or less hides the column. Columns past the end of the list keep their
        // default width.
        if (widths.at(c) <= 0) {
            grid->setColumnHidden(c, true);
            continue;
        }
        const QString text = model->headerData(c, Qt::Horizontal).toString();
        // The 22 pixels leave room around the heading. For example, a width of 100 and a heading
        // that measures 95 give 117.
        grid->setColumnWidth(c, qMax(widths.at(c), heading.horizontalAdvance(text) + 22));
    }
    // An empty model leaves nothing selected.
    if (model->rowCount() > 0)
        selectRow(grid, 0);
}

int MasterGrid::currentRow(const QTableView *grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void MasterGrid::selectRow(QTableView *grid, int row)
{
    // A missing model or an out-of-range row, such as the -1 from currentRow, changes nothing.
    if (!grid->model() || row < 0 || row >= grid->model()->rowCount())
        return;
    int column = 0;
    // The first visible column is used. The loop stops at the last column even if it is hidden, so
    // the index always exists: with column 0 hidden and column 1 shown, the search ends at 1.
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    const QModelIndex target = grid->model()->index(row, column);
    // QTableView::selectRow picks its column from the header's layout and loses the row while the
    // grid is hidden; the selection model keeps it.
    grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(target);
}

TvxButton *MasterGrid::button(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new TvxButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    // Flat and white at rest. Red with white text under the pointer, and a 20% darker red when
    // pressed.
    b->Flat = true;
    b->Color = Qt::white;
    b->TextColor = AppLook::TextGrey;
    b->HotColor = AppLook::TitleRed;
    b->HotTextColor = Qt::white;
    b->DownColor = AppLook::TitleRed.darker(120);
    b->DownTextColor = Qt::white;
    b->LeftLabelAppearance.Visible = false;
    b->RightLabelAppearance.Visible = false;
    b->setFont(AppLook::font(13));
    b->setMinimumHeight(34);
    // At least 96 pixels wide, or wider if the caption needs it.
    b->setMinimumWidth(qMax(96, b->sizeHint().width()));
    return b;
}

QLabel *MasterGrid::caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #4B4B4B;"));
    return l;
}
