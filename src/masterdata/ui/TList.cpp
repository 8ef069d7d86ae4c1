/*
 * The record picker screen, registered as "List". The constructor builds the buttons, a hidden
 * find bar and the grid. load stores the request, and fill creates the model for the requested
 * kind, with an empty fallback model. A customer, article or stock row to preselect is located on
 * a worker through preselectLater, which emits preselected when done. selectClick turns the
 * current row into a TListPick, emits picked and closes the screen. open builds or replaces the
 * screen, loads it and ties the caller's callback to the opener.
 */
#include "TList.h"
#include "ImageCellDelegate.h"
#include "lists/ui/MasterGrid.h"
#include "TabCustomers.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/CustomerListStore.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/StockListStore.h"
#include "shell/ui/TfrmMainForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include "reports/StockPrint.h"
#include "reports/ui/ReportPrinting.h"

// Registered under "List", the same name the constructor sets as object name and open() looks up.
REGISTER_SCREEN(TList, "List");

TList::TList(QWidget *parent) : ScreenFrame(QString(), parent)
{
    setObjectName(QStringLiteral("List"));
    lblListCaption = titleLabel();
    lblListCaption->setObjectName(QStringLiteral("lblListCaption"));

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 0, 6, 6);
    btnSelect = MasterGrid::button(content(), "btnSelect", QStringLiteral("انتخاب Ҍ"));
    btnSearch = MasterGrid::button(content(), "btnSearch", QStringLiteral("جستجو ф"));
    btnCustomerDeliveryListPrint =
        MasterGrid::button(content(), "btnCustomerDeliveryListPrint", QStringLiteral("چاپ برگ تحویل Կ"));
    layout->addLayout(MasterGrid::buttonRow({btnSelect, btnSearch, btnCustomerDeliveryListPrint}));
    sgList = new QTableView(content());
    sgList->setObjectName(QStringLiteral("sgList"));
    findBar = new GridFindBar(sgList, content());
    findBar->setObjectName(QStringLiteral("fndList"));
    // Stays hidden until the search button toggles it.
    findBar->hide();
    layout->addWidget(findBar);
    layout->addWidget(sgList, 1);

    // Only the deliveries list shows it; fill() does that.
    btnCustomerDeliveryListPrint->hide();

    // eventFilter picks the current row on Enter.
    sgList->installEventFilter(this);
    connect(sgList, &QTableView::doubleClicked, this, &TList::selectClick);
    connect(btnSelect, &TvxButton::clicked, this, &TList::selectClick);
    connect(btnSearch, &TvxButton::clicked, findBar, &GridFindBar::toggle);
    connect(btnCustomerDeliveryListPrint, &TvxButton::clicked, this, &TList::printClick);
    // Focus is given once the event loop runs, after construction has finished; showEvent also
    // gives it on every show.
    QTimer::singleShot(10, this, [this] { sgList->setFocus(); });
}

void TList::load(const TListRequest &request)
{
    m_request = request;
    // fill() and selectClick() branch on this copy of the kind.
    m_kind = request.PickerListKind;
    fill();
}

void TList::fill()
{
    const QSqlDatabase db = TDM::instance().db();
    // row is never changed in this method, so the closing preselect(-1) makes the first row
    // current. A located row arrives later through preselectLater.
    int row = -1;
    try {
        switch (m_kind) {
        case Customers: {
            lblListCaption->setText(QStringLiteral("Ѻ لیست مشتری ها"));
            const CustomerListStore store(db);
            KeyedTableModel *model = TabCustomers::createCustomersModel(sgList, 28, this);
            model->reload();
            m_model = model;
            MasterGrid::attachFindBar(findBar, model);
            // Counted through the index up to the customer, on a worker: at a million customers the
            // count takes longer than a frame. The list shows from its top meanwhile.
            if (const auto position = store.lastMatching(m_request.SelectedCustomerCode))
                preselectLater(model, *position);
            break;
        }
        case Articles: {
            lblListCaption->setText(QStringLiteral("Ѻ لیست محصولات"));
            using Column = KeyedTableModel::Column;
            const ArticleStore store(db);
            auto *model = store.createListModel({Column{QStringLiteral("تصویر"), KeyedTableModel::PictureField},
                                                 Column{QStringLiteral("کد کالا"), ArticleStore::Code},
                                                 Column{QStringLiteral("نام کالا"), ArticleStore::Name},
                                                 Column{QStringLiteral("مشخصات فنی"), ArticleStore::Description},
                                                 Column{QStringLiteral("مقیاس"), ArticleStore::Scale},
                                                 Column{QStringLiteral("قیمت مصرف کننده"), ArticleStore::Fee},
                                                 Column{QStringLiteral("نام فایل تصویر"), ArticleStore::ImageFileName, true}},
                                                this);
            // A 94×84 picture fits the 90-pixel rows and the 100-pixel first column.
            model->setPictureSize(QSize(94, 84));
            model->reload();
            m_model = model;
            // The 0 width hides the image file name column. The 90-pixel rows are over 40, so text
            // wraps; the header is 40 high.
            MasterGrid::setup(sgList, model, {100, 100, 150, 250, 80, 100, 0}, 90, 40);
            // Column 0 shows the picture centred instead of as an ordinary decoration.
            sgList->setItemDelegateForColumn(0, new ImageCellDelegate(sgList));
            MasterGrid::attachFindBar(findBar, model);
            if (const auto position = store.lastWithCode(m_request.SelectedArticleCode))
                preselectLater(model, *position);
            break;
        }
        case StockOnHand: {
            lblListCaption->setText(QStringLiteral("Ѻ لیست موجودی انبار"));
            const StockListStore store(db);
            auto *model = store.onHandModel({QStringLiteral("کد کالا"), QStringLiteral("نام کالا"), QStringLiteral("سریال کالا"),
                                             QStringLiteral("شرح کالا"), QStringLiteral("موجودی"), QStringLiteral("مقیاس")},
                                            this);
            m_model = model;
            // The find bar searches the rows itself, as for any list without a search of its own.
            MasterGrid::setup(sgList, model, {100, 120, 150, 250, 80, 90}, 28);
            // Counted through the index up to the article's last serial: the list is not read to find it.
            if (const auto position = store.onHandLastOf(m_request.SelectedStockArticleCode))
                preselectLater(model, *position);
            break;
        }
        case CustomerDeliveries: {
            lblListCaption->setText(QStringLiteral("Ѻ کالاهای تحویلی به مشتری"));
            const StockListStore store(db);
            // The customer code from the request chooses whose deliveries are listed.
            auto *model = store.deliveriesModel(m_request.SelectedCustomerCode,
                                                {QStringLiteral("شماره سند"), QStringLiteral("تاریخ"), QStringLiteral("کد کالا"),
                                                 QStringLiteral("نام کالا"), QStringLiteral("سریال کالا"), QStringLiteral("شرح کالا"),
                                                 QStringLiteral("مقدار"), QStringLiteral("مقیاس")},
                                                this);
            m_model = model;
            MasterGrid::setup(sgList, model, {90, 96, 100, 120, 150, 250, 100, 100}, 28);
            // A delivery row cannot be picked; the print button takes the select button's place.
            btnSelect->hide();
            btnCustomerDeliveryListPrint->show();
            break;
        }
        // Any other kind, such as 2, gets no model here and falls through to the empty list below.
        default:
            btnSelect->hide();
            break;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
    if (!m_model) {
        // An unknown kind or a failed query: an empty list that picks nothing.
        auto *empty = new KeyedTableModel({}, {}, db, this);
        m_model = empty;
        MasterGrid::setup(sgList, empty, {}, 28);
        btnSelect->hide();
    }
    preselect(row);
}

void TList::preselectLater(KeyedTableModel *model, const ListPosition &position)
{
    // Stays true until the model's located signal arrives.
    m_locating = true;
    connect(
        model, &KeyedTableModel::located, this,
        [this](int row) {
            m_locating = false;
            // Not over a row the user has gone to meanwhile.
            if (row >= 0 && sgList->currentIndex().row() <= 0)
                preselect(row);
            // Emitted whether or not the row was found.
            emit preselected();
        },
        Qt::SingleShotConnection);
    model->locate(position);
}

void TList::preselect(int row)
{
    // Without a preselection the first row is current, as in any list.
    MasterGrid::selectRow(sgList, row >= 0 ? row : 0);
}

QString TList::cellText(int row, int column) const
{
    // Gives empty text for row -1 and any row past the end.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return QString();
    return m_model->index(row, column).data(Qt::DisplayRole).toString().trimmed();
}

TList *TList::open(QWidget *opener, int kind, const QString &preselection, Callback onPick)
{
    TListRequest request;
    request.PickerListKind = kind;
    switch (kind) {
    // Kinds 0 and 4 both take a customer code: the row to preselect for customers, the customer
    // whose deliveries are listed for kind 4.
    case Customers:
    case CustomerDeliveries: request.SelectedCustomerCode = preselection; break;
    case Articles: request.SelectedArticleCode = preselection; break;
    case StockOnHand: request.SelectedStockArticleCode = preselection; break;
    default: break;
    }
    TList *list = nullptr;
    // Inside the main form the picker replaces any open one. Without it, a separate 1100×650
    // window is shown.
    if (TfrmMainForm *main = TfrmMainForm::of(opener)) {
        // A picker left open by someone else is dropped: each opening reads its kind anew.
        if (QWidget *old = main->frame(QStringLiteral("List"))) {
            // The old frame stops answering to "List" at once, while its deletion waits for the
            // event loop.
            old->setObjectName(QString());
            old->hide();
            old->deleteLater();
        }
        // The cast gives null if the frame is not a TList; nothing is then loaded or connected.
        list = qobject_cast<TList *>(main->ShowFrame(QStringLiteral("List")));
    } else {
        list = new TList;
        list->resize(1100, 650);
        list->show();
    }
    if (list)
        list->load(request);
    // Without an opener no callback is connected; the returned list still emits picked.
    if (list && onPick && opener) {
        // Bound to the opener: when it is destroyed the connection goes with it.
        connect(list, &TList::picked, opener, [onPick](const TListPick &pick) { onPick(pick); });
    }
    return list;
}

void TList::selectClick()
{
    // -1 when no row is current. cellText then gives empty text and nothing is chosen.
    const int row = MasterGrid::currentRow(sgList);
    TListPick pick;
    pick.kind = m_kind;
    bool chosen = false;
    switch (m_kind) {
    case Customers:
        // Customers carry their code in column 0. Articles carry theirs in column 1, because
        // column 0 holds the picture.
        pick.code = cellText(row, 0);
        chosen = !pick.code.isEmpty();
        break;
    case Articles:
        pick.code = cellText(row, 1);
        chosen = !pick.code.isEmpty();
        break;
    case StockOnHand:
        // A stock row counts if either its name or its code is not empty.
        if (!cellText(row, StockListStore::OnHandArticleName).isEmpty() ||
            !cellText(row, StockListStore::OnHandArticleCode).isEmpty()) {
            pick.code = cellText(row, StockListStore::OnHandArticleCode);
            pick.serial = cellText(row, StockListStore::OnHandSerial);
            chosen = true;
        }
        break;
    default: break;
    }
    if (chosen)
        emit picked(pick);
    // The screen closes whether or not anything was picked; picked, if emitted, comes first.
    closeScreen();
}

void TList::printClick()
{
    if (m_kind != CustomerDeliveries)
        return;
    // The document number of the current row; an empty cell stops printing.
    const QString docNo = cellText(MasterGrid::currentRow(sgList), StockListStore::DelDocNo);
    if (docNo.isEmpty())
        return;
    // The loader keeps its own copy of docNo and runs when the preview needs the data.
    ReportPrinting::preview(this, StockPrint::base(), StockPrint::deliveryPage(),
                            [docNo](const QSqlDatabase &db) { return StockPrint::loadDelivery(db, docNo); });
}

bool TList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sgList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter pick. The event is consumed so the grid
        // does not also act on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectClick();
            return true;
        }
    }
    return ScreenFrame::eventFilter(watched, event);
}

void TList::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    // Focus returns to the grid on every show, so Enter and the arrow keys work at once.
    sgList->setFocus();
}
