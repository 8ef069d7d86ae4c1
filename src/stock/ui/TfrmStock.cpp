/*
 * Builds the stock document editor. The constructor lays out the number field, the date and the
 * lines grid, then either proposes a new number or loads the document named by
 * Shared::SelectedStockDocNo, and locks every field in view mode. A commit in the article column
 * opens the article picker, and LoadArticleIntoRow writes the chosen article into the row.
 * SaveDocument checks the number and the lines, then passes them to StockDocumentStore together
 * with the number that was first loaded. On success it announces stocksChanged and closes. m_kind
 * is fixed in the constructor and selects the document kind for each proposal, load and save.
 */
#include "TfrmStock.h"
#include "StockLinesGrid.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/ui/MasterGrid.h"
#include "masterdata/ui/TList.h"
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

REGISTER_SCREEN(TfrmStock, "frmStock");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم!");

QString titleOf(StockKind kind)
{
    switch (kind) {
    case StockKind::Opening: return QStringLiteral("ց موجودی اول دوره");
    case StockKind::Return: return QStringLiteral("ց برگشت از خرید");
    default: return QStringLiteral("ց خرید کالا");
    }
}
} // namespace

// The kind is read twice, once here for the title and again into m_kind; an unknown
// Shared::StockDocKind falls back to Purchase in both.
TfrmStock::TfrmStock(QWidget *parent)
    : ScreenFrame(titleOf(StockDocument::kindOfEditor(Shared::StockDocKind).value_or(StockKind::Purchase)), parent)
{
    setObjectName(QStringLiteral("frmStock"));
    m_mode = Shared::StockEditMode;
    m_kind = StockDocument::kindOfEditor(Shared::StockDocKind).value_or(StockKind::Purchase);
    lblCaption = titleLabel();
    lblCaption->setObjectName(QStringLiteral("lblCaption"));

    auto *outer = new QVBoxLayout(content());
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(8);
    auto *header = new QGridLayout;
    header->setHorizontalSpacing(8);
    edtSTOK_DOC_No = new QLineEdit(content());
    edtSTOK_DOC_No->setObjectName(QStringLiteral("edtSTOK_DOC_No"));
    edtSTOK_DOC_No->setPlaceholderText(QStringLiteral("شماره سند..."));
    edtSTOK_DOC_No->setFixedHeight(28);
    edtSTOK_DOC_No->setMinimumWidth(120);
    edtSTOK_DOC_No->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    dtpckrSTOK_DOC_Date = new JalaliDateEdit(content());
    dtpckrSTOK_DOC_Date->setObjectName(QStringLiteral("dtpckrSTOK_DOC_Date"));
    dtpckrSTOK_DOC_Date->setFixedHeight(28);
    dtpckrSTOK_DOC_Date->setMinimumWidth(115);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("شماره سند :")), 0, 0);
    header->addWidget(edtSTOK_DOC_No, 0, 1);
    header->addWidget(MasterGrid::caption(content(), QStringLiteral("تاریخ :")), 0, 2);
    header->addWidget(dtpckrSTOK_DOC_Date, 0, 3);
    header->setColumnStretch(4, 1);
    outer->addLayout(header);

    sgStockData = new StockLinesGrid(content());
    sgStockData->setObjectName(QStringLiteral("sgStockData"));
    sgStockData->horizontalHeader()->setStretchLastSection(false);
    sgStockData->horizontalHeader()->setSectionResizeMode(StockLinesGrid::ColComment, QHeaderView::Stretch);
    outer->addWidget(sgStockData, 1);

    auto *buttons = new QHBoxLayout;
    btnSave = TvxButton::filled(content(), "btnSave", QStringLiteral("ذخیره Ϳ"), AppLook::Green, 34);
    btnSave->setMinimumWidth(130);
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // A pick left over from another screen is not this editor's.
    Shared::SelectedCustomerCode.clear();
    Shared::SelectedArticleCode.clear();

    // The date is set before loading, so a loaded document's stored date replaces today's date
    // while a new document keeps it.
    dtpckrSTOK_DOC_Date->setToday();
    // Both branches fill edtSTOK_DOC_No and the grid, so they must run after those widgets exist.
    if (m_mode == emNew)
        ProposeDocumentNo();
    else
        LoadDocument();

    // View mode hides the save button and makes the number, date and grid read-only; row selection
    // then marks whole lines.
    const bool viewOnly = m_mode == emView;
    btnSave->setVisible(!viewOnly);
    dtpckrSTOK_DOC_Date->setEnabled(!viewOnly);
    edtSTOK_DOC_No->setReadOnly(viewOnly);
    AppLook::setReadOnlyLook(edtSTOK_DOC_No, viewOnly);
    sgStockData->setReadOnly(viewOnly);
    if (viewOnly)
        sgStockData->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Connected after the load, so only commits made after construction reach itemCommitted.
    connect(sgStockData, &InvoiceEntryGrid::cellCommitted, this, &TfrmStock::itemCommitted);
    connect(btnSave, &TvxButton::clicked, this, &TfrmStock::SaveDocument);
}

void TfrmStock::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    // Only the first show moves focus. The singleShot defers it until the frame is shown, so the
    // grid can take focus with the cursor in the first row's article cell.
    if (!m_focused) {
        m_focused = true;
        QTimer::singleShot(0, sgStockData, [g = sgStockData] {
            g->setFocus();
            g->setCurrentCell(0, StockLinesGrid::ColArticle);
        });
    }
}

void TfrmStock::ProposeDocumentNo()
{
    try {
        // The proposal depends on m_kind, so each document kind has its own numbering.
        edtSTOK_DOC_No->setText(QString::number(StockDocumentStore(TDM::instance().db()).proposeNumber(m_kind)));
    } catch (const DbError &e) {
        // When this runs from the constructor, the error shows once the event loop runs rather
        // than while the screen is still being built.
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmStock::LoadDocument()
{
    bool ok = false;
    // The text is trimmed first, so " 12 " opens document 12. Text that is not a number leaves the
    // editor empty, as does a number with no stored document.
    const qint64 number = Shared::SelectedStockDocNo.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    try {
        const StockDocumentStore store(TDM::instance().db());
        const std::optional<StockDocument> doc = store.load(m_kind, number);
        if (!doc)
            return; // the editor stays empty
        // Kept for the save, which receives it as the number this editor opened; for a new
        // document it stays empty.
        m_openedNumber = doc->number;
        edtSTOK_DOC_No->setText(QString::number(doc->number));
        dtpckrSTOK_DOC_Date->loadStoredText(doc->date);
        // The grid asks the store for each article's scale while it fills the lines.
        sgStockData->load(doc->lines, [&store](const QString &code) { return store.articleScale(code); });
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmStock::itemCommitted(int row, int column)
{
    // Only a commit in the article column opens the picker; other columns need no lookup.
    if (column == StockLinesGrid::ColArticle)
        pickArticle(row);
}

void TfrmStock::pickArticle(int row)
{
    if (m_mode == emView)
        return;
    // The picker answers later through its callback, and the editor may be closed by then; the
    // QPointer turns that case into a no-op.
    QPointer<TfrmStock> self(this);
    // The picker starts from the text already typed in the row's article cell.
    TList::open(this, TList::Articles, sgStockData->text(row, StockLinesGrid::ColArticle), [self, row](const TListPick &pick) {
        if (!self)
            return;
        self->LoadArticleIntoRow(row, pick.code);
        self->sgStockData->setFocus();
        // When the article was found, LoadArticleIntoRow has moved the current cell to the serial
        // column, so editing resumes on the serial.
        if (QTableWidgetItem *it = self->sgStockData->currentItem())
            self->sgStockData->editItem(it);
    });
}

void TfrmStock::LoadArticleIntoRow(int row, const QString &code)
{
    // A row outside the grid, or a code that matches no article, leaves the grid unchanged.
    if (row < 0 || row >= sgStockData->rowCount())
        return;
    try {
        const std::optional<ArticleRecord> a = ArticleStore(TDM::instance().db()).find(code.trimmed());
        if (!a)
            return;
        sgStockData->setText(row, StockLinesGrid::ColArticle, a->code.trimmed());
        sgStockData->setText(row, StockLinesGrid::ColScale, a->scale.trimmed());
        sgStockData->setCurrentCell(row, StockLinesGrid::ColSerial);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmStock::SaveDocument()
{
    if (m_mode == emView)
        return;
    if (!RoleCheck::mayChange(this))
        return;
    QString message;
    // The number is checked before the lines, so a bad number is reported first; the message text
    // comes from parseNumber.
    const std::optional<qint64> number = StockDocumentStore::parseNumber(edtSTOK_DOC_No->text(), &message);
    if (!number) {
        TvxMessageBox::tell(this, kWarning, maWarning, message, kGotIt);
        edtSTOK_DOC_No->setFocus();
        return;
    }
    int badRow = -1;
    // On a bad line, badRow gives the row that receives the cursor, placed in its quantity column.
    const std::optional<QList<StockLine>> lines = sgStockData->lines(&message, &badRow);
    if (!lines) {
        TvxMessageBox::tell(this, kWarning, maWarning, message, kGotIt);
        sgStockData->setFocus();
        sgStockData->setCurrentCell(badRow, StockLinesGrid::ColQuantity);
        return;
    }
    StockDocument doc;
    doc.kind = m_kind;
    doc.number = *number;
    doc.date = dtpckrSTOK_DOC_Date->dateText();
    doc.lines = *lines;
    try {
        // m_openedNumber lets the store tell an edit of the opened document from a new one. Any
        // failure reported here leaves the editor open with its input intact.
        const StockSaveResult saved = StockDocumentStore(TDM::instance().db()).save(doc, m_openedNumber);
        if (!saved.saved()) {
            TvxMessageBox::tell(this, kWarning, maWarning, saved.message, kGotIt);
            // A failure tied to a line puts the cursor on that line's article. A taken or invalid
            // number puts it in the number field. Any other failure only shows the message.
            if (saved.line >= 0) {
                sgStockData->setFocus();
                sgStockData->setCurrentCell(saved.line, StockLinesGrid::ColArticle);
            } else if (saved.outcome == StockSaveOutcome::NumberTaken || saved.outcome == StockSaveOutcome::InvalidNumber) {
                edtSTOK_DOC_No->setFocus();
            }
            return;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // Screens listening on HandOver, such as the warehouse screen's documents list, read their
    // lists again. A database error above returns before this point, so a failed save announces
    // nothing.
    emit HandOver::instance().stocksChanged();
    closeScreen();
}
