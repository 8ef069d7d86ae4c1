/*
 * Styles table views with a shared font and with header and selection colours chosen by whether
 * the grid is editable. It also applies that style to every table view found under a widget.
 */
#include "GridLook.h"
#include "common/Palette.h"
#include "AppLook.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QWidget>

void ApplyGridLookTo(QAbstractItemView *grid, bool editable)
{
    grid->setFont(AppLook::font(15));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QString heading = editable ? Palette::sheet(QStringLiteral("background: @GridStripe; color: @Text;"))
                                     : Palette::sheet(QStringLiteral("background: @Navy; color: @GridSelection;"));
    const QString selection = editable ? Palette::sheet(QStringLiteral("selection-background-color: @GridFocus; selection-color: white;"))
                                       : Palette::sheet(QStringLiteral("selection-background-color: @GridLine; selection-color: black;"));
    // %1 is the text colour, %2 the selection colours and %3 the heading colours. An editable grid
    // uses the palette's Text colour in upper-case hex; a read-only grid uses the system window
    // text.
    grid->setStyleSheet(
        Palette::sheet(QStringLiteral("QTableView { gridline-color: @PanelBorder; color: %1; %2 }"
                       "QHeaderView::section { %3 border: 1px solid @PanelBorder; padding: 3px; font-weight: bold; }"
                       "QHeaderView::section:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 @HeaderTop, stop:0.5 @HeaderMiddle, stop:1 @HeaderBottom); border: 1px solid @HeaderLine; color: @Navy; }"
                       "QHeaderView::section:pressed { background: @HeaderHover; }"))
            .arg(editable ? Palette::Text.name(QColor::HexRgb).toUpper() : QStringLiteral("palette(window-text)"), selection, heading));
    if (auto *table = qobject_cast<QTableView *>(grid)) {
        // Only read-only grids can be sorted, and they select whole rows; every table gets 28 px
        // rows.
        table->setSortingEnabled(!editable);
        table->horizontalHeader()->setHighlightSections(false);
        table->verticalHeader()->setDefaultSectionSize(28);
        if (!editable)
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

void ApplyGridLook(QWidget *screen)
{
    if (!screen)
        return;
    for (QAbstractItemView *grid : screen->findChildren<QAbstractItemView *>()) {
        if (!qobject_cast<QTableView *>(grid))
            continue;
        // Whether a grid is editable is judged from its edit triggers, so set them before calling
        // this; views other than table views are skipped.
        const bool editable = grid->editTriggers() != QAbstractItemView::NoEditTriggers;
        ApplyGridLookTo(grid, editable);
    }
}
