/*
 * Edits a single stock document: opening stock, purchase, return, or a delivery to a customer,
 * which also shows customer fields. The constructor builds the header fields and the line grid
 * over m_draft, then start() fills m_draft from a proposed number, a stored document or, for a
 * delivery, an invoice. Pickers opened from the customer field and the article column write back
 * through the Load* methods, and the header texts are merged into m_draft only when draft() is
 * taken for saving. SaveDocument() hands that draft to StockDocumentSaving, which may ask
 * questions, and on a refusal refuse() moves the focus to the field or line at fault.
 */
#include "StockDocumentEditor.h"
#include "common/Palette.h"
#include "StockLineTableModel.h"
#include "common/ui/DraftLinesView.h"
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
#include "masterdata/ArticleStore.h"
#include "lists/ui/MasterGrid.h"
#include "masterdata/ui/TList.h"
#include "sales/InvoiceStore.h"
#include "shell/ui/RoleCheck.h"
#include "stock/StockDocumentSaving.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {
// Registered during static initialisation, so the screen can be opened by name; the constructor
// names these flags so they count as used.
const bool registeredStock =
    ScreenRegistry::add(QStringLiteral("frmStock"), [](QWidget *parent, const OpenRequest &request) -> QWidget * {
        return new StockDocumentEditor(StockDocumentEditor::Entry::StockDocument, request, parent);
    });
const bool registeredDelivery =
    ScreenRegistry::add(QStringLiteral("frmDelivery"), [](QWidget *parent, const OpenRequest &request) -> QWidget * {
        return new StockDocumentEditor(StockDocumentEditor::Entry::Delivery, request, parent);
    });

const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم!");

StockKind kindOf(StockDocumentEditor::Entry entry, const OpenRequest &request)
{
    if (entry == StockDocumentEditor::Entry::Delivery)
        return StockKind::Delivery;
    // Any request kind the editor does not recognise opens a purchase.
    return StockDocument::kindOfEditor(request.StockDocKind).value_or(StockKind::Purchase);
}

QString titleOf(StockKind kind)
{
    switch (kind) {
    case StockKind::Opening: return QStringLiteral("ց موجودی اول دوره");
    case StockKind::Return: return QStringLiteral("ց برگشت از خرید");
    case StockKind::Delivery: return QStringLiteral("⛟ تحویل کالا");
    default: return QStringLiteral("ց خرید کالا");
    }
}

} // namespace

// The draft's kind is fixed here, before any widget exists, because the title and the choice of
// delivery fields depend on it.
StockDocumentEditor::StockDocumentEditor(Entry entry, const OpenRequest &request, QWidget *parent)
    : ScreenFrame(titleOf(kindOf(entry, request)), parent), m_draft(kindOf(entry, request)), m_request(request)
{
    Q_UNUSED(registeredStock);
    Q_UNUSED(registeredDelivery);
    const bool delivery = m_draft.isDelivery();
    setObjectName(delivery ? QStringLiteral("frmDelivery") : QStringLiteral("frmStock"));
    m_mode = request.EditMode;
    lblCaption = titleLabel();
    lblCaption->setObjectName(QStringLiteral("lblCaption"));

    auto *outer = new QVBoxLayout(content());
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(8);
    auto *header = new QGridLayout;
    header->setHorizontalSpacing(8);
    edtSTOK_DOC_No = MasterGrid::field(content(), "edtSTOK_DOC_No", delivery ? 100 : 120);
    if (!delivery)
        edtSTOK_DOC_No->setPlaceholderText(QStringLiteral("شماره سند..."));
    dtpckrSTOK_DOC_Date = new JalaliDateEdit(content());
    dtpckrSTOK_DOC_Date->setObjectName(delivery ? QStringLiteral("dtpSTOK_DOC_Date") : QStringLiteral("dtpckrSTOK_DOC_Date"));
    dtpckrSTOK_DOC_Date->setFixedHeight(28);
    dtpckrSTOK_DOC_Date->setMinimumWidth(115);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("شماره سند :")), 0, 0);
    header->addWidget(edtSTOK_DOC_No, 0, 1);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تاریخ :")), 0, 2);
    header->addWidget(dtpckrSTOK_DOC_Date, 0, 3);
    // Only a delivery gets customer fields, so edtSTOK_CUST_Code and its companions stay null
    // otherwise, and every later use tests for that.
    if (delivery)
        buildCustomerFields(header);
    else
        header->setColumnStretch(4, 1);
    outer->addLayout(header);

    m_lines = new StockLineTableModel(m_draft);
    sgStockData = new DraftLinesView(m_lines, content());
    sgStockData->setObjectName(delivery ? QStringLiteral("sgDeliveryData") : QStringLiteral("sgStockData"));
    sgStockData->verticalHeader()->setDefaultSectionSize(25);
    sgStockData->horizontalHeader()->setFixedHeight(28);
    sgStockData->horizontalHeader()->setStretchLastSection(false);
    sgStockData->horizontalHeader()->setSectionResizeMode(StockLineTableModel::ColComment, QHeaderView::Stretch);
    outer->addWidget(sgStockData, 1);

    auto *buttons = new QHBoxLayout;
    btnSave = TvxButton::filled(content(), "btnSave", QStringLiteral("ذخیره Ϳ"), AppLook::Green, 34);
    btnSave->setMinimumWidth(130);
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // start() needs the line model, since showDraft() reloads it, and runs before the view-only
    // settings so they apply to the filled fields.
    start();

    const bool viewOnly = m_mode == emView;
    btnSave->setVisible(!viewOnly);
    dtpckrSTOK_DOC_Date->setEnabled(!viewOnly);
    QList<QLineEdit *> fields{edtSTOK_DOC_No};
    if (delivery) {
        btnSTOK_CUST_Code_Select->setEnabled(!viewOnly);
        fields << edtSTOK_CUST_Code << edtCUST_Name << edtCUST_Tel1 << edtCUST_Mobile1;
    }
    for (QLineEdit *e : fields) {
        e->setReadOnly(viewOnly);
        AppLook::setReadOnlyLook(e, viewOnly);
    }
    sgStockData->setReadOnly(viewOnly);

    // Finishing an edit in the article cell opens the article or stock picker for that row.
    connect(m_lines, &DraftLinesModel::committed, this, [this](int row, int column) {
        if (column == StockLineTableModel::ColArticle)
            pickLine(row);
    });
    connect(btnSave, &TvxButton::clicked, this, &StockDocumentEditor::SaveDocument);
}

// The grid's model edits m_draft, which is gone before the base class deletes the child widgets: a
// cell editor still open would commit into it while being deleted. The grid goes first, telling no one.
StockDocumentEditor::~StockDocumentEditor()
{
    m_lines->disconnect(this);
    delete sgStockData;
}

void StockDocumentEditor::buildCustomerFields(QGridLayout *header)
{
    header->setVerticalSpacing(6);
    edtSTOK_CUST_Code = MasterGrid::field(content(), "edtSTOK_CUST_Code", 120);
    edtSTOK_CUST_Code->setPlaceholderText(QStringLiteral("انتخاب مشتری..."));
    edtSTOK_CUST_Code->installEventFilter(this);
    btnSTOK_CUST_Code_Select = TvxButton::filled(content(), "btnSTOK_CUST_Code_Select", QStringLiteral("Ֆ "), Palette::Navy, 28);
    btnSTOK_CUST_Code_Select->setFixedWidth(36);
    btnSTOK_CUST_Code_Select->setToolTip(QStringLiteral("انتخاب مشتری"));
    edtCUST_Name = MasterGrid::field(content(), "edtCUST_Name", 160);
    edtCUST_Tel1 = MasterGrid::field(content(), "edtCUST_Tel1", 110);
    edtCUST_Mobile1 = MasterGrid::field(content(), "edtCUST_Mobile1", 110);
    auto *codeBox = new QHBoxLayout;
    codeBox->setSpacing(4);
    codeBox->addWidget(edtSTOK_CUST_Code, 1);
    codeBox->addWidget(btnSTOK_CUST_Code_Select);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("کد مشتری :")), 0, 4);
    header->addLayout(codeBox, 0, 5);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("نام و نام خانوادگی :")), 1, 0);
    header->addWidget(edtCUST_Name, 1, 1);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تلفن ثابت :")), 1, 2);
    header->addWidget(edtCUST_Tel1, 1, 3);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تلفن همراه :")), 1, 4);
    header->addWidget(edtCUST_Mobile1, 1, 5);
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);
    connect(btnSTOK_CUST_Code_Select, &TvxButton::clicked, this, &StockDocumentEditor::pickCustomer);
}

void StockDocumentEditor::afterLoadFailure(const DbError &e)
{
    // Deferred so the error box appears once the event loop runs, also when the failure happened
    // inside the constructor; with this as context the call is dropped if the editor is gone by
    // then.
    QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
}

// A new document under the proposed number, or the stored one the lists chose.
void StockDocumentEditor::start()
{
    dtpckrSTOK_DOC_Date->setToday();
    const QString invoiceNo = m_draft.isDelivery() ? m_request.DeliveryInvoiceNo : QString();
    try {
        const StockDocumentStore store(TDM::instance().db());
        if (m_mode == emNew) {
            // A new document gets the next free number of its kind and today's date.
            m_draft = StockDocumentDraft::proposed(kind(), store.proposeNumber(kind()), dtpckrSTOK_DOC_Date->dateText());
            showDraft();
            if (!invoiceNo.trimmed().isEmpty())
                LoadInvoice(invoiceNo);
            return;
        }
        bool ok = false;
        // A selected number that does not parse, or a document no longer stored, leaves the editor
        // empty, as does a load that finds nothing.
        const qint64 number = m_request.SelectedStockDocNo.trimmed().toLongLong(&ok);
        const std::optional<StockDocument> doc = ok ? store.load(kind(), number) : std::nullopt;
        if (!doc) {
            showDraft(); // the editor stays empty
            return;
        }
        // The stored rows have no unit, so each line's scale is looked up through the store by
        // article code.
        m_draft = StockDocumentDraft::opened(*doc, [&store](const QString &code) { return store.articleScale(code); });
        showDraft();
        if (m_draft.isDelivery())
            LoadCustomer(doc->customerCode);
    } catch (const DbError &e) {
        // The grid still gets its blank line before the error is shown.
        showDraft();
        afterLoadFailure(e);
    }
}

void StockDocumentEditor::showDraft()
{
    // Header fields are written only when the draft has a number, so a failed or empty load keeps
    // the date of today set by start().
    if (!m_draft.numberText.isEmpty() || m_draft.openedNumber()) {
        edtSTOK_DOC_No->setText(m_draft.numberText);
        dtpckrSTOK_DOC_Date->loadStoredText(m_draft.date);
        if (edtSTOK_CUST_Code)
            edtSTOK_CUST_Code->setText(m_draft.customerCode);
    }
    // There is always a line to type into.
    if (m_draft.lines.isEmpty())
        m_draft.lines.append(StockLineTableModel::emptyLine());
    m_lines->reload();
}

StockDocumentDraft StockDocumentEditor::draft() const
{
    StockDocumentDraft d = m_draft;
    // The header fields are read only here, so m_draft itself never holds what was typed into
    // them; the number text is left untrimmed for the store's parser.
    d.numberText = edtSTOK_DOC_No->text();
    d.date = dtpckrSTOK_DOC_Date->dateText();
    d.customerCode = edtSTOK_CUST_Code ? edtSTOK_CUST_Code->text().trimmed() : QString();
    return d;
}

void StockDocumentEditor::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    // Focus is set on the first show only; the timer lets it land after the window is shown, and
    // it is dropped if the target widget is deleted first.
    if (m_focused)
        return;
    m_focused = true;
    if (edtSTOK_CUST_Code) {
        QTimer::singleShot(0, edtSTOK_CUST_Code, [e = edtSTOK_CUST_Code] { e->setFocus(); });
        return;
    }
    QTimer::singleShot(0, sgStockData, [g = sgStockData] {
        g->setFocus();
        g->setCurrentCell(0, StockLineTableModel::ColArticle);
    });
}

bool StockDocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the customer code opens the customer list instead of moving on; in view mode the
    // field is read only and Enter passes through.
    if (edtSTOK_CUST_Code && watched == edtSTOK_CUST_Code && ReadingOrderNavigator::isForwardEnter(event) &&
        !edtSTOK_CUST_Code->isReadOnly()) {
        pickCustomer();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

void StockDocumentEditor::LoadInvoice(const QString &invoiceNo)
{
    bool ok = false;
    const qint64 number = invoiceNo.trimmed().toLongLong(&ok);
    // A number that does not parse, or an editor that is not a delivery, takes nothing from the
    // invoice.
    if (!ok || !m_draft.isDelivery())
        return;
    try {
        const std::optional<InvoiceRecord> invoice = InvoiceStore(TDM::instance().db()).load(number);
        if (!invoice)
            return; // the screen stays empty
        LoadCustomer(invoice->customerCode);
        const StockDocumentStore stock(TDM::instance().db());
        QList<StockDraftLine> lines;
        for (const InvoiceItem &item : invoice->items) {
            // Invoice items without an article code make no line.
            if (item.articleCode.trimmed().isEmpty())
                continue;
            // The first serial still in stock, as the stock picker would fill it; the user may change it.
            StockDraftLine line;
            line.articleCode = item.articleCode.trimmed();
            if (const std::optional<StockItem> held = stock.inStock(line.articleCode)) {
                line.serial = held->serial;
                line.comment = held->comment;
            }
            // Quantities are rounded to whole pieces and never fall below 1: 2.4 gives 2, 2.5
            // gives 3 and 0.3 gives 1.
            line.quantity = QString::number(qMax<qint64>(1, qRound64(item.quantity)));
            line.scale = stock.articleScale(line.articleCode);
            lines << line;
        }
        // When the invoice gives no usable line, the blank line from showDraft() stays.
        if (!lines.isEmpty()) {
            m_draft.lines = lines;
            m_lines->reload();
        }
    } catch (const DbError &e) {
        afterLoadFailure(e);
    }
}

void StockDocumentEditor::LoadCustomer(const QString &code)
{
    if (!edtSTOK_CUST_Code)
        return;
    try {
        const std::optional<InvoiceCustomer> c = InvoiceStore(TDM::instance().db()).customer(code.trimmed());
        if (!c)
            return; // the fields stay as they were
        // The code field takes the stored code, so text typed around it is replaced by that code.
        edtSTOK_CUST_Code->setText(c->code);
        edtCUST_Name->setText(c->name);
        edtCUST_Tel1->setText(c->phone);
        edtCUST_Mobile1->setText(c->mobile);
        // Moves each field's view back to the beginning, so long names show from their start.
        for (QLineEdit *e : {edtSTOK_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1})
            e->setCursorPosition(0);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void StockDocumentEditor::LoadArticleIntoRow(int row, const QString &code)
{
    // Picker callbacks run later, when the lines may have changed, so the row is checked again.
    if (row < 0 || row >= m_draft.lines.size())
        return;
    try {
        const std::optional<ArticleRecord> a = ArticleStore(TDM::instance().db()).find(code.trimmed());
        if (!a)
            return;
        m_lines->setArticle(row, a->code.trimmed(), a->scale.trimmed());
        // After the article, the cursor moves on to the serial.
        sgStockData->setCurrentCell(row, StockLineTableModel::ColSerial);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void StockDocumentEditor::LoadStockItemIntoRow(int row, const QString &articleCode, const QString &serial)
{
    if (row < 0 || row >= m_draft.lines.size())
        return;
    try {
        const std::optional<StockItem> item = StockDocumentStore(TDM::instance().db()).inStock(articleCode, serial);
        if (!item)
            return;
        m_lines->setStockItem(row, item->articleCode, item->serial, item->comment, item->scale);
        // A chosen stock item already fills the serial, so the cursor goes straight to the
        // quantity.
        sgStockData->setCurrentCell(row, StockLineTableModel::ColQuantity);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void StockDocumentEditor::pickCustomer()
{
    if (m_mode == emView || !edtSTOK_CUST_Code)
        return;
    // The list may outlive the editor; the guard drops the pick when the editor has been closed.
    QPointer<StockDocumentEditor> self(this);
    TList::open(this, TList::Customers, edtSTOK_CUST_Code->text().trimmed(), [self](const TListPick &pick) {
        if (self)
            self->LoadCustomer(pick.code);
    });
}

void StockDocumentEditor::pickLine(int row)
{
    if (m_mode == emView)
        return;
    QPointer<StockDocumentEditor> self(this);
    const bool delivery = m_draft.isDelivery();
    // The row's current article code seeds the list's search; the row index is captured as it is
    // now.
    const QString typed = row >= 0 && row < m_draft.lines.size() ? m_draft.lines[row].articleCode : QString();
    TList::open(this, delivery ? TList::StockOnHand : TList::Articles, typed,
                [self, row, delivery](const TListPick &pick) {
                    if (!self)
                        return;
                    // A delivery takes the serial the user chose in the list, not merely the article's first one.
                    if (delivery)
                        self->LoadStockItemIntoRow(row, pick.code, pick.serial);
                    else
                        self->LoadArticleIntoRow(row, pick.code);
                    // Returns the user to the grid with the cell editor open, where the pick left
                    // the cursor.
                    self->sgStockData->setFocus();
                    self->sgStockData->editCurrentCell();
                });
}

void StockDocumentEditor::refuse(const StockSaveResult &r)
{
    TvxMessageBox::tell(this, kWarning, maWarning, r.message, kGotIt);
    // Header outcomes move the focus to their field; line outcomes go to the refused line below.
    switch (r.outcome) {
    case StockSaveOutcome::InvalidNumber:
    case StockSaveOutcome::NumberTaken: edtSTOK_DOC_No->setFocus(); return;
    case StockSaveOutcome::MissingCustomer:
    case StockSaveOutcome::UnknownCustomer:
        if (edtSTOK_CUST_Code)
            edtSTOK_CUST_Code->setFocus();
        return;
    default: break;
    }
    if (r.line >= 0) {
        sgStockData->setFocus();
        // Only an invalid quantity goes to the quantity cell; every other line outcome, such as a
        // missing serial, goes to the article cell.
        sgStockData->setCurrentCell(r.line, r.outcome == StockSaveOutcome::InvalidQuantity ? StockLineTableModel::ColQuantity
                                                                                         : StockLineTableModel::ColArticle);
    }
}

void StockDocumentEditor::SaveDocument()
{
    if (m_mode == emView)
        return;
    if (!RoleCheck::mayChange(this))
        return;
    StockDocumentSaving::Outcome saved;
    try {
        // The callback puts the saving step's questions, such as a shortfall, to the user as yes
        // or no.
        saved = StockDocumentSaving::save(TDM::instance().db(), draft(), [this](const QString &question) {
            return TvxMessageBox::ask(this, kWarning, maWarning, question, QStringLiteral("بله"), QStringLiteral("خیر"));
        });
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // A declined question leaves the editor open with nothing stored and no further message.
    if (saved.declined)
        return;
    if (!saved.result.saved()) {
        refuse(saved.result);
        return;
    }
    // Announces that stock rows changed before the notice, such as a moved number, is shown and
    // the screen closes.
    emit HandOver::instance().stocksChanged();
    if (!saved.notice.isEmpty())
        TvxMessageBox::tell(this, QStringLiteral("پیام"), maInfo, saved.notice, kGotIt);
    closeScreen();
}
