/*
 * Builds the editor's widgets as a scrolling page of stacked panels: the header with number, date
 * and customer; the goods grid; the total with its words and the terms read as a two-line
 * sentence; the cheques beside their scanned files; the prepayment receipt; and the save button.
 * Both grid models are created over m_draft here, so buildScreen must run once the draft holds its
 * first line and cheque, and before anything touches the widgets. It also connects the buttons,
 * the goods model and the total field to the editor's slots. chequeAmountWidth sizes the cheque
 * amount column, setViewOnly locks or unlocks every input together, and static assertions tie the
 * editor's column enums to the models' numbering.
 */
#include "TfrmInvoice.h"
#include "common/Palette.h"
#include "lists/ui/MasterGrid.h"
#include "common/ui/DraftLinesView.h"
#include "InvoiceChequeTableModel.h"
#include "InvoiceLineTableModel.h"
#include "TfrmFormulaCalculate.h"
#include "TfrmInvoiceDetails.h"
#include "common/NumberToWords.h"
#include "common/MoneyBounds.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/GridLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "sales/InstallmentPayment.h"
#include "sales/CustomerBalance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// The invoice editor as laid out; what it does is in TfrmInvoice.cpp, its save in TfrmInvoiceSave.cpp.

namespace {
// The colour of the customer select, formula and file view buttons.
const QColor kBlue(0x1F, 0x49, 0x7C);

QLineEdit *amountField(QWidget *parent, const char *name, int minWidth)
{
    QLineEdit *e = MasterGrid::field(parent, name, minWidth);
    // The three amount fields (total, prepayment and installment fee) get the shared amount
    // format; wholeNumber strips it again when they are read.
    AmountFieldFormat::attach(e);
    return e;
}

JalaliDateEdit *dateField(QWidget *parent, const char *name)
{
    auto *d = new JalaliDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setFixedHeight(28);
    d->setMinimumWidth(115);
    return d;
}

QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #4B4B4B;"));
    return l;
}

QFrame *panel(QWidget *parent, const char *name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    // The style is selected by object name, so the white box and border apply to the frame itself
    // and not to the widgets inside it.
    p->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #DADBDC; }").arg(QLatin1String(name)));
    return p;
}

QLabel *panelTitle(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFont(AppLook::font(14, true));
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    return l;
}
} // namespace

void TfrmInvoice::buildScreen()
{
    // The page fills the screen when there is room and scrolls on a small screen, since
    // widgetResizable lets the scroll area size it.
    auto *scroll = new QScrollArea(content());
    scroll->setObjectName(QStringLiteral("scrInvoice"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pnlInvoicePage"));
    scroll->setWidget(page);
    auto *contentLayout = new QVBoxLayout(content());
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(scroll);

    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(8);

    // Header: number, date and customer.
    QFrame *header = panel(page, "pnlHeader");
    auto *hg = new QGridLayout(header);
    hg->setContentsMargins(12, 8, 12, 8);
    hg->setHorizontalSpacing(8);
    hg->setVerticalSpacing(6);
    edtINVL_No = MasterGrid::field(header, "edtINVL_No", 90);
    // At most 18 digits, always within qint64 (whose largest value has 19 digits); an empty field
    // passes the validator too.
    edtINVL_No->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), edtINVL_No));
    dtpINVL_Date = dateField(header, "dtpINVL_Date");
    edtINVL_CUST_Code = MasterGrid::field(header, "edtINVL_CUST_Code", 120);
    edtINVL_CUST_Code->setPlaceholderText(QStringLiteral("انتخاب مشتری..."));
    // Lets eventFilter turn a forward Enter in this field into opening the customer list.
    edtINVL_CUST_Code->installEventFilter(this);
    btnCustomerSelect = TvxButton::filled(header, "btnCustomerSelect", QStringLiteral("Ֆ "), kBlue, 28);
    btnCustomerSelect->setFixedWidth(36);
    btnCustomerSelect->setToolTip(QStringLiteral("انتخاب مشتری"));
    edtCUST_Name = MasterGrid::field(header, "edtCUST_Name", 160);
    edtCUST_Tel1 = MasterGrid::field(header, "edtCUST_Tel1", 110);
    edtCUST_Mobile1 = MasterGrid::field(header, "edtCUST_Mobile1", 110);
    auto *codeBox = new QHBoxLayout;
    codeBox->setSpacing(4);
    codeBox->addWidget(edtINVL_CUST_Code, 1);
    codeBox->addWidget(btnCustomerSelect);
    hg->addWidget(label(header, QStringLiteral("شماره فاکتور :")), 0, 0);
    hg->addWidget(edtINVL_No, 0, 1);
    hg->addWidget(label(header, QStringLiteral("تاریخ :")), 0, 2);
    hg->addWidget(dtpINVL_Date, 0, 3);
    hg->addWidget(label(header, QStringLiteral("کد مشتری :")), 0, 4);
    hg->addLayout(codeBox, 0, 5);
    hg->addWidget(label(header, QStringLiteral("نام و نام خانوادگی :")), 1, 0);
    hg->addWidget(edtCUST_Name, 1, 1);
    hg->addWidget(label(header, QStringLiteral("تلفن ثابت :")), 1, 2);
    hg->addWidget(edtCUST_Tel1, 1, 3);
    hg->addWidget(label(header, QStringLiteral("تلفن همراه :")), 1, 4);
    hg->addWidget(edtCUST_Mobile1, 1, 5);
    // What the chosen customer still owes, and how much of it is late.
    lblCustomerBalance = new QLabel(header);
    lblCustomerBalance->setObjectName(QStringLiteral("lblCustomerBalance"));
    lblCustomerBalance->setWordWrap(true);
    // Hidden until LoadCustomerIntoHeader has a balance to show; it spans all six columns of row
    // 2.
    lblCustomerBalance->hide();
    hg->addWidget(lblCustomerBalance, 2, 0, 1, 6);
    // Only the field columns stretch; the label columns keep their text width.
    for (int c : {1, 3, 5})
        hg->setColumnStretch(c, 1);
    outer->addWidget(header);

    // Goods.
    m_lines = new InvoiceLineTableModel(m_draft);
    sgInvoiceData = new DraftLinesView(m_lines, page);
    sgInvoiceData->setObjectName(QStringLiteral("sgInvoiceData"));
    sgInvoiceData->setMinimumHeight(150);
    // On a wide screen the article name takes the room left over.
    sgInvoiceData->horizontalHeader()->setStretchLastSection(false);
    sgInvoiceData->horizontalHeader()->setSectionResizeMode(ItemName, QHeaderView::Stretch);
    // A committed cell goes to itemCommitted, and removing rows recomputes the total.
    connect(m_lines, &DraftLinesModel::committed, this, &TfrmInvoice::itemCommitted);
    connect(m_lines, &DraftLinesModel::rowsRemoved, this, &TfrmInvoice::RecalcInvoiceTotal);
    outer->addWidget(sgInvoiceData, 2);

    // Total and terms.
    QFrame *terms = panel(page, "pnlTerms");
    auto *tv = new QVBoxLayout(terms);
    tv->setContentsMargins(12, 8, 12, 8);
    tv->setSpacing(6);
    edtINVL_Total_Price = amountField(terms, "edtINVL_Total_Price", 150);
    edtTotalWords = MasterGrid::field(terms, "edtTotalWords", 200);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(label(terms, QStringLiteral("جمع مبلغ کل (ریال) :")));
    totalRow->addWidget(edtINVL_Total_Price);
    totalRow->addSpacing(10);
    totalRow->addWidget(label(terms, QStringLiteral("مبلغ قابل پرداخت به حروف :")));
    totalRow->addWidget(edtTotalWords, 1);
    tv->addLayout(totalRow);

    edtINVL_Pay_Fee = amountField(terms, "edtINVL_Pay_Fee", 120);
    edtINVL_INSM_Num = MasterGrid::field(terms, "edtINVL_INSM_Num", 60);
    // The tooltip names the largest installment count that MoneyBounds allows.
    edtINVL_INSM_Num->setToolTip(QStringLiteral("از 0 تا %1 قسط").arg(MoneyBounds::kMaxInstallments));
    edtINVL_INSM_Fee = amountField(terms, "edtINVL_INSM_Fee", 120);
    for (QLineEdit *e : {edtINVL_Total_Price, edtINVL_Pay_Fee, edtINVL_INSM_Fee})
        e->setToolTip(QStringLiteral("حداکثر 1,000,000,000,000,000 ریال"));
    edtINVL_Pay_Day = MasterGrid::field(terms, "edtINVL_Pay_Day", 60);
    dtpINVL_Start_Date = dateField(terms, "dtpINVL_Start_Date");
    chkINVL_Cheque_Print = new QCheckBox(QStringLiteral("مشخصات چک در فاکتور چاپ شود."), terms);
    chkINVL_Cheque_Print->setObjectName(QStringLiteral("chkINVL_Cheque_Print"));
    btnFormulaCalculate = TvxButton::filled(terms, "btnFormulaCalculate", QStringLiteral(" محاسبه فرمول у"), kBlue, 30);
    btnFormulaCalculate->setMinimumWidth(140);
    // The terms read as one sentence, in two lines.
    auto *sentence1 = new QHBoxLayout;
    sentence1->setSpacing(6);
    sentence1->addWidget(label(terms, QStringLiteral("پرداخت مبلغ ")));
    sentence1->addWidget(edtINVL_Pay_Fee);
    sentence1->addWidget(label(terms, QStringLiteral("ریال نقدی و مابقی در")));
    sentence1->addWidget(edtINVL_INSM_Num);
    sentence1->addWidget(label(terms, QStringLiteral("قسط و هر قسط به مبلغ ")));
    sentence1->addWidget(edtINVL_INSM_Fee);
    sentence1->addStretch(1);
    sentence1->addWidget(btnFormulaCalculate);
    auto *sentence2 = new QHBoxLayout;
    sentence2->setSpacing(6);
    sentence2->addWidget(label(terms, QStringLiteral("ریال که موعد پرداخت آن ")));
    sentence2->addWidget(edtINVL_Pay_Day);
    sentence2->addWidget(label(terms, QStringLiteral("ام هر ماه از تاریخ")));
    sentence2->addWidget(dtpINVL_Start_Date);
    sentence2->addWidget(label(terms, QStringLiteral("می باشد.")));
    sentence2->addStretch(1);
    sentence2->addWidget(chkINVL_Cheque_Print);
    tv->addLayout(sentence1);
    tv->addLayout(sentence2);
    outer->addWidget(terms);

    // Cheques and their scanned files, side by side.
    auto *chequesRow = new QHBoxLayout;
    chequesRow->setSpacing(8);
    QFrame *cheques = panel(page, "pnlCheques");
    auto *cv = new QVBoxLayout(cheques);
    cv->setContentsMargins(8, 6, 8, 8);
    cv->addWidget(panelTitle(cheques, QStringLiteral("مشخصات چک های پرداختی")));
    m_cheques = new InvoiceChequeTableModel(m_draft);
    sgCheques = new DraftLinesView(m_cheques, cheques);
    sgCheques->setObjectName(QStringLiteral("sgCheques"));
    sgCheques->setMinimumHeight(110);
    // The text columns share the panel's width, so nothing hides behind a scroll bar; the amount
    // keeps room for its largest figure, whose first digit would otherwise be cut on a small screen.
    sgCheques->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every column stretches except the amount, which keeps a fixed width. Since the amount is the
    // last column, stretching the last section is turned off too; otherwise it would still grow.
    sgCheques->horizontalHeader()->setSectionResizeMode(ChequeAmount, QHeaderView::Fixed);
    sgCheques->horizontalHeader()->setStretchLastSection(false);
    sgCheques->setColumnWidth(ChequeAmount, chequeAmountWidth(sgCheques));
    cv->addWidget(sgCheques);
    chequesRow->addWidget(cheques, 3);

    QFrame *files = panel(page, "pnlFiles");
    auto *fv = new QVBoxLayout(files);
    fv->setContentsMargins(8, 6, 8, 8);
    fv->addWidget(panelTitle(files, QStringLiteral("الصاق چک های پرداختی")));
    sgFiles = new QTableWidget(files);
    sgFiles->setObjectName(QStringLiteral("sgFiles"));
    // Columns follow FileColumn; the type, path and owner columns are hidden, so only the number
    // and the file name show.
    sgFiles->setColumnCount(5);
    sgFiles->setHorizontalHeaderLabels({QStringLiteral("ردیف"), QStringLiteral("نوع مدرک"), QStringLiteral("نام فایل"),
                                        QStringLiteral("محل ذخیره"), QStringLiteral("کدملی مشتری فایل")});
    sgFiles->setColumnWidth(FileId, 70);
    sgFiles->setColumnWidth(FileName, 320);
    for (int c : {FileType, FilePath, FileOwner})
        sgFiles->setColumnHidden(c, true);
    sgFiles->horizontalHeader()->setSectionResizeMode(FileName, QHeaderView::Stretch);
    sgFiles->verticalHeader()->setVisible(false);
    sgFiles->verticalHeader()->setDefaultSectionSize(25);
    // Cells cannot be edited, and a single whole row is selected, whose currentRow the delete and
    // view buttons use.
    sgFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFiles->setMinimumHeight(110);
    ApplyGridLookTo(sgFiles, false);
    fv->addWidget(sgFiles);
    auto *fileButtons = new QHBoxLayout;
    btnFiles_Add = TvxButton::filled(files, "btnFiles_Add", QStringLiteral("افزودن چک Ϛ"), AppLook::Green, 30);
    btnFiles_Delete = TvxButton::filled(files, "btnFiles_Delete", QStringLiteral("حذف چک ϱ"), AppLook::TitleRed, 30);
    btnFiles_View = TvxButton::filled(files, "btnFiles_View", QStringLiteral("مشاهده چک ϼ"), kBlue, 30);
    for (TvxButton *b : {btnFiles_Add, btnFiles_Delete, btnFiles_View}) {
        b->setMinimumWidth(100);
        fileButtons->addWidget(b);
    }
    fileButtons->addStretch(1);
    fv->addLayout(fileButtons);
    chequesRow->addWidget(files, 2);
    outer->addLayout(chequesRow, 1);

    // How the prepayment was received.
    QFrame *prepayment = panel(page, "pnlPrepayment");
    auto *pv = new QHBoxLayout(prepayment);
    pv->setContentsMargins(12, 6, 12, 6);
    pv->setSpacing(6);
    dtpINSM_Pay_Date = dateField(prepayment, "dtpINSM_Pay_Date");
    tmeINSM_Pay_Time = new QTimeEdit(prepayment);
    tmeINSM_Pay_Time->setObjectName(QStringLiteral("tmeINSM_Pay_Time"));
    // Left to right before the format, which mirrors its sections in a right-to-left field.
    tmeINSM_Pay_Time->setLayoutDirection(Qt::LeftToRight);
    tmeINSM_Pay_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tmeINSM_Pay_Time->setFixedHeight(28);
    tmeINSM_Pay_Time->setMinimumWidth(90);
    edtINSM_Tracking_Code = MasterGrid::field(prepayment, "edtINSM_Tracking_Code", 110);
    cbbINSM_Pay_Mode = new QComboBox(prepayment);
    cbbINSM_Pay_Mode->setObjectName(QStringLiteral("cbbINSM_Pay_Mode"));
    cbbINSM_Pay_Mode->addItems(InstallmentPayment::payModes());
    // No pay mode is chosen until the user picks one, and LoadInvoice sets one only from a stored
    // receipt.
    cbbINSM_Pay_Mode->setCurrentIndex(-1);
    cbbINSM_Pay_Mode->setToolTip(QStringLiteral("با انتخاب نحوه پرداخت، پیش پرداخت هنگام قسط بندی به عنوان اولین پرداخت با رسید ثبت می شود."));
    cbbINSM_Pay_Mode->setFixedHeight(28);
    cbbINSM_Pay_Mode->setMinimumWidth(130);
    pv->addWidget(label(prepayment, QStringLiteral("پیش پرداخت در تاریخ")));
    pv->addWidget(dtpINSM_Pay_Date);
    pv->addWidget(label(prepayment, QStringLiteral("ساعت")));
    pv->addWidget(tmeINSM_Pay_Time);
    pv->addWidget(label(prepayment, QStringLiteral("با کدرهگیری")));
    pv->addWidget(edtINSM_Tracking_Code, 1);
    pv->addWidget(label(prepayment, QStringLiteral("به صورت")));
    pv->addWidget(cbbINSM_Pay_Mode);
    pv->addWidget(label(prepayment, QStringLiteral("دریافت گردید.")));
    outer->addWidget(prepayment);

    auto *buttons = new QHBoxLayout;
    btnInvoice_Save = TvxButton::filled(page, "btnInvoice_Save", QStringLiteral("ذخیره Ϳ"), AppLook::Green, 34);
    btnInvoice_Save->setMinimumWidth(130);
    buttons->addWidget(btnInvoice_Save);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // Leaves the one blank file row before any invoice is loaded.
    resetFiles();
    connect(btnCustomerSelect, &TvxButton::clicked, this, &TfrmInvoice::pickCustomer);
    connect(btnFormulaCalculate, &TvxButton::clicked, this, &TfrmInvoice::openCalculator);
    connect(btnFiles_Add, &TvxButton::clicked, this, &TfrmInvoice::btnFiles_AddClick);
    connect(btnFiles_Delete, &TvxButton::clicked, this, &TfrmInvoice::btnFiles_DeleteClick);
    connect(btnFiles_View, &TvxButton::clicked, this, &TfrmInvoice::btnFiles_ViewClick);
    connect(btnInvoice_Save, &TvxButton::clicked, this, &TfrmInvoice::SaveInvoice);
    // A total typed over the sum gets its words too, so the details dialog shows them alike.
    connect(edtINVL_Total_Price, &QLineEdit::textEdited, this, [this] {
        const QString plain = AmountFieldFormat::plain(edtINVL_Total_Price->text());
        // An empty field reads as 0 for the words.
        edtTotalWords->setText(NumberToWords(plain.isEmpty() ? QStringLiteral("0") : plain).trimmed() + QStringLiteral(" ریال"));
    });
}

// The editor names the grids' columns as their models number them.
static_assert(int(TfrmInvoice::ItemCode) == int(InvoiceLineTableModel::ColCode) &&
              int(TfrmInvoice::ItemQuantity) == int(InvoiceLineTableModel::ColQuantity) &&
              int(TfrmInvoice::ItemPrice) == int(InvoiceLineTableModel::ColPrice) &&
              int(TfrmInvoice::ItemTotal) == int(InvoiceLineTableModel::ColTotal));
static_assert(int(TfrmInvoice::ChequeAmount) == int(InvoiceChequeTableModel::ColAmount));

int TfrmInvoice::chequeAmountWidth(const QTableView *grid)
{
    // The figure is measured in the cell font and the column title in the header font, since the
    // two can differ.
    const QFontMetrics cells(grid->font());
    const QFontMetrics header(grid->horizontalHeader()->font());
    const int figure = cells.horizontalAdvance(QStringLiteral("99,999,999,999"));
    const QString title = grid->model() ? grid->model()->headerData(ChequeAmount, Qt::Horizontal).toString() : QString();
    // Room for the cell's own margins and frame on both sides.
    return qMax(figure, header.horizontalAdvance(title)) + 24;
}

void TfrmInvoice::setViewOnly(bool viewOnly)
{
    // The save button is hidden rather than disabled, so view mode has no way to save.
    btnInvoice_Save->setVisible(!viewOnly);
    // btnFiles_View is not in this list, so attached files can still be opened in view mode.
    for (QWidget *w : std::initializer_list<QWidget *>{btnCustomerSelect, btnFormulaCalculate, btnFiles_Add, btnFiles_Delete,
                                                       chkINVL_Cheque_Print, dtpINVL_Date, dtpINVL_Start_Date,
                                                       dtpINSM_Pay_Date, tmeINSM_Pay_Time, cbbINSM_Pay_Mode})
        w->setEnabled(!viewOnly);
    for (QLineEdit *e : {edtINVL_No, edtINVL_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1, edtINVL_Total_Price,
                         edtTotalWords, edtINVL_Pay_Fee, edtINVL_INSM_Num, edtINVL_INSM_Fee, edtINVL_Pay_Day,
                         edtINSM_Tracking_Code}) {
        // Read-only rather than disabled, so the values can still be selected and copied; AppLook
        // gives them the read-only look.
        e->setReadOnly(viewOnly);
        AppLook::setReadOnlyLook(e, viewOnly);
    }
    // DraftLinesView blocks editing in both grids while they stay browsable.
    sgInvoiceData->setReadOnly(viewOnly);
    sgCheques->setReadOnly(viewOnly);
}
