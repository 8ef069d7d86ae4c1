/*
 * Runs the invoice editor. The constructor puts one empty goods line and one empty cheque into
 * m_draft, builds the screen, sets today's dates and zero terms, then either asks the store for a
 * proposed number (new) or loads the stored invoice, and locks the widgets last for view mode. The
 * goods and cheque grids edit m_draft through their models, and each committed cell comes back
 * through itemCommitted, which either opens the article list or recomputes the total shown in
 * figures and words. The customer and article lists return their pick through callbacks that fill
 * the header or one line. Row i of the files grid shows m_draft.files[i], and a blank row is left
 * when there are no files.
 */
#include "TfrmInvoice.h"
#include "common/Palette.h"
#include "InvoiceChequeTableModel.h"
#include "InvoiceLineTableModel.h"
#include "common/ui/DraftLinesView.h"
#include "TfrmFormulaCalculate.h"
#include "TfrmInvoiceDetails.h"
#include "common/JalaliDate.h"
#include "common/NumberToWords.h"
#include "common/MoneyBounds.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/AttachedFileOpener.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/ui/TList.h"
#include "sales/InstallmentPayment.h"
#include "sales/InvoiceSaving.h"
#include "reports/PrintFormat.h"
#include "sales/CustomerBalance.h"
#include "sales/InvoiceStore.h"
#include "stock/StockDocumentStore.h"
#include "shell/ui/RoleCheck.h"
#include "sms/ui/InstallmentReminderPrompt.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

REGISTER_REQUESTED_SCREEN(TfrmInvoice, "frmInvoice");

namespace {
const QString kWarning = QStringLiteral("هشدار");

// Writes the double in the C locale with the fewest digits that read back as the same value, so
// 1250000.0 gives "1250000" and 0.5 gives "0.5", whatever the user's locale.
QString shortestText(double value) { return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest); }
} // namespace

std::optional<qint64> TfrmInvoice::wholeNumber(const QString &shown)
{
    // The text goes through AmountFieldFormat::plain first, so an amount field's displayed form is
    // read the same as the bare digits typed into it.
    return InvoiceDraft::readWholeNumber(AmountFieldFormat::plain(shown));
}

TfrmInvoice::TfrmInvoice(const OpenRequest &request, QWidget *parent)
    : ScreenFrame(QStringLiteral("ъ فاکتور فروش"), parent)
{
    setObjectName(QStringLiteral("frmInvoice"));
    m_mode = request.EditMode;
    m_selectedInvoiceNo = request.SelectedInvoiceNo;
    // A new invoice has no schedule yet, whatever the opener said.
    m_installmented = m_mode != emNew && request.SelectedInvoiceInstallmented;
    m_today = JalaliDate::today();
    // The default chooser accepts any file type; a cancelled dialog returns an empty path, and
    // btnFiles_AddClick then adds nothing.
    chooseFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("انتخاب فایل چک"), QString(),
                                            QStringLiteral("همه فایل ها (*)"));
    };
    // One empty line and one empty cheque to type into.
    m_draft.lines.append(InvoiceDraft::Line{});
    m_draft.cheques.append(InvoiceDraft::Cheque{});
    // Must follow the empty line and cheque above: buildScreen creates the grid models over
    // m_draft, and every widget used below exists only after it.
    buildScreen();

    dtpINVL_Date->setToday();
    dtpINVL_Start_Date->setToday();
    dtpINSM_Pay_Date->setToday();
    tmeINSM_Pay_Time->setTime(QTime::currentTime());
    for (QLineEdit *e : {edtINVL_Pay_Fee, edtINVL_INSM_Num, edtINVL_INSM_Fee, edtINVL_Pay_Day})
        e->setText(QStringLiteral("0"));
    // Shows the sum of the still empty draft; LoadInvoice computes it again once the stored lines
    // are in.
    RecalcInvoiceTotal();

    if (m_mode == emNew) {
        ProposeInvoiceNo();
    } else {
        LoadInvoice();
    }
    // Runs after loading so that it locks the fields LoadInvoice has just filled; new and edited
    // invoices stay editable.
    setViewOnly(m_mode == emView);
}

// The grids' models edit m_draft, which is gone before the base class deletes the child widgets: a
// cell editor still open would commit into it while being deleted. The grids go first, telling no one.
TfrmInvoice::~TfrmInvoice()
{
    // Dropping the models' connections to this editor keeps committed and rowsRemoved, fired while
    // the views go away, from reaching itemCommitted or RecalcInvoiceTotal on a half-destroyed
    // object.
    m_lines->disconnect(this);
    m_cheques->disconnect(this);
    delete sgInvoiceData;
    delete sgCheques;
}

void TfrmInvoice::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    // Only the first show moves the focus. The zero-delay timer lets the show finish first, and
    // because the field is the timer's context, the call is dropped if the field is deleted before
    // it runs.
    if (!m_focused) {
        m_focused = true;
        QTimer::singleShot(0, edtINVL_CUST_Code, [e = edtINVL_CUST_Code] { e->setFocus(); });
    }
}

bool TfrmInvoice::eventFilter(QObject *watched, QEvent *event)
{
    // Forward Enter in an editable customer-code field opens the customer list and is consumed; in
    // view mode the field is read-only, so Enter goes on to the base class.
    if (watched == edtINVL_CUST_Code && ReadingOrderNavigator::isForwardEnter(event) && !edtINVL_CUST_Code->isReadOnly()) {
        pickCustomer();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

void TfrmInvoice::ProposeInvoiceNo()
{
    try {
        // The number is kept in m_proposedNumber as well as shown in the number field.
        m_proposedNumber = InvoiceStore(TDM::instance().db()).proposeNumber();
        edtINVL_No->setText(QString::number(*m_proposedNumber));
    } catch (const DbError &e) {
        // This runs from the constructor, before the screen is shown, so the error is posted to
        // the event loop; the number field stays as built and m_proposedNumber stays unset.
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmInvoice::LoadInvoice()
{
    bool ok = false;
    // A number that does not parse as an integer after trimming, such as an empty one, loads
    // nothing, and no database call is made.
    const qint64 number = m_selectedInvoiceNo.trimmed().toLongLong(&ok);
    std::optional<InvoiceRecord> invoice;
    try {
        if (ok)
            invoice = InvoiceStore(TDM::instance().db()).load(number);
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
        // Nothing below runs after a failed load, so the draft keeps its one empty line and
        // cheque.
        return;
    }
    if (!invoice)
        return; // the screen keeps its defaults
    // Kept for the save: which stored invoice this is, its stamp as loaded, and the remaining
    // amount, which no field shows.
    m_openedNumber = invoice->number;
    m_loadedStamp = invoice->stamp;
    m_remaining = invoice->remaining;
    edtINVL_No->setText(QString::number(invoice->number));
    dtpINVL_Date->loadStoredText(invoice->date);
    edtINVL_Pay_Fee->setText(QString::number(invoice->prepayment));
    edtINVL_INSM_Num->setText(QString::number(invoice->installmentCount));
    edtINVL_INSM_Fee->setText(QString::number(invoice->installmentFee));
    edtINVL_Pay_Day->setText(QString::number(invoice->payDay));
    dtpINVL_Start_Date->loadStoredText(invoice->startDate);
    chkINVL_Cheque_Print->setChecked(invoice->printCheques);
    edtINVL_CUST_Code->setText(invoice->customerCode);
    // tellLate stays false here, so opening a stored invoice never warns about late installments.
    LoadCustomerIntoHeader(invoice->customerCode);

    // Only an invoice with a prepayment receipt overwrites today's date, time and empty mode; a
    // pay mode that is not in the list gives findText -1, leaving the box without a selection.
    if (const auto &receipt = invoice->prepaymentReceipt) {
        dtpINSM_Pay_Date->loadStoredText(receipt->payDate);
        tmeINSM_Pay_Time->setTime(QTime::fromString(receipt->payTime, QStringLiteral("HH:mm:ss")));
        edtINSM_Tracking_Code->setText(receipt->trackingCode);
        cbbINSM_Pay_Mode->setCurrentIndex(cbbINSM_Pay_Mode->findText(receipt->payMode));
    }

    // The lines keep the price sold at, not the article's price of today; the name and unit are the article's.
    m_draft = InvoiceDraft::fromRecord(*invoice);
    // If the article lookup fails, the error is reported and the lines keep the code and name
    // fromRecord gave them; a line whose article is no longer found keeps them as well.
    try {
        const ArticleStore articles(TDM::instance().db());
        for (InvoiceDraft::Line &line : m_draft.lines)
            if (const std::optional<ArticleRecord> a = articles.find(line.articleCode.trimmed())) {
                line.articleCode = a->code.trimmed();
                line.articleName = a->name.trimmed();
                line.scale = a->scale.trimmed();
            }
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
    // The grids always get a row to type into, even for an invoice stored without lines or
    // cheques.
    if (m_draft.lines.isEmpty())
        m_draft.lines.append(InvoiceDraft::Line{});
    if (m_draft.cheques.isEmpty())
        m_draft.cheques.append(InvoiceDraft::Cheque{});
    m_lines->reload();
    m_cheques->reload();
    // The cursor rests on the last line's quantity, where typing goes on.
    if (!invoice->items.isEmpty())
        sgInvoiceData->setCurrentCell(int(invoice->items.size()) - 1, ItemQuantity);
    // Writes the sum of the loaded lines, which the next two lines then overwrite with the stored
    // total and its words.
    RecalcInvoiceTotal();
    // The total as stored: the user may have typed over the sum.
    edtINVL_Total_Price->setText(QString::number(invoice->total));
    edtTotalWords->setText(NumberToWords(QString::number(invoice->total)).trimmed() + QStringLiteral(" ریال"));

    // Rows are rebuilt from m_draft.files in order, so the delete and view buttons can use the
    // grid row as the file index; the owner column gets the invoice number.
    sgFiles->setRowCount(0);
    for (const InvoiceFile &f : m_draft.files) {
        const int row = appendFileRow();
        setFileCell(row, FileId, QString::number(f.id));
        setFileCell(row, FileType, QStringLiteral("چک"));
        setFileCell(row, FileName, f.name);
        setFileCell(row, FilePath, f.path);
        setFileCell(row, FileOwner, QString::number(invoice->number));
    }
    if (sgFiles->rowCount() == 0)
        appendFileRow();
}

void TfrmInvoice::LoadCustomerIntoHeader(const QString &code, bool tellLate)
{
    try {
        const std::optional<InvoiceCustomer> c = InvoiceStore(TDM::instance().db()).customer(code.trimmed());
        // An unknown code changes nothing, so the header keeps what it showed.
        if (!c)
            return;
        // The balance is taken as of the computer's current date; the label turns the accent
        // colour only when something is late and is hidden when the balance text is empty.
        const CustomerBalance balance = CustomerBalance::of(TDM::instance().db(), c->code, QDate::currentDate());
        lblCustomerBalance->setText(balance.text());
        lblCustomerBalance->setStyleSheet(balance.late > 0 ? Palette::sheet(QStringLiteral("color: @Accent;")) : QString());
        lblCustomerBalance->setVisible(!balance.text().isEmpty());
        // A new sale to a customer who is behind: the desk sees it before it goes on.
        if (tellLate && balance.late > 0)
            TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning,
                                QStringLiteral("این مشتری %1 قسط معوق به مبلغ %2 ریال دارد؛ قدیمی ترین سررسید %3.")
                                    .arg(balance.lateRows)
                                    .arg(PrintFormat::amount(balance.late))
                                    .arg(balance.oldestLateDue),
                                QStringLiteral("متوجه شدم"));
        // The field takes the record's code, not the text that was typed or picked.
        edtINVL_CUST_Code->setText(c->code);
        edtCUST_Name->setText(c->name);
        edtCUST_Tel1->setText(c->phone);
        edtCUST_Mobile1->setText(c->mobile);
        // Cursor at 0 so that long values show their beginning.
        for (QLineEdit *e : {edtINVL_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1})
            e->setCursorPosition(0);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmInvoice::LoadArticleIntoRow(int row, const QString &code)
{
    // A row that is no longer in the draft, for example from a pick made before lines were
    // removed, is ignored.
    if (row < 0 || row >= m_draft.lines.size())
        return;
    try {
        const std::optional<ArticleRecord> a = ArticleStore(TDM::instance().db()).find(code.trimmed());
        if (!a)
            return;
        // The price in whole rials, as it would be typed.
        const std::optional<qint64> price = InvoiceDraft::readWholeNumber(shortestText(a->fee));
        m_lines->setArticle(row, a->code.trimmed(), a->name.trimmed(), a->scale.trimmed(), price.value_or(0));
        // The invoice's sum follows the line's new price at once.
        RecalcInvoiceTotal();
        // The cursor moves to the line's quantity, the next cell to type.
        sgInvoiceData->setCurrentCell(row, ItemQuantity);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmInvoice::itemCommitted(int row, int column)
{
    // A committed code cell opens the article list with the typed code; once the pick fills the
    // line, LoadArticleIntoRow recomputes the total.
    if (column == ItemCode) {
        pickArticle(row);
        return; // the picked article fills the line
    }
    RecalcInvoiceTotal();
}

void TfrmInvoice::RecalcInvoiceTotal()
{
    // A line without a total adds nothing here (the save names its row); a sum that wraps or passes
    // the bound is never shown as a figure: the save refuses it by name.
    InvoiceDraft readable;
    // Only the lines are copied into the scratch draft that itemsTotal sums; a line whose total()
    // is empty is left out, so it does not blank the sum of the others.
    for (const InvoiceDraft::Line &line : m_draft.lines)
        if (line.total())
            readable.lines << line;
    if (const std::optional<qint64> sum = readable.itemsTotal()) {
        edtINVL_Total_Price->setText(QString::number(*sum));
        edtTotalWords->setText(NumberToWords(QString::number(*sum)).trimmed() + QStringLiteral(" ریال"));
    } else {
        // The figure is cleared rather than showing a wrapped number, and the words field names
        // the bound through MoneyBounds instead.
        edtINVL_Total_Price->clear();
        edtTotalWords->setText(MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل")));
    }
    edtTotalWords->setCursorPosition(0);
}

void TfrmInvoice::pickCustomer()
{
    if (m_mode == emView)
        return;
    // The list gets the typed code, and the pick is loaded with tellLate true, so choosing a
    // customer who is behind brings up the warning.
    TList::open(this, TList::Customers, edtINVL_CUST_Code->text().trimmed(),
                [this](const TListPick &pick) { LoadCustomerIntoHeader(pick.code, true); });
}

void TfrmInvoice::pickArticle(int row)
{
    if (m_mode == emView)
        return;
    // QPointer lets the callback see that the editor was closed while the list was open, and then
    // do nothing.
    QPointer<TfrmInvoice> self(this);
    // A row beyond the draft opens the list with no code.
    const QString typed = row >= 0 && row < m_draft.lines.size() ? m_draft.lines[row].articleCode : QString();
    TList::open(this, TList::Articles, typed, [self, row](const TListPick &pick) {
        if (!self)
            return;
        self->LoadArticleIntoRow(row, pick.code);
        self->sgInvoiceData->setFocus();
        // The cell editor reopens only if the current row is still the picked one;
        // LoadArticleIntoRow put the cursor on its quantity when the article was found.
        if (self->sgInvoiceData->currentRow() == row)
            self->sgInvoiceData->editCurrentCell();
    });
}

void TfrmInvoice::openCalculator()
{
    if (m_mode == emView)
        return;
    CalculatorRequest request;
    request.CalculatorMode = CalculatorRequest::ForInvoice;
    // The calculator starts from the shown total, or 0 when the field is empty or not a whole
    // number.
    request.CalculatorInvoiceTotal = double(wholeNumber(edtINVL_Total_Price->text()).value_or(0));
    auto *dialog = new TfrmFormulaCalculate(request, this);
    // The dialog is modal through exec and deletes itself when closed; its applied signal is the
    // only way its figures reach the terms.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TfrmFormulaCalculate::applied, this, &TfrmInvoice::applyCalculator);
    dialog->exec();
}

void TfrmInvoice::applyCalculator(const CalculatorResult &figures)
{
    edtINVL_Pay_Fee->setText(shortestText(figures.CalculatorPrepayment));
    edtINVL_INSM_Num->setText(QString::number(figures.CalculatorInstallmentCount));
    edtINVL_INSM_Fee->setText(shortestText(figures.CalculatorInstallmentFee));
    // The focus moves to the pay day, the first term the calculator leaves unfilled.
    edtINVL_Pay_Day->setFocus();
}

void TfrmInvoice::resetFiles()
{
    // Only the grid is emptied, with one blank row left; m_draft.files is not touched.
    sgFiles->setRowCount(0);
    appendFileRow();
}

int TfrmInvoice::appendFileRow()
{
    const int row = sgFiles->rowCount();
    sgFiles->insertRow(row);
    // Every cell gets an item, so text can be read from any cell without a null check.
    for (int c = 0; c < sgFiles->columnCount(); ++c)
        sgFiles->setItem(row, c, new QTableWidgetItem);
    return row;
}

void TfrmInvoice::setFileCell(int row, int column, const QString &text)
{
    // item() is null for a cell that was never given one, so one is created before the text is
    // set.
    if (!sgFiles->item(row, column))
        sgFiles->setItem(row, column, new QTableWidgetItem);
    sgFiles->item(row, column)->setText(text);
}

void TfrmInvoice::btnFiles_AddClick()
{
    if (m_mode == emView || !chooseFile)
        return;
    const QString path = chooseFile(this);
    if (!path.isEmpty())
        addFile(path);
}

void TfrmInvoice::addFile(const QString &path)
{
    const QFileInfo info(path);
    // addFile returns the file's row. The grid grows only up to that row, so the first file fills
    // the blank row 0 instead of going below it. The shown id is row + 1, and the owner is
    // whatever invoice number the header holds now.
    const int row = m_draft.addFile(info.fileName(), QDir::toNativeSeparators(info.absoluteFilePath()));
    while (sgFiles->rowCount() <= row)
        appendFileRow();
    setFileCell(row, FileId, QString::number(row + 1));
    setFileCell(row, FileType, QStringLiteral("CHEQUE"));
    setFileCell(row, FileName, info.fileName());
    setFileCell(row, FilePath, QDir::toNativeSeparators(info.absoluteFilePath()));
    setFileCell(row, FileOwner, edtINVL_No->text().trimmed());
    sgFiles->setCurrentCell(row, FileId);
}

void TfrmInvoice::btnFiles_DeleteClick()
{
    if (m_mode == emView)
        return;
    const int row = sgFiles->currentRow();
    // Only a row backed by a file in the draft can be deleted; the blank row and no selection are
    // ignored.
    if (row < 0 || row >= m_draft.files.size())
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning,
                            QStringLiteral("در صورت حذف چک، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    // Draft and grid lose the same index, so they stay aligned; removing the last file leaves a
    // blank row.
    m_draft.removeFile(row);
    sgFiles->removeRow(row);
    if (sgFiles->rowCount() == 0)
        appendFileRow();
}

void TfrmInvoice::btnFiles_ViewClick()
{
    const int row = sgFiles->currentRow();
    // Not blocked in view mode. The blank row or no selection passes an empty path.
    const QString path = row >= 0 && row < m_draft.files.size() ? m_draft.files[row].path : QString();
    AttachedFileOpener::open(this, path);
}
