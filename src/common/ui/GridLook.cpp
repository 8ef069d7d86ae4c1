#include "GridLook.h"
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
    const QString heading = editable ? QStringLiteral("background: #F5F6F7; color: #4B4B4B;")
                                     : QStringLiteral("background: #1F497C; color: #CCDDF2;");
    const QString selection = editable ? QStringLiteral("selection-background-color: #26A0DA; selection-color: white;")
                                       : QStringLiteral("selection-background-color: #ACACAC; selection-color: black;");
    grid->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: #DADBDC; color: %1; %2 }"
                       "QHeaderView::section { %3 border: 1px solid #DADBDC; padding: 3px; font-weight: bold; }"
                       "QHeaderView::section:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #DFE2E4, stop:0.5 #CDD3DB, stop:1 #BCC5D2); border: 1px solid #879FB7; color: #1F497C; }"
                       "QHeaderView::section:pressed { background: #9DC1E4; }")
            .arg(editable ? QStringLiteral("#4B4B4B") : QStringLiteral("palette(window-text)"), selection, heading));
    if (auto *table = qobject_cast<QTableView *>(grid)) {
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
        const bool editable = grid->editTriggers() != QAbstractItemView::NoEditTriggers;
        ApplyGridLookTo(grid, editable);
    }
}
