/*
 * Builds the customer editor's three pages: the customer page, the guarantor page and the
 * documents page. Anonymous helpers make the shared pieces: `scrolledPage` builds a scrolling
 * two-column body with a bottom button area, `dataGrid` builds read-only row-select tables,
 * `acquaintanceGrid` builds acquaintance grids and `group` builds bold group boxes. Each
 * `build*Page` method stores its grids, models and buttons in members of the form and connects
 * each button's `clicked` to the form's matching click slot. The guarantor grid shows `m_draft`
 * and the customer acquaintance grid shows `m_draft.acquaintances`; the guarantor page's grid
 * shows `m_sponsorAcquaintances`, a separate list.
 */
#include "TfrmCustomers.h"
#include "AcquaintanceTableModel.h"
#include "GuarantorTableModel.h"
#include "lists/ui/MasterGrid.h"
#include "common/ui/AppLook.h"
#include "common/ui/DraftLinesView.h"
#include "common/ui/GridLook.h"
#include "common/ui/StackingColumns.h"
#include "common/ui/TvxButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

// The customer editor's three pages as laid out; what they do is in TfrmCustomers.cpp.

namespace {
// The number column stays narrow and the phone columns wide enough for a whole number; the name
// columns share what is left, so the grid fits its panel without scrolling sideways.
DraftLinesView *acquaintanceGrid(AcquaintanceTableModel *model, QWidget *parent, const char *name)
{
    // The view reads and writes the model it is given, so two grids built over two models stay
    // independent.
    auto *grid = new DraftLinesView(model, parent);
    grid->setObjectName(QLatin1String(name));
    QHeaderView *header = grid->horizontalHeader();
    // Every section already stretches, so last-section stretching would add nothing.
    header->setStretchLastSection(false);
    // The mode for all sections is set first because the per-column calls below must override it.
    // Done in the other order, the three columns would be reset to Stretch.
    header->setSectionResizeMode(QHeaderView::Stretch);
    // Fixed keeps these three sections at their current size instead of a share of the width, and
    // stops the user from dragging them. Their widths are not set here.
    for (int column : {int(AcquaintanceTableModel::ColRow), int(AcquaintanceTableModel::ColTel), int(AcquaintanceTableModel::ColMobile)})
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    return grid;
}

// Builds a read-only table whose column count comes from `headers`. `widths` is matched by
// position, and a 0 hides the column instead of sizing it. For example, {70, 150, 320, 0, 0} shows
// three columns and keeps the last two as hidden data. Columns beyond the end of `widths` keep
// Qt's default width.
QTableWidget *dataGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnCount(headers.size());
    grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c) {
        // A hidden column still holds its cells, so code can read values the user never sees.
        if (widths[c] == 0)
            grid->setColumnHidden(c, true);
        else
            grid->setColumnWidth(c, widths[c]);
    }
    grid->verticalHeader()->setVisible(false);
    // Each row is 25 pixels high, the same as in the guarantor grid.
    grid->verticalHeader()->setDefaultSectionSize(25);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The user cannot edit cells, so every change to the table's contents has to be made in code.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    ApplyGridLookTo(grid, false);
    return grid;
}

// The bold 13-point font also passes to every child widget that sets no font of its own, which is
// why the documents page resets its children.
QGroupBox *group(QWidget *parent, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setFont(AppLook::font(13, true));
    return box;
}

// A page whose content scrolls: `columns` lays its parts out side by side inside the scroll area
// (one under the other on a narrow screen), `outer` is the page's own layout, for the buttons
// under the scroll area.
QWidget *scrolledPage(const char *name, QVBoxLayout *&outer, QBoxLayout *&columns, QWidget *&inner)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    // The inner widget follows the scroll area's width, which is what lets StackingColumns compare
    // that width with its 1200-pixel limit and decide whether to stack.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Side by side the person's form and its lists need about 1200 pixels to keep every field usable.
    auto *flow = new StackingColumns(1200, scroll);
    inner = flow;
    // The scroll area takes ownership of `inner`.
    scroll->setWidget(inner);
    // A stretch of 1 gives the scroll area all spare height, so button rows added to `outer` later
    // stay at their natural height below it.
    outer->addWidget(scroll, 1);
    // The columns layout belongs to the flow widget. Parts added to it are arranged or stacked by
    // that widget, not by the page.
    columns = flow->columns();
    return page;
}
} // namespace

QWidget *TfrmCustomers::buildCustomerPage()
{
    QVBoxLayout *outer;
    QBoxLayout *columns;
    QWidget *inner;
    // In `columns`, the customer form is added first and the tab widget second, each with a
    // stretch of 1, so the two share the width equally.
    QWidget *page = scrolledPage("tabCustomers", outer, columns, inner);

    // Right: the customer's own data.
    columns->addWidget(customer.build(inner, this, false), 1);

    // Left: guarantors, documents and acquaintances, one list at a time.
    auto *lists = new QTabWidget(inner);
    lists->setObjectName(QStringLiteral("pgcCustomerLists"));
    lists->setFont(AppLook::font(13, true));
    columns->addWidget(lists, 1);

    // The tab pages are created without a parent; `addTab` reparents each one into the tab widget.
    auto *sponsorsBox = new QWidget;
    lists->addTab(sponsorsBox, QStringLiteral("لیست ضامن ها"));
    auto *sl = new QVBoxLayout(sponsorsBox);
    btnSponsors_Add = MasterGrid::button(sponsorsBox, "btnSponsors_Add", QStringLiteral("افزودن ضامن Ϛ"));
    btnSponsors_Edit = MasterGrid::button(sponsorsBox, "btnSponsors_Edit", QStringLiteral("ویرایش ضامن Ϲ"));
    btnSponsors_View = MasterGrid::button(sponsorsBox, "btnSponsors_View", QStringLiteral("مشاهده ضامن ϼ"));
    btnSponsors_Delete = MasterGrid::button(sponsorsBox, "btnSponsors_Delete", QStringLiteral("حذف ضامن ϱ"));
    // The button row is added before the grid, so the buttons sit above the list.
    sl->addLayout(MasterGrid::buttonRow({btnSponsors_Add, btnSponsors_Edit, btnSponsors_View, btnSponsors_Delete}));
    // The guarantor model is built over the form's `m_draft` and parented to the form, so the grid
    // shows the draft's guarantors directly.
    m_guarantors = new GuarantorTableModel(m_draft, this);
    sgSponsors = new QTableView(sponsorsBox);
    sgSponsors->setObjectName(QStringLiteral("sgSponsors"));
    sgSponsors->setModel(m_guarantors);
    // Which columns are hidden, and how wide the others are, comes from the model's static tables,
    // so the view and the model must agree on the column numbering.
    for (int c = 0; c < m_guarantors->columnCount(); ++c) {
        if (GuarantorTableModel::isHiddenColumn(c))
            sgSponsors->setColumnHidden(c, true);
        else
            sgSponsors->setColumnWidth(c, GuarantorTableModel::columnWidth(c));
    }
    sgSponsors->verticalHeader()->setVisible(false);
    sgSponsors->verticalHeader()->setDefaultSectionSize(25);
    sgSponsors->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSponsors->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSponsors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ApplyGridLookTo(sgSponsors, false);
    // Shown in the order they were put in: a row is the guarantor's place in the draft.
    sgSponsors->setSortingEnabled(false);
    // With last-section stretching off, every column keeps the width the model gave it. If those
    // widths exceed the panel, the grid scrolls sideways instead of squeezing.
    sgSponsors->horizontalHeader()->setFixedHeight(40);
    sgSponsors->horizontalHeader()->setStretchLastSection(false);
    sgSponsors->setMinimumHeight(130);
    sl->addWidget(sgSponsors);

    auto *filesBox = new QWidget;
    lists->addTab(filesBox, QStringLiteral("الصاق مدارک مشتری و ضامن ها"));
    auto *fl = new QVBoxLayout(filesBox);
    btnFiles_Add = MasterGrid::button(filesBox, "btnFiles_Add", QStringLiteral("افزودن مدرک Ϛ"));
    btnFiles_Delete = MasterGrid::button(filesBox, "btnFiles_Delete", QStringLiteral("حذف مدرک ϱ"));
    btnFiles_View = MasterGrid::button(filesBox, "btnFiles_View", QStringLiteral("مشاهده مدرک ϼ"));
    fl->addLayout(MasterGrid::buttonRow({btnFiles_Add, btnFiles_Delete, btnFiles_View}));
    const QStringList fileHeaders = {QStringLiteral("ردیف"), QStringLiteral("نوع مدرک"), QStringLiteral("نام فایل"),
                                     QStringLiteral("محل ذخیره"), QStringLiteral("کدملی مشتری فایل")};
    // Same headers and widths as `sgFiles1` on the documents page: row, type and file name are
    // shown, and the last two columns are kept hidden.
    sgFiles = dataGrid(filesBox, "sgFiles", fileHeaders, {70, 150, 320, 0, 0});
    sgFiles->setMinimumHeight(110);
    fl->addWidget(sgFiles);

    auto *reagentBox = new QWidget;
    lists->addTab(reagentBox, QStringLiteral("مشخصات آشنایان"));
    auto *rl = new QVBoxLayout(reagentBox);
    // The acquaintance model works over `m_draft.acquaintances`, the same draft the guarantor
    // model reads.
    m_acquaintances = new AcquaintanceTableModel(m_draft.acquaintances);
    sgCustomerReagent = acquaintanceGrid(m_acquaintances, reagentBox, "sgCustomerReagent");
    sgCustomerReagent->setMinimumHeight(110);
    rl->addWidget(sgCustomerReagent);

    // Save and Close are parented to the page and added to `outer`, not to the scroll area, so
    // they stay visible while the content scrolls.
    btnCustomer_Save = MasterGrid::button(page, "btnCustomer_Save", QStringLiteral("ذخیره مشخصات"), QStringLiteral("✔"));
    btnCustomer_Close = MasterGrid::button(page, "btnCustomer_Close", QStringLiteral("بازگشت"));
    outer->addLayout(MasterGrid::buttonRow({btnCustomer_Save, btnCustomer_Close}));

    // Nothing is connected for the acquaintance grid here; its edits go through its model.
    connect(btnCustomer_Save, &TvxButton::clicked, this, &TfrmCustomers::btnCustomer_SaveClick);
    connect(btnCustomer_Close, &TvxButton::clicked, this, &TfrmCustomers::btnCustomer_CloseClick);
    connect(btnSponsors_Add, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_AddClick);
    connect(btnSponsors_Edit, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_EditClick);
    connect(btnSponsors_View, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_ViewClick);
    connect(btnSponsors_Delete, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_DeleteClick);
    connect(btnFiles_Add, &TvxButton::clicked, this, &TfrmCustomers::btnFiles_AddClick);
    connect(btnFiles_Delete, &TvxButton::clicked, this, &TfrmCustomers::btnFiles_DeleteClick);
    connect(btnFiles_View, &TvxButton::clicked, this, &TfrmCustomers::btnFiles_ViewClick);
    return page;
}

QWidget *TfrmCustomers::buildSponsorPage()
{
    QVBoxLayout *outer;
    QBoxLayout *columns;
    QWidget *inner;
    QWidget *page = scrolledPage("tabSponsors", outer, columns, inner);
    // Same two-column frame as the customer page, but the form is built with `true` where the
    // customer page passes `false`.
    columns->addWidget(sponsor.build(inner, this, true), 1);

    QGroupBox *reagentBox = group(inner, QStringLiteral("مشخصات آشنایان"));
    auto *rl = new QVBoxLayout(reagentBox);
    // This model works over `m_sponsorAcquaintances`, a list of the form's own, not over
    // `m_draft`, so the guarantor's acquaintances are kept apart from the customer's.
    m_sponsorAcquaintanceLines = new AcquaintanceTableModel(m_sponsorAcquaintances);
    sgSponsorReagent = acquaintanceGrid(m_sponsorAcquaintanceLines, reagentBox, "sgSponsorReagent");
    rl->addWidget(sgSponsorReagent);
    columns->addWidget(reagentBox, 1);

    // These Save and Close buttons are separate members from the customer page's and are wired to
    // the guarantor slots.
    btnSponsors_Save = MasterGrid::button(page, "btnSponsors_Save", QStringLiteral("ذخیره ضامن"), QStringLiteral("✔"));
    btnSponsors_Close = MasterGrid::button(page, "btnSponsors_Close", QStringLiteral("بازگشت"));
    outer->addLayout(MasterGrid::buttonRow({btnSponsors_Save, btnSponsors_Close}));

    connect(btnSponsors_Save, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_SaveClick);
    connect(btnSponsors_Close, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_CloseClick);
    return page;
}

QWidget *TfrmCustomers::buildFilesPage()
{
    // Unlike the other two pages, this one does not scroll: a picker at the top, the list filling
    // the rest, and buttons at the bottom.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabFiles"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);

    QGroupBox *pick = group(page, QString());
    auto *grid = new QGridLayout(pick);
    cbbFILE_Type = new QComboBox(pick);
    cbbFILE_Type->setObjectName(QStringLiteral("cbbFILE_Type"));
    cbbFILE_Type->addItems(documentKinds());
    // The form's own event filter sees this combo's events, and those of the two line edits below.
    cbbFILE_Type->installEventFilter(this);
    edtFILE_Name = new QLineEdit(pick);
    edtFILE_Name->setObjectName(QStringLiteral("edtFILE_Name"));
    // The file name and path cannot be typed in.
    edtFILE_Name->setReadOnly(true);
    edtFILE_Name->installEventFilter(this);
    edtFILE_Path = new QLineEdit(pick);
    edtFILE_Path->setObjectName(QStringLiteral("edtFILE_Path"));
    edtFILE_Path->setReadOnly(true);
    // The path is laid out left to right whatever the form's direction.
    edtFILE_Path->setLayoutDirection(Qt::LeftToRight);
    edtFILE_Path->installEventFilter(this);
    btnFILE_Path = MasterGrid::button(pick, "btnFILE_Path", QStringLiteral("انتخاب فایل Ά"));
    btnFiles_Add1 = MasterGrid::button(pick, "btnFiles_Add1", QStringLiteral("افزودن مدرک Է"));
    // Labels go in column 0 and fields in column 1; the file-pick button sits beside the path in
    // column 2, and the add button sits under it in row 3.
    grid->addWidget(new QLabel(QStringLiteral("نوع مدرک :"), pick), 0, 0);
    grid->addWidget(cbbFILE_Type, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("نام فایل :"), pick), 1, 0);
    grid->addWidget(edtFILE_Name, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("مسیر فایل :"), pick), 2, 0);
    grid->addWidget(edtFILE_Path, 2, 1);
    grid->addWidget(btnFILE_Path, 2, 2);
    grid->addWidget(btnFiles_Add1, 3, 2);
    // Only the field column widens with the box; labels and buttons keep their natural width.
    grid->setColumnStretch(1, 1);
    // This resets every child to the regular 13-point font, undoing the bold font inherited from
    // the group box. It only reaches widgets that already exist, so children added later would
    // still inherit bold.
    for (QWidget *w : pick->findChildren<QWidget *>())
        w->setFont(AppLook::font(13));
    outer->addWidget(pick);

    QGroupBox *listBox = group(page, QStringLiteral("مدارک الصاق شده"));
    auto *ll = new QVBoxLayout(listBox);
    sgFiles1 = dataGrid(listBox, "sgFiles1",
                        {QStringLiteral("ردیف"), QStringLiteral("نوع مدرک"), QStringLiteral("نام فایل"),
                         QStringLiteral("محل ذخیره"), QStringLiteral("کدملی مشتری فایل")},
                        {70, 150, 320, 0, 0});
    ll->addWidget(sgFiles1);
    // The list box takes all spare height, leaving the picker and the button row at their natural
    // size.
    outer->addWidget(listBox, 1);

    btnFiles_Save = MasterGrid::button(page, "btnFiles_Save", QStringLiteral("ذخیره فایل"), QStringLiteral("✔"));
    btnFiles_Close = MasterGrid::button(page, "btnFiles_Close", QStringLiteral("بازگشت"));
    outer->addLayout(MasterGrid::buttonRow({btnFiles_Save, btnFiles_Close}));

    connect(btnFILE_Path, &TvxButton::clicked, this, &TfrmCustomers::btnFILE_PathClick);
    connect(btnFiles_Add1, &TvxButton::clicked, this, &TfrmCustomers::btnFiles_Add1Click);
    connect(btnFiles_Save, &TvxButton::clicked, this, &TfrmCustomers::btnFiles_SaveClick);
    connect(btnFiles_Close, &TvxButton::clicked, this, &TfrmCustomers::btnFiles_CloseClick);
    return page;
}
