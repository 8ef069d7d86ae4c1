/*
 * Static helpers shared by the master-data screens: they configure read-only list grids and build
 * buttons, fields and labels in the common look. Other helpers wrap KeyedTableModel operations
 * (selecting by code, reloading, searching, deleting), and those that touch the database catch
 * DbError and show it over a widget instead of letting it propagate. Every selection these helpers
 * make goes through selectRow, which ignores rows outside the model. The find bar wiring forwards
 * each search callback to the model and relays the model's signals back to the bar.
 */
#include "MasterGrid.h"
#include "common/Palette.h"
#include "common/MoneyBounds.h"
#include "shell/ui/RoleCheck.h"
#include "common/ui/AppLook.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/GridLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/CustomerListStore.h"
#include "lists/KeyedTableModel.h"
#include "shell/ui/TfrmMainForm.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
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
    // Text wraps only in rows taller than 40 pixels, where a second line has room.
    grid->setWordWrap(rowHeight > 40);
    grid->setTextElideMode(Qt::ElideRight);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The minimum section size is capped at 20 so that a small rowHeight is not overridden by the
    // header's minimum.
    grid->verticalHeader()->setMinimumSectionSize(qMin(rowHeight, 20));
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    if (headerHeight > 0)
        grid->horizontalHeader()->setFixedHeight(headerHeight);
    // The grid's font is larger than the widths were made for: a column is at least as wide as its heading.
    QFont headingFont = grid->font();
    headingFont.setBold(true);
    const QFontMetrics heading(headingFont);
    for (int c = 0; c < widths.size(); ++c) {
        // A width of zero or less hides the column and leaves its width untouched.
        if (widths.at(c) <= 0) {
            grid->setColumnHidden(c, true);
            continue;
        }
        const QString text = model->headerData(c, Qt::Horizontal).toString();
        // The 22 pixels pad the bold heading, e.g. a stored width of 60 with a heading 70 pixels
        // wide gives 92.
        grid->setColumnWidth(c, qMax(widths.at(c), heading.horizontalAdvance(text) + 22));
    }
    // An empty model leaves the grid with no current row.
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
    if (!grid->model() || row < 0 || row >= grid->model()->rowCount())
        return;
    int column = 0;
    // Picks the first visible column; if every earlier column is hidden the loop stops at the last
    // one, so the index is always inside the model.
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    const QModelIndex target = grid->model()->index(row, column);
    // QTableView::selectRow picks its column from the header's layout and loses the row while the
    // grid is hidden; the selection model keeps it.
    grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Scrolls so that the selected row is in view.
    grid->scrollTo(target);
}

TvxButton *MasterGrid::button(QWidget *parent, const char *objectName, const QString &caption, const QString &glyph)
{
    auto *b = new TvxButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    // Flat white at rest, red with white text on hover, a darker red while pressed.
    b->Flat = true;
    b->Color = Qt::white;
    b->TextColor = AppLook::TextGrey;
    b->HotColor = AppLook::TitleRed;
    b->HotTextColor = Qt::white;
    b->DownColor = AppLook::TitleRed.darker(120);
    b->DownTextColor = Qt::white;
    b->LeftLabelAppearance.Visible = false;
    // Without a glyph the right label is hidden; otherwise it shows the glyph in red.
    if (glyph.isEmpty())
        b->RightLabelAppearance.Visible = false;
    else
        b->RightLabelAppearance = {glyph, AppLook::TitleRed, Qt::white, AppLook::TitleRed, true, -1};
    b->setFont(AppLook::font(13));
    b->setMinimumHeight(34);
    // At least 96 pixels wide, so short captions still give buttons of one size.
    b->setMinimumWidth(qMax(96, b->sizeHint().width()));
    return b;
}

QLabel *MasterGrid::caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
    return l;
}

QLineEdit *MasterGrid::field(QWidget *parent, const char *objectName, int minWidth)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setFixedHeight(28);
    e->setMinimumWidth(minWidth);
    // AlignAbsolute keeps the text on the right even when the layout runs right to left.
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return e;
}

QLineEdit *MasterGrid::readOnlyField(QWidget *parent, const char *objectName, int minWidth)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setFixedHeight(28);
    e->setMinimumWidth(minWidth);
    e->setReadOnly(true);
    AppLook::setReadOnlyLook(e, true);
    return e;
}

QLabel *MasterGrid::panelTitle(QWidget *parent, const QString &text)
{
    auto *title = new QLabel(text, parent);
    title->setFont(AppLook::font(15, true));
    title->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent; border-bottom: 1px solid @PanelBorder; padding-bottom: 4px;")));
    return title;
}

void MasterGrid::selectRowWithCode(QTableView *grid, KeyedTableModel *model, qint64 code)
{
    try {
        // A negative row means no row has that code, and the selection stays as it was.
        const int row = model->rowOfSortValue(code);
        if (row >= 0)
            selectRow(grid, row);
    } catch (const DbError &e) {
        ShowDbError(grid, e);
    }
}

void MasterGrid::reloadKeepingCurrent(QWidget *owner, QTableView *grid, KeyedTableModel *model)
{
    // The key is read before reload() because the rows change afterwards; the record is then found
    // again by this key.
    const qint64 current = model->keyAt(currentRow(grid));
    int row = -1;
    try {
        model->reload();
        if (current >= 0)
            row = model->rowOfKey(current);
    } catch (const DbError &e) {
        ShowDbError(owner, e);
    }
    // When the read failed or the record is gone, row 0 is chosen; selectRow ignores it if the
    // list is now empty.
    selectRow(grid, row >= 0 ? row : 0);
}

void MasterGrid::attachFindBar(GridFindBar *bar, KeyedTableModel *model)
{
    GridFindBar::Searcher searcher;
    // Each callback only forwards to the model; step and placeOf convert the model's SearchStep
    // into the bar's Found.
    searcher.start = [model](const QString &text, bool matchCase, int fromRow) {
        model->startSearch(text, matchCase, fromRow);
    };
    searcher.cancel = [model] { model->cancelSearch(); };
    searcher.step = [model](int fromRow, bool forward, bool includeCurrent) {
        const KeyedTableModel::SearchStep s = model->step(fromRow, forward, includeCurrent);
        return GridFindBar::Found{s.row, s.ordinal, s.count};
    };
    searcher.rowMatches = [model](int row, const QString &text, bool matchCase) {
        return model->rowMatches(row, text, matchCase);
    };
    searcher.placeOf = [model](int row) {
        const KeyedTableModel::SearchStep s = model->placeOf(row);
        return GridFindBar::Found{s.row, s.ordinal, s.count};
    };
    bar->setSearcher(searcher);
    // The first hit may come ahead of the count; the bar tells the two apart.
    auto answer = [bar, model] {
        const KeyedTableModel::SearchStep s = model->firstStep();
        bar->searchFinished({s.row, s.ordinal, s.count});
    };
    QObject::connect(model, &KeyedTableModel::firstHitFound, bar, answer);
    QObject::connect(model, &KeyedTableModel::searchFinished, bar, answer);
    QObject::connect(model, &KeyedTableModel::stepFound, bar,
                     [bar](int row, int ordinal, int count) { bar->stepFound({row, ordinal, count}); });
}

bool MasterGrid::mayOpenAddPanel(QWidget *owner, bool panelShown, bool editing, const QString &editingText,
                                 const QString &addingText)
{
    // While the panel is open the call refuses, warning with the editing or the adding text; the
    // role check runs only when it is closed.
    if (panelShown) {
        TvxMessageBox::warn(owner, editing ? editingText : addingText);
        return false;
    }
    return RoleCheck::mayAdd(owner);
}

bool MasterGrid::tellRefusedSave(QWidget *owner, SaveOutcome outcome, const QString &invalidCodeText,
                                 const QString &duplicateCodeText)
{
    // Only Saved answers false; every refusal shows its message and answers true.
    switch (outcome) {
    case SaveOutcome::Saved: return false;
    case SaveOutcome::InvalidCode: TvxMessageBox::warn(owner, invalidCodeText); return true;
    case SaveOutcome::DuplicateCode:
        TvxMessageBox::tell(owner, QStringLiteral("هشدار"), maWarning, duplicateCodeText, QStringLiteral("فهمیدم"));
        return true;
    case SaveOutcome::TextTooLong:
        // The limits in the message come from MoneyBounds, so it matches the lengths the store
        // enforces.
        TvxMessageBox::warn(owner, QStringLiteral("نام و واحد حداکثر %1 نویسه و شرح حداکثر %2 نویسه می تواند باشد. لطفاً آن را کوتاه نمایید.")
                                       .arg(MoneyBounds::kMaxNameLength)
                                       .arg(MoneyBounds::kMaxTextLength));
        return true;
    }
    // An outcome value outside the listed cases is treated as refused.
    return true;
}

void MasterGrid::deleteCurrentRow(QWidget *owner, QTableView *grid, KeyedTableModel *model, int codeColumn,
                                  const DeleteSteps &steps)
{
    if (!RoleCheck::mayDelete(owner))
        return;
    const int row = currentRow(grid);
    const QString code = model->text(row, codeColumn).trimmed();
    // A blank code in the current row (or no usable row) ends the delete without any message.
    if (code.isEmpty())
        return;
    try {
        // inUse and remove may throw DbError; a failure is shown and the row stays in the grid.
        if (steps.inUse(code)) {
            TvxMessageBox::tell(owner, QStringLiteral("هشدار"), maWarning, steps.inUseText, QStringLiteral("خروج"));
            return;
        }
        if (!TvxMessageBox::ask(owner, QStringLiteral("هشدار"), maWarning, steps.confirmText, QStringLiteral("حذف کن!"),
                                QStringLiteral("خروج")))
            return;
        steps.remove(code);
    } catch (const DbError &e) {
        ShowDbError(owner, e);
        return;
    }
    // The row leaves the model only after remove succeeded; the selection stays at the same index
    // or moves up to the new last row, e.g. deleting row 4 of 5 selects row 3.
    model->removeRowAt(row);
    selectRow(grid, qMin(row, model->rowCount() - 1));
}

bool MasterGrid::settingsReadyForPrinting(QWidget *owner)
{
    bool hasSettings = false;
    try {
        // A failed read of the settings is shown and printing is refused.
        hasSettings = CustomerListStore(TDM::instance().db()).hasSettings();
    } catch (const DbError &e) {
        ShowDbError(owner, e);
        return false;
    }
    if (!hasSettings) {
        // The settings screen opens only when the user accepts and a main form is found; the
        // answer is false either way.
        if (TvxMessageBox::ask(owner, QStringLiteral("هشدار"), maWarning,
                               QStringLiteral("اطلاعات مربوط به تنظیمات نرم افزار تکمیل نشده است. لطفاً آن را تکمیل نمایید."),
                               QStringLiteral("متوجه شدم"), QString()))
            if (TfrmMainForm *main = TfrmMainForm::of(owner))
                main->ShowFrame(QStringLiteral("frmSetting"));
        return false;
    }
    return true;
}

QHBoxLayout *MasterGrid::buttonRow(const QList<TvxButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (TvxButton *b : buttons)
        row->addWidget(b);
    // The stretch keeps the buttons together at the leading edge.
    row->addStretch(1);
    return row;
}
