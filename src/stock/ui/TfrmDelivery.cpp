/*
 * Screen for stock delivered to a customer. The constructor builds the header fields and a
 * StockLinesGrid, then fills them from Shared state. In emNew mode it proposes a number and, if
 * Shared::DeliveryInvoiceNo was set, loads that invoice's customer and articles. In any other mode
 * it loads the delivery named by Shared::SelectedStockDocNo. Enter on the customer code, or the
 * select button, opens the customer list; committing an article cell opens the stock-on-hand list
 * for that row. SaveDelivery checks its fields, lets StockDocumentStore check the document, asks
 * about shortfalls, then saves, signals stocksChanged and closes.
 */
#include "TfrmDelivery.h"
#include "StockLinesGrid.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "masterdata/ui/MasterGrid.h"
#include "masterdata/ui/TList.h"
#include "sales/InvoiceStore.h"
#include "shell/ui/RoleCheck.h"
#include "stock/StockDocumentStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

// Registers TfrmDelivery with the screen registry under the name "frmDelivery".
REGISTER_SCREEN(TfrmDelivery, "frmDelivery");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم!");
const QColor kBlue(0x1F, 0x49, 0x7C);

// One header text field: found by object name, fixed 28 px high, at least minWidth wide.
// AlignAbsolute makes AlignRight mean the physical right edge even in a right-to-left layout.
QLineEdit *field(QWidget *parent, const char *name, int minWidth)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedHeight(28);
    e->setMinimumWidth(minWidth);
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return e;
}
} // namespace

TfrmDelivery::TfrmDelivery(QWidget *parent) : ScreenFrame(QStringLiteral("⛟ تحویل کالا"), parent)
{
    setObjectName(QStringLiteral("frmDelivery"));
    // The mode comes from shared state set before opening, not from an argument. Loading and
    // view-only locking below both branch on it.
    m_mode = Shared::DeliveryEditMode;

    auto *outer = new QVBoxLayout(content());
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(8);
    auto *header = new QGridLayout;
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(6);
    edtSTOK_DOC_No = field(content(), "edtSTOK_DOC_No", 100);
    dtpSTOK_DOC_Date = new JalaliDateEdit(content());
    dtpSTOK_DOC_Date->setObjectName(QStringLiteral("dtpSTOK_DOC_Date"));
    dtpSTOK_DOC_Date->setFixedHeight(28);
    dtpSTOK_DOC_Date->setMinimumWidth(115);
    edtSTOK_CUST_Code = field(content(), "edtSTOK_CUST_Code", 120);
    edtSTOK_CUST_Code->setPlaceholderText(QStringLiteral("انتخاب مشتری..."));
    // Lets eventFilter turn Enter on the customer code into a customer pick.
    edtSTOK_CUST_Code->installEventFilter(this);
    btnSTOK_CUST_Code_Select = TvxButton::filled(content(), "btnSTOK_CUST_Code_Select", QStringLiteral("Ֆ "), kBlue, 28);
    btnSTOK_CUST_Code_Select->setFixedWidth(36);
    btnSTOK_CUST_Code_Select->setToolTip(QStringLiteral("انتخاب مشتری"));
    edtCUST_Name = field(content(), "edtCUST_Name", 160);
    edtCUST_Tel1 = field(content(), "edtCUST_Tel1", 110);
    edtCUST_Mobile1 = field(content(), "edtCUST_Mobile1", 110);
    auto *codeBox = new QHBoxLayout;
    codeBox->setSpacing(4);
    codeBox->addWidget(edtSTOK_CUST_Code, 1);
    codeBox->addWidget(btnSTOK_CUST_Code_Select);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("شماره سند :")), 0, 0);
    header->addWidget(edtSTOK_DOC_No, 0, 1);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تاریخ :")), 0, 2);
    header->addWidget(dtpSTOK_DOC_Date, 0, 3);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("کد مشتری :")), 0, 4);
    header->addLayout(codeBox, 0, 5);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("نام و نام خانوادگی :")), 1, 0);
    header->addWidget(edtCUST_Name, 1, 1);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تلفن ثابت :")), 1, 2);
    header->addWidget(edtCUST_Tel1, 1, 3);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تلفن همراه :")), 1, 4);
    header->addWidget(edtCUST_Mobile1, 1, 5);
    // Only the field columns 1, 3 and 5 stretch, so the captions keep their natural width.
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);
    outer->addLayout(header);

    sgDeliveryData = new StockLinesGrid(content());
    sgDeliveryData->setObjectName(QStringLiteral("sgDeliveryData"));
    // The description column takes the spare width instead of the last column, the unit.
    sgDeliveryData->horizontalHeader()->setStretchLastSection(false);
    sgDeliveryData->horizontalHeader()->setSectionResizeMode(StockLinesGrid::ColComment, QHeaderView::Stretch);
    outer->addWidget(sgDeliveryData, 1);

    auto *buttons = new QHBoxLayout;
    btnSave = TvxButton::filled(content(), "btnSave", QStringLiteral("ذخیره Ϳ"), AppLook::Green, 34);
    btnSave->setMinimumWidth(130);
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // A pick left over from another screen is not this one's.
    Shared::SelectedCustomerCode.clear();
    Shared::SelectedArticleCode.clear();

    dtpSTOK_DOC_Date->setToday();
    // std::exchange reads and clears the invoice number in one step, so the next opening of this
    // screen starts without it. It is cleared in every mode, though only emNew uses it.
    const QString invoiceNo = std::exchange(Shared::DeliveryInvoiceNo, QString());
    if (m_mode == emNew) {
        ProposeDeliveryNo();
        if (!invoiceNo.trimmed().isEmpty())
            LoadInvoice(invoiceNo);
    } else {
        LoadDelivery();
    }

    // View mode locks every field and hides Save, and the grid then selects whole rows. The other
    // modes leave all fields editable, the document number included.
    const bool viewOnly = m_mode == emView;
    btnSave->setVisible(!viewOnly);
    btnSTOK_CUST_Code_Select->setEnabled(!viewOnly);
    dtpSTOK_DOC_Date->setEnabled(!viewOnly);
    for (QLineEdit *e : {edtSTOK_DOC_No, edtSTOK_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1}) {
        e->setReadOnly(viewOnly);
        AppLook::setReadOnlyLook(e, viewOnly);
    }
    sgDeliveryData->setReadOnly(viewOnly);
    if (viewOnly)
        sgDeliveryData->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Commits are handled only for the article column; see itemCommitted.
    connect(sgDeliveryData, &InvoiceEntryGrid::cellCommitted, this, &TfrmDelivery::itemCommitted);
    connect(btnSTOK_CUST_Code_Select, &TvxButton::clicked, this, &TfrmDelivery::pickCustomer);
    connect(btnSave, &TvxButton::clicked, this, &TfrmDelivery::SaveDelivery);
}

void TfrmDelivery::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    if (!m_focused) {
        m_focused = true;
        // Focus is set once the event loop runs, after the screen is actually shown. m_focused
        // limits this to the first show. Because the field is the timer's context, the lambda is
        // dropped if the field is destroyed first.
        QTimer::singleShot(0, edtSTOK_CUST_Code, [e = edtSTOK_CUST_Code] { e->setFocus(); });
    }
}

bool TfrmDelivery::eventFilter(QObject *watched, QEvent *event)
{
    // Forward Enter on an editable customer code opens the picker and is consumed, so it goes no
    // further. In view mode the field is read-only, and the event falls through to the base
    // filter.
    if (watched == edtSTOK_CUST_Code && ReadingOrderNavigator::isForwardEnter(event) && !edtSTOK_CUST_Code->isReadOnly()) {
        pickCustomer();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

void TfrmDelivery::ProposeDeliveryNo()
{
    try {
        edtSTOK_DOC_No->setText(
            QString::number(StockDocumentStore(TDM::instance().db()).proposeNumber(StockKind::Delivery)));
    } catch (const DbError &e) {
        // Shown later from the event loop because this runs inside the constructor. The error is
        // captured by copy, since the catch variable ends with this block.
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmDelivery::LoadDelivery()
{
    bool ok = false;
    // Text that does not parse, such as an empty or non-numeric value, leaves the screen empty
    // with no message. " 12 " parses to 12 after trimming.
    const qint64 number = Shared::SelectedStockDocNo.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    try {
        const StockDocumentStore store(TDM::instance().db());
        const std::optional<StockDocument> doc = store.load(StockKind::Delivery, number);
        if (!doc)
            return; // the screen stays empty
        // The stored number is kept and passed to checkStored, shortfalls and save alongside the
        // edited document.
        m_openedNumber = doc->number;
        edtSTOK_CUST_Code->setText(doc->customerCode);
        // If the customer is found, LoadCustomer overwrites the code with the stored one and fills
        // the other fields. If not, only the raw code set above remains.
        LoadCustomer(doc->customerCode);
        edtSTOK_DOC_No->setText(QString::number(doc->number));
        dtpSTOK_DOC_Date->loadStoredText(doc->date);
        sgDeliveryData->load(doc->lines, [&store](const QString &code) { return store.articleScale(code); });
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmDelivery::LoadInvoice(const QString &invoiceNo)
{
    bool ok = false;
    // Uses the same parse rule as LoadDelivery: an unreadable number loads nothing.
    const qint64 number = invoiceNo.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    try {
        const std::optional<InvoiceRecord> invoice = InvoiceStore(TDM::instance().db()).load(number);
        if (!invoice)
            return; // the screen stays empty
        // The customer is loaded before the lines. An unknown customer leaves the fields
        // unchanged, and the lines still load.
        LoadCustomer(invoice->customerCode);
        const StockDocumentStore stock(TDM::instance().db());
        QList<StockLine> lines;
        for (const InvoiceItem &item : invoice->items) {
            // Invoice items with a blank article code give no line.
            if (item.articleCode.trimmed().isEmpty())
                continue;
            // The first serial still in stock, as the stock picker would fill it; the user may change it.
            StockLine line;
            line.articleCode = item.articleCode.trimmed();
            // When the store reports nothing in stock, serial and comment stay empty, but the line
            // is still added.
            if (const std::optional<StockItem> held = stock.inStock(line.articleCode)) {
                line.serial = held->serial;
                line.comment = held->comment;
            }
            // The quantity is rounded to a whole number of at least 1. For example, 2.6 becomes 3,
            // 0.4 rounds to 0 and is raised to 1, and any negative value becomes 1.
            line.quantity = qMax<qint64>(1, qRound64(item.quantity));
            lines << line;
        }
        // With no usable item, the grid keeps the rows it already has.
        if (!lines.isEmpty())
            sgDeliveryData->load(lines, [&stock](const QString &code) { return stock.articleScale(code); });
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmDelivery::LoadCustomer(const QString &code)
{
    try {
        const std::optional<InvoiceCustomer> c = InvoiceStore(TDM::instance().db()).customer(code.trimmed());
        if (!c)
            return; // the fields stay as they were
        edtSTOK_CUST_Code->setText(c->code);
        edtCUST_Name->setText(c->name);
        edtCUST_Tel1->setText(c->phone);
        edtCUST_Mobile1->setText(c->mobile);
        // Moves each cursor to the start, so long texts show their beginning.
        for (QLineEdit *e : {edtSTOK_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1})
            e->setCursorPosition(0);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmDelivery::LoadStockItemIntoRow(int row, const QString &articleCode, const QString &serial)
{
    // The row is checked again because the pick arrives later, and the grid's rows may have
    // changed by then.
    if (row < 0 || row >= sgDeliveryData->rowCount())
        return;
    try {
        const std::optional<StockItem> item = StockDocumentStore(TDM::instance().db()).inStock(articleCode, serial);
        // When the store reports no such item in stock, the row stays as it was.
        if (!item)
            return;
        sgDeliveryData->setText(row, StockLinesGrid::ColArticle, item->articleCode);
        sgDeliveryData->setText(row, StockLinesGrid::ColSerial, item->serial);
        sgDeliveryData->setText(row, StockLinesGrid::ColComment, item->comment);
        sgDeliveryData->setText(row, StockLinesGrid::ColScale, item->scale);
        // The quantity is not written. The cursor moves to the quantity cell for the user to type
        // next.
        sgDeliveryData->setCurrentCell(row, StockLinesGrid::ColQuantity);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmDelivery::itemCommitted(int row, int column)
{
    if (column == StockLinesGrid::ColArticle)
        pickStock(row);
}

void TfrmDelivery::pickCustomer()
{
    if (m_mode == emView)
        return;
    // The list answers later. If the screen has closed by then, self is null and the callback does
    // nothing.
    QPointer<TfrmDelivery> self(this);
    TList::open(this, TList::Customers, edtSTOK_CUST_Code->text().trimmed(), [self](const TListPick &pick) {
        if (self)
            self->LoadCustomer(pick.code);
    });
}

void TfrmDelivery::pickStock(int row)
{
    if (m_mode == emView)
        return;
    QPointer<TfrmDelivery> self(this);
    TList::open(this, TList::StockOnHand, sgDeliveryData->text(row, StockLinesGrid::ColArticle),
                [self, row](const TListPick &pick) {
                    if (!self)
                        return;
                    // The serial the user chose in the list, not merely the article's first one.
                    self->LoadStockItemIntoRow(row, pick.code, pick.serial);
                    // Focus returns to the grid, and its current cell is opened for editing. That
                    // is the quantity cell when LoadStockItemIntoRow found the item.
                    self->sgDeliveryData->setFocus();
                    if (QTableWidgetItem *it = self->sgDeliveryData->currentItem())
                        self->sgDeliveryData->editItem(it);
                });
}

void TfrmDelivery::SaveDelivery()
{
    if (m_mode == emView)
        return;
    // The role check comes before any field check, so a user without the right sees no field
    // warnings.
    if (!RoleCheck::mayChange(this))
        return;
    // Checks run in order: customer, number, then lines. The first failure shows its message,
    // focuses the field and stops.
    if (edtSTOK_CUST_Code->text().trimmed().isEmpty()) {
        TvxMessageBox::tell(this, kWarning, maWarning, StockDocumentStore::message(StockSaveOutcome::MissingCustomer), kGotIt);
        edtSTOK_CUST_Code->setFocus();
        return;
    }
    QString message;
    // parseNumber returns no value and fills message when the text is not a valid number.
    const std::optional<qint64> number = StockDocumentStore::parseNumber(edtSTOK_DOC_No->text(), &message);
    if (!number) {
        TvxMessageBox::tell(this, kWarning, maWarning, message, kGotIt);
        edtSTOK_DOC_No->setFocus();
        return;
    }
    int badRow = -1;
    // On failure, lines() fills message and badRow, and the cursor goes to that row's quantity
    // cell.
    const std::optional<QList<StockLine>> lines = sgDeliveryData->lines(&message, &badRow);
    if (!lines) {
        TvxMessageBox::tell(this, kWarning, maWarning, message, kGotIt);
        sgDeliveryData->setFocus();
        sgDeliveryData->setCurrentCell(badRow, StockLinesGrid::ColQuantity);
        return;
    }
    StockDocument doc;
    doc.kind = StockKind::Delivery;
    doc.number = *number;
    doc.date = dtpSTOK_DOC_Date->dateText();
    doc.customerCode = edtSTOK_CUST_Code->text().trimmed();
    doc.lines = *lines;
    // Shows a refused result and moves focus by its content. A line index of 0 or more focuses
    // that row's article cell; NumberTaken focuses the number; UnknownCustomer focuses the
    // customer code. Any other outcome only shows the message.
    auto refuse = [this](const StockSaveResult &r) {
        TvxMessageBox::tell(this, kWarning, maWarning, r.message, kGotIt);
        if (r.line >= 0) {
            sgDeliveryData->setFocus();
            sgDeliveryData->setCurrentCell(r.line, StockLinesGrid::ColArticle);
        } else if (r.outcome == StockSaveOutcome::NumberTaken) {
            edtSTOK_DOC_No->setFocus();
        } else if (r.outcome == StockSaveOutcome::UnknownCustomer) {
            edtSTOK_CUST_Code->setFocus();
        }
    };
    try {
        StockDocumentStore store(TDM::instance().db());
        // checkStored runs first, so a document it refuses never reaches the shortfall question.
        if (const StockSaveResult checked = store.checkStored(doc, m_openedNumber); !checked.saved()) {
            refuse(checked);
            return;
        }
        // Negative stock only by the user's decision: a delivery of more than is on hand asks first.
        const QList<StockShortfall> shortfalls = store.shortfalls(doc, m_openedNumber);
        // Answering "no" returns without saving and without a message, and the screen stays open.
        if (!shortfalls.isEmpty() &&
            !TvxMessageBox::ask(this, kWarning, maWarning, StockDocumentStore::shortfallQuestion(shortfalls),
                                QStringLiteral("بله"), QStringLiteral("خیر")))
            return;
        // Its result is checked again: save can still refuse after checkStored passed.
        const StockSaveResult saved = store.save(doc, m_openedNumber);
        if (!saved.saved()) {
            refuse(saved);
            return;
        }
    } catch (const DbError &e) {
        // On a database error the screen stays open and nothing is signalled.
        ShowDbError(this, e);
        return;
    }
    // Reached only after a successful save. Listeners of stocksChanged are told first, then the
    // screen closes.
    emit HandOver::instance().stocksChanged();
    closeScreen();
}
