/*
 * Builds the warehouse screen as four tabs. Each tab holds a grid over a KeyedTableModel kept in
 * m_models, indexed by StockFrameLists::List, plus a find bar that its search button toggles. Only
 * the documents list is read at construction. Every tab reads its list again when it becomes
 * current, and the documents list also reloads when an editor emits HandOver::stocksChanged.
 * Actions read key columns of the current row through currentText. They then open the stock editor
 * or the delivery screen through TfrmMainForm, delete through StockDocumentStore, or preview
 * reports through ReportPrinting.
 */
#include "TfrmStocks.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "lists/KeyedTableModel.h"
#include "lists/ui/MasterGrid.h"
#include "reports/StockPrint.h"
#include "reports/ui/ReportPrinting.h"
#include "shell/ui/RoleCheck.h"
#include "shell/ui/TfrmMainForm.h"
#include "stock/StockDocument.h"
#include "stock/StockDocumentStore.h"
#include "shell/Session.h"

#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmStocks, "frmStocks");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");

// Grid columns of the actions' keys.
constexpr int kDocsNumber = 2;
constexpr int kDocsType = 5;
constexpr int kOpeningNumber = 2;
constexpr int kReturnsNumber = 1;
} // namespace

TfrmStocks::TfrmStocks(QWidget *parent) : ScreenFrame(QStringLiteral("ւ انبار کالا"), parent)
{
    setObjectName(QStringLiteral("frmStocks"));

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 6, 6, 6);
    pgcStocks = new QTabWidget(content());
    pgcStocks->setObjectName(QStringLiteral("pgcStocks"));
    layout->addWidget(pgcStocks);

    // The buttons are created here, then buildTab moves each one into its tab and lays them out in
    // a row.
    auto button = [this](const char *name, const QString &caption) { return MasterGrid::button(this, name, caption); };
    btnFirst_Search = button("btnFirst_Search", QStringLiteral("جستجو Ֆ"));
    btnFirst_Print = button("btnFirst_Print", QStringLiteral("چاپ لیست Կ"));
    btnFirst_View = button("btnFirst_View", QStringLiteral("مشاهده سند Ҍ"));
    btnBack_Search = button("btnBack_Search", QStringLiteral("جستجو Ֆ"));
    btnBack_View = button("btnBack_View", QStringLiteral("مشاهده سند Ҍ"));
    btnQTY_Search = button("btnQTY_Search", QStringLiteral("جستجو Ֆ"));
    btnQTY_Print = button("btnQTY_Print", QStringLiteral("چاپ لیست Կ"));
    btnDocs_Delete = button("btnDocs_Delete", QStringLiteral("پاک کردن Β"));
    btnDocs_Edit = button("btnDocs_Edit", QStringLiteral("ویرایش ԫ"));
    btnDocs_Search = button("btnDocs_Search", QStringLiteral("جستجو Ֆ"));
    btnDocs_Buy = button("btnDocs_Buy", QStringLiteral("ثبت خرید Է"));
    btnDocs_View = button("btnDocs_View", QStringLiteral("مشاهده Ҍ"));
    btnDocs_Print = button("btnDocs_Print", QStringLiteral("چاپ سند Կ"));
    btnDocs_Back = button("btnDocs_Back", QStringLiteral("برگشت خرید ѕ"));
    btnDocs_First = button("btnDocs_First", QStringLiteral("موجودی اولیه ь"));

    using L = StockFrameLists;
    // buildTab writes the grid and the find bar through the pointers it receives, so the
    // connections below must come after these calls.
    tsStock_First = buildTab(L::Opening, &sgStock_First, &fndStock_First, {btnFirst_Search, btnFirst_Print, btnFirst_View});
    tsStock_Back = buildTab(L::Returns, &sgStock_Back, &fndStock_Back, {btnBack_Search, btnBack_View});
    tsStock_QTY = buildTab(L::OnHand, &sgStock_QTY, &fndStock_QTY, {btnQTY_Search, btnQTY_Print});
    tsStock_Docs = buildTab(L::Documents, &sgStock_Docs, &fndStock_Docs,
                            {btnDocs_Delete, btnDocs_Edit, btnDocs_Search, btnDocs_Buy, btnDocs_View, btnDocs_Print,
                             btnDocs_Back, btnDocs_First});
    tsStock_First->setObjectName(QStringLiteral("tsStock_First"));
    tsStock_Back->setObjectName(QStringLiteral("tsStock_Back"));
    tsStock_QTY->setObjectName(QStringLiteral("tsStock_QTY"));
    tsStock_Docs->setObjectName(QStringLiteral("tsStock_Docs"));
    pgcStocks->addTab(tsStock_First, QStringLiteral("موجودی اول دوره"));
    pgcStocks->addTab(tsStock_Back, QStringLiteral("برگشت از خرید"));
    pgcStocks->addTab(tsStock_QTY, QStringLiteral("موجودی انبار"));
    pgcStocks->addTab(tsStock_Docs, QStringLiteral("اسناد انبار"));
    // The documents tab opens first; buildTab has already read its list.
    pgcStocks->setCurrentWidget(tsStock_Docs);

    connect(btnFirst_Search, &TvxButton::clicked, fndStock_First, &GridFindBar::toggle);
    connect(btnBack_Search, &TvxButton::clicked, fndStock_Back, &GridFindBar::toggle);
    connect(btnQTY_Search, &TvxButton::clicked, fndStock_QTY, &GridFindBar::toggle);
    connect(btnDocs_Search, &TvxButton::clicked, fndStock_Docs, &GridFindBar::toggle);
    connect(btnFirst_View, &TvxButton::clicked, this, &TfrmStocks::viewOpeningClick);
    connect(btnBack_View, &TvxButton::clicked, this, &TfrmStocks::viewReturnClick);
    // One slot prints both lists, and the flag tells them apart.
    connect(btnFirst_Print, &TvxButton::clicked, this, [this] { printListClick(false); });
    connect(btnQTY_Print, &TvxButton::clicked, this, [this] { printListClick(true); });
    connect(btnDocs_Delete, &TvxButton::clicked, this, &TfrmStocks::deleteClick);
    connect(btnDocs_Edit, &TvxButton::clicked, this, &TfrmStocks::editClick);
    connect(btnDocs_View, &TvxButton::clicked, this, &TfrmStocks::viewClick);
    connect(btnDocs_Print, &TvxButton::clicked, this, &TfrmStocks::printDocumentClick);
    connect(btnDocs_Buy, &TvxButton::clicked, this, &TfrmStocks::newPurchaseClick);
    connect(btnDocs_Back, &TvxButton::clicked, this, &TfrmStocks::newReturnClick);
    connect(btnDocs_First, &TvxButton::clicked, this, &TfrmStocks::newOpeningClick);
    // A double click on a document opens it for viewing, the same as the view button.
    connect(sgStock_Docs, &QTableView::doubleClicked, this, &TfrmStocks::viewClick);

    // Each tab reads its list again whenever it is shown.
    connect(pgcStocks, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *tab = pgcStocks->widget(index);
        if (tab == tsStock_First)
            reload(L::Opening);
        else if (tab == tsStock_Back)
            reload(L::Returns);
        else if (tab == tsStock_QTY)
            reload(L::OnHand);
        else if (tab == tsStock_Docs)
            reload(L::Documents);
    });
    // The editors announce their saves.
    connect(&HandOver::instance(), &HandOver::stocksChanged, this, [this] {
        reload(L::Documents);
    });
}

QWidget *TfrmStocks::buildTab(StockFrameLists::List list, QTableView **grid, GridFindBar **bar,
                              const QList<TvxButton *> &buttons)
{
    // Both arrays are indexed by the list value, so their order must follow StockFrameLists::List.
    static const char *const gridNames[] = {"sgStock_Docs", "sgStock_Back", "sgStock_First", "sgStock_QTY"};
    static const char *const barNames[] = {"fndStock_Docs", "fndStock_Back", "fndStock_First", "fndStock_QTY"};
    auto *tab = new QWidget(pgcStocks);
    auto *v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 6, 4, 4);
    // Each tab gets its own buttons, placed in a row above the find bar and the grid.
    for (TvxButton *b : buttons)
        b->setParent(tab);
    v->addLayout(MasterGrid::buttonRow(buttons));
    *grid = new QTableView(tab);
    (*grid)->setObjectName(QLatin1String(gridNames[list]));
    *bar = new GridFindBar(*grid, tab);
    (*bar)->setObjectName(QLatin1String(barNames[list]));
    (*bar)->hide();
    v->addWidget(*bar);
    v->addWidget(*grid, 1);

    const QSqlDatabase db = TDM::instance().db();
    try {
        // The documents list is read at once; the others when their tab is first shown.
        m_models[list] = new KeyedTableModel(StockFrameLists::columns(list), StockFrameLists::source(list), db, this);
        if (list == StockFrameLists::Documents)
            m_models[list]->reload();
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
    MasterGrid::setup(*grid, m_models[list], StockFrameLists::widths(list), 25, 28);
    MasterGrid::attachFindBar(*bar, m_models[list]);
    return tab;
}

QTableView *TfrmStocks::grid(StockFrameLists::List list) const
{
    switch (list) {
    case StockFrameLists::Documents: return sgStock_Docs;
    case StockFrameLists::Returns: return sgStock_Back;
    case StockFrameLists::Opening: return sgStock_First;
    case StockFrameLists::OnHand: return sgStock_QTY;
    }
    // Reached only for a value outside the four lists.
    return nullptr;
}

void TfrmStocks::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    // Focus goes to the documents grid only when that tab is current, and is deferred until the
    // frame is shown.
    if (pgcStocks->currentWidget() == tsStock_Docs)
        QTimer::singleShot(0, sgStock_Docs, [this] { sgStock_Docs->setFocus(Qt::OtherFocusReason); });
}

void TfrmStocks::reload(StockFrameLists::List list)
{
    MasterGrid::reloadKeepingCurrent(this, grid(list), m_models[list]);
}

QString TfrmStocks::currentText(StockFrameLists::List list, int column) const
{
    const int row = MasterGrid::currentRow(grid(list));
    KeyedTableModel *m = m_models[list];
    // No current row, a model that failed to build, or the model's empty-list state each give an
    // empty string, which the actions below treat as nothing selected.
    if (row < 0 || !m || m->isEmptyList())
        return QString();
    return m->text(row, column).trimmed();
}

void TfrmStocks::openNew(int kind)
{
    // Adding a document needs the add right. The kind travels as an int in the open request, so
    // the editor opens on a new document of that kind.
    if (!RoleCheck::mayAdd(this))
        return;
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(QStringLiteral("frmStock"), OpenRequest::stockDocument(emNew, kind));
}

void TfrmStocks::openStockEditor(TEditMode mode, int kind, const QString &number)
{
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(QStringLiteral("frmStock"), OpenRequest::stockDocument(mode, kind, number));
}

void TfrmStocks::openDocument(TEditMode mode)
{
    const QString number = currentText(StockFrameLists::Documents, kDocsNumber);
    if (number.isEmpty())
        return;
    // Without the edit right, an edit request falls back to view after the warning instead of
    // being refused.
    if (mode == emEdit && !Session::current().may(UserRight::EditRecord)) {
        mode = emView;
        TvxMessageBox::tell(this, kWarning, maWarning,
                            QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ویرایش اطلاعات نمی باشید."), kGotIt);
    }
    // The kind comes from the row's type column; a type that kindOfType does not recognize opens
    // nothing.
    const std::optional<StockKind> kind = StockDocument::kindOfType(currentText(StockFrameLists::Documents, kDocsType));
    if (!kind)
        return;
    // Deliveries have their own screen; every other kind goes to the stock editor with the row's
    // number.
    if (*kind == StockKind::Delivery) {
        if (TfrmMainForm *main = TfrmMainForm::of(this))
            main->openScreen(QStringLiteral("frmDelivery"), OpenRequest::delivery(mode, number));
        return;
    }
    openStockEditor(mode, int(*kind), number);
}

void TfrmStocks::viewOpeningClick()
{
    // The kind here is fixed by the tab, not read from a type column.
    const QString number = currentText(StockFrameLists::Opening, kOpeningNumber);
    if (!number.isEmpty())
        openStockEditor(emView, int(StockKind::Opening), number);
}

void TfrmStocks::viewReturnClick()
{
    const QString number = currentText(StockFrameLists::Returns, kReturnsNumber);
    if (!number.isEmpty())
        openStockEditor(emView, int(StockKind::Return), number);
}

void TfrmStocks::deleteClick()
{
    if (!RoleCheck::mayDelete(this))
        return;
    const QString number = currentText(StockFrameLists::Documents, kDocsNumber);
    const QString type = currentText(StockFrameLists::Documents, kDocsType);
    // The type is read before this check, but it is used only once a number is present.
    if (number.isEmpty())
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning, StockDocumentStore::deleteQuestion(), QStringLiteral("حذف کن!"),
                            QStringLiteral("خروج")))
        return;
    // The row is taken before the remove, so the same position can be dropped from the model
    // without reading the list again. A DbError returns first and leaves the list unchanged.
    const int row = MasterGrid::currentRow(sgStock_Docs);
    try {
        StockDocumentStore(TDM::instance().db()).remove(type, number.toLongLong());
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    KeyedTableModel *m = m_models[StockFrameLists::Documents];
    m->removeRowAt(row);
    // The selection stays at the same position, or moves to the new last row when the deleted row
    // was last. For example, deleting row 4 of 5 leaves 4 rows and selects row 3.
    MasterGrid::selectRow(sgStock_Docs, qMin(row, m->rowCount() - 1));
}

void TfrmStocks::printDocumentClick()
{
    const QString number = currentText(StockFrameLists::Documents, kDocsNumber);
    if (number.isEmpty())
        return;
    const QString type = currentText(StockFrameLists::Documents, kDocsType);
    // A delivery prints with its own page and a loader keyed by number alone; other types pass
    // both number and type.
    if (type == QLatin1String("DELIVERY")) {
        ReportPrinting::preview(this, StockPrint::base(), StockPrint::deliveryPage(),
                                [number](const QSqlDatabase &db) { return StockPrint::loadDelivery(db, number); });
        return;
    }
    ReportPrinting::preview(this, StockPrint::base(), StockPrint::documentPage(),
                            [number, type](const QSqlDatabase &db) { return StockPrint::loadDocument(db, number, type); });
}

void TfrmStocks::printListClick(bool quantities)
{
    // The lists print only when there is a stock document at all.
    if (currentText(StockFrameLists::Documents, kDocsNumber).isEmpty())
        return;
    // The check above reads the documents tab's current row, whichever tab starts the print; the
    // rows printed come from the loader passed here.
    if (quantities)
        ReportPrinting::preview(this, StockPrint::base(), StockPrint::quantityListPage(), StockPrint::loadQuantityList);
    else
        ReportPrinting::preview(this, StockPrint::base(), StockPrint::openingListPage(), StockPrint::loadOpeningList);
}
