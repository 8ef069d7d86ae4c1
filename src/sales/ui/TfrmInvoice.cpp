#include "TfrmInvoice.h"
#include "InvoiceEntryGrid.h"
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
#include "data/HandOver.h"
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

REGISTER_SCREEN(TfrmInvoice, "frmInvoice");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");
const QColor kBlue(0x1F, 0x49, 0x7C);

QLineEdit *field(QWidget *parent, const char *name, int minWidth)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedHeight(28);
    e->setMinimumWidth(minWidth);
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return e;
}

QLineEdit *amountField(QWidget *parent, const char *name, int minWidth)
{
    QLineEdit *e = field(parent, name, minWidth);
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
    p->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #DADBDC; }").arg(QLatin1String(name)));
    return p;
}

QLabel *panelTitle(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFont(AppLook::font(14, true));
    l->setStyleSheet(QStringLiteral("color: #E2001A;"));
    return l;
}

// A whole number typed into a field (separators and Persian digits allowed); nullopt when it is not one.
// An empty field counts as 0.
std::optional<qint64> wholeNumber(const QString &shown)
{
    return InvoiceDraft::readWholeNumber(AmountFieldFormat::plain(shown));
}

// A quantity may have a fraction (metres, kilograms).
std::optional<double> quantity(const QString &shown)
{
    return InvoiceDraft::readQuantity(AmountFieldFormat::plain(shown));
}

QString shortestText(double value) { return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest); }
} // namespace

TfrmInvoice::TfrmInvoice(QWidget *parent) : ScreenFrame(QStringLiteral("ъ فاکتور فروش"), parent)
{
    setObjectName(QStringLiteral("frmInvoice"));
    m_mode = Shared::InvoiceEditMode;
    m_today = JalaliDate::today();
    chooseFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("انتخاب فایل چک"), QString(),
                                            QStringLiteral("همه فایل ها (*)"));
    };
    buildScreen();

    dtpINVL_Date->setToday();
    dtpINVL_Start_Date->setToday();
    dtpINSM_Pay_Date->setToday();
    tmeINSM_Pay_Time->setTime(QTime::currentTime());
    for (QLineEdit *e : {edtINVL_Pay_Fee, edtINVL_INSM_Num, edtINVL_INSM_Fee, edtINVL_Pay_Day})
        e->setText(QStringLiteral("0"));
    RecalcInvoiceTotal();

    // A pick or a calculation left over from another screen is not this editor's.
    Shared::SelectedCustomerCode.clear();
    Shared::SelectedArticleCode.clear();
    Shared::CalculatorApplied = false;
    Shared::CalculatorPrepayment = 0;
    Shared::CalculatorInstallmentCount = 0;
    Shared::CalculatorInstallmentFee = 0;
    connect(&HandOver::instance(), &HandOver::calculatorApplied, this, &TfrmInvoice::applyCalculator);

    if (m_mode == emNew) {
        Shared::SelectedInvoiceInstallmented = false;
        ProposeInvoiceNo();
    } else {
        LoadInvoice();
    }
    setViewOnly(m_mode == emView);
}

void TfrmInvoice::buildScreen()
{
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
    edtINVL_No = field(header, "edtINVL_No", 90);
    edtINVL_No->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), edtINVL_No));
    dtpINVL_Date = dateField(header, "dtpINVL_Date");
    edtINVL_CUST_Code = field(header, "edtINVL_CUST_Code", 120);
    edtINVL_CUST_Code->setPlaceholderText(QStringLiteral("انتخاب مشتری..."));
    edtINVL_CUST_Code->installEventFilter(this);
    btnCustomerSelect = TvxButton::filled(header, "btnCustomerSelect", QStringLiteral("Ֆ "), kBlue, 28);
    btnCustomerSelect->setFixedWidth(36);
    btnCustomerSelect->setToolTip(QStringLiteral("انتخاب مشتری"));
    edtCUST_Name = field(header, "edtCUST_Name", 160);
    edtCUST_Tel1 = field(header, "edtCUST_Tel1", 110);
    edtCUST_Mobile1 = field(header, "edtCUST_Mobile1", 110);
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
    lblCustomerBalance->hide();
    hg->addWidget(lblCustomerBalance, 2, 0, 1, 6);
    for (int c : {1, 3, 5})
        hg->setColumnStretch(c, 1);
    outer->addWidget(header);

    // Goods.
    sgInvoiceData = new InvoiceEntryGrid({{QStringLiteral("ردیف"), 60, false, false},
                                          {QStringLiteral("کد کالا"), 120, true, false},
                                          {QStringLiteral("شرح کالا"), 250, true, false},
                                          {QStringLiteral("تعداد / مقدار"), 100, true, false},
                                          {QStringLiteral("واحد"), 80, true, false},
                                          {QStringLiteral("فی (ریال)"), 120, true, true},
                                          {QStringLiteral("مبلغ کل (ریال)"), 120, false, true}},
                                         true, true, page);
    sgInvoiceData->setObjectName(QStringLiteral("sgInvoiceData"));
    sgInvoiceData->setMinimumHeight(150);
    // On a wide screen the article name takes the room left over.
    sgInvoiceData->horizontalHeader()->setStretchLastSection(false);
    sgInvoiceData->horizontalHeader()->setSectionResizeMode(ItemName, QHeaderView::Stretch);
    connect(sgInvoiceData, &InvoiceEntryGrid::cellCommitted, this, &TfrmInvoice::itemCommitted);
    outer->addWidget(sgInvoiceData, 2);

    // Total and terms.
    QFrame *terms = panel(page, "pnlTerms");
    auto *tv = new QVBoxLayout(terms);
    tv->setContentsMargins(12, 8, 12, 8);
    tv->setSpacing(6);
    edtINVL_Total_Price = amountField(terms, "edtINVL_Total_Price", 150);
    edtTotalWords = field(terms, "edtTotalWords", 200);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(label(terms, QStringLiteral("جمع مبلغ کل (ریال) :")));
    totalRow->addWidget(edtINVL_Total_Price);
    totalRow->addSpacing(10);
    totalRow->addWidget(label(terms, QStringLiteral("مبلغ قابل پرداخت به حروف :")));
    totalRow->addWidget(edtTotalWords, 1);
    tv->addLayout(totalRow);

    edtINVL_Pay_Fee = amountField(terms, "edtINVL_Pay_Fee", 120);
    edtINVL_INSM_Num = field(terms, "edtINVL_INSM_Num", 60);
    edtINVL_INSM_Num->setToolTip(QStringLiteral("از 0 تا %1 قسط").arg(MoneyBounds::kMaxInstallments));
    edtINVL_INSM_Fee = amountField(terms, "edtINVL_INSM_Fee", 120);
    for (QLineEdit *e : {edtINVL_Total_Price, edtINVL_Pay_Fee, edtINVL_INSM_Fee})
        e->setToolTip(QStringLiteral("حداکثر 1,000,000,000,000,000 ریال"));
    edtINVL_Pay_Day = field(terms, "edtINVL_Pay_Day", 60);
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
    sgCheques = new InvoiceEntryGrid({{QStringLiteral("نام بانک"), 150, true, false},
                                      {QStringLiteral("شعبه بانک"), 100, true, false},
                                      {QStringLiteral("شماره حساب"), 150, true, false},
                                      {QStringLiteral("شماره چک"), 150, true, false},
                                      {QStringLiteral("مبلغ چک (ریال)"), 120, true, true}},
                                     false, false, cheques);
    sgCheques->setObjectName(QStringLiteral("sgCheques"));
    sgCheques->setMinimumHeight(110);
    // The text columns share the panel's width, so nothing hides behind a scroll bar; the amount
    // keeps room for its largest figure, whose first digit would otherwise be cut on a small screen.
    sgCheques->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgCheques->horizontalHeader()->setSectionResizeMode(ChequeAmount, QHeaderView::Fixed);
    sgCheques->horizontalHeader()->setStretchLastSection(false);
    sgCheques->setColumnWidth(ChequeAmount, chequeAmountWidth(sgCheques));
    connect(sgCheques, &InvoiceEntryGrid::cellCommitted, this, [this](int row, int) { readCheque(row); });
    cv->addWidget(sgCheques);
    chequesRow->addWidget(cheques, 3);

    QFrame *files = panel(page, "pnlFiles");
    auto *fv = new QVBoxLayout(files);
    fv->setContentsMargins(8, 6, 8, 8);
    fv->addWidget(panelTitle(files, QStringLiteral("الصاق چک های پرداختی")));
    sgFiles = new QTableWidget(files);
    sgFiles->setObjectName(QStringLiteral("sgFiles"));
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
    edtINSM_Tracking_Code = field(prepayment, "edtINSM_Tracking_Code", 110);
    cbbINSM_Pay_Mode = new QComboBox(prepayment);
    cbbINSM_Pay_Mode->setObjectName(QStringLiteral("cbbINSM_Pay_Mode"));
    cbbINSM_Pay_Mode->addItems(InstallmentPayment::payModes());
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
        edtTotalWords->setText(NumberToWords(plain.isEmpty() ? QStringLiteral("0") : plain).trimmed() + QStringLiteral(" ریال"));
    });
}

void TfrmInvoice::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    if (!m_focused) {
        m_focused = true;
        QTimer::singleShot(0, edtINVL_CUST_Code, [e = edtINVL_CUST_Code] { e->setFocus(); });
    }
}

bool TfrmInvoice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtINVL_CUST_Code && ReadingOrderNavigator::isForwardEnter(event) && !edtINVL_CUST_Code->isReadOnly()) {
        pickCustomer();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

void TfrmInvoice::ProposeInvoiceNo()
{
    try {
        m_proposedNumber = InvoiceStore(TDM::instance().db()).proposeNumber();
        edtINVL_No->setText(QString::number(*m_proposedNumber));
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
}

void TfrmInvoice::LoadInvoice()
{
    bool ok = false;
    const qint64 number = Shared::SelectedInvoiceNo.trimmed().toLongLong(&ok);
    std::optional<InvoiceRecord> invoice;
    try {
        if (ok)
            invoice = InvoiceStore(TDM::instance().db()).load(number);
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
        return;
    }
    if (!invoice)
        return; // the screen keeps its defaults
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
    LoadCustomerIntoHeader(invoice->customerCode);

    if (const auto &receipt = invoice->prepaymentReceipt) {
        dtpINSM_Pay_Date->loadStoredText(receipt->payDate);
        tmeINSM_Pay_Time->setTime(QTime::fromString(receipt->payTime, QStringLiteral("HH:mm:ss")));
        edtINSM_Tracking_Code->setText(receipt->trackingCode);
        cbbINSM_Pay_Mode->setCurrentIndex(cbbINSM_Pay_Mode->findText(receipt->payMode));
    }

    m_draft = InvoiceDraft::fromRecord(*invoice);
    sgInvoiceData->setRowCount(0);
    for (int i = 0; i < invoice->items.size(); ++i) {
        const InvoiceItem &item = invoice->items[i];
        const int row = sgInvoiceData->appendEmptyRow();
        sgInvoiceData->setText(row, ItemRow, QString::number(item.row));
        sgInvoiceData->setText(row, ItemCode, item.articleCode);
        LoadArticleIntoRow(row, item.articleCode);
        // The price sold at, not the article's price of today.
        InvoiceDraft::Line &line = m_draft.lines[i];
        line.quantity = item.quantity;
        line.unitPrice = item.unitPrice;
        sgInvoiceData->setText(row, ItemQuantity, shortestText(item.quantity));
        sgInvoiceData->setText(row, ItemPrice, QString::number(item.unitPrice));
        const std::optional<qint64> total = line.total();
        sgInvoiceData->setText(row, ItemTotal, total ? QString::number(*total) : QString());
    }
    if (sgInvoiceData->rowCount() == 0)
        sgInvoiceData->appendEmptyRow();
    RecalcInvoiceTotal();
    // The total as stored: the user may have typed over the sum.
    edtINVL_Total_Price->setText(QString::number(invoice->total));
    edtTotalWords->setText(NumberToWords(QString::number(invoice->total)).trimmed() + QStringLiteral(" ریال"));

    sgCheques->setRowCount(0);
    for (const InvoiceCheque &c : invoice->cheques) {
        const int row = sgCheques->appendEmptyRow();
        sgCheques->setText(row, 0, c.bank);
        sgCheques->setText(row, 1, c.branch);
        sgCheques->setText(row, 2, c.accountNo);
        sgCheques->setText(row, 3, c.chequeNo);
        sgCheques->setText(row, 4, QString::number(c.amount));
    }
    if (sgCheques->rowCount() == 0)
        sgCheques->appendEmptyRow();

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
        if (!c)
            return;
        const CustomerBalance balance = CustomerBalance::of(TDM::instance().db(), c->code, QDate::currentDate());
        lblCustomerBalance->setText(balance.text());
        lblCustomerBalance->setStyleSheet(balance.late > 0 ? QStringLiteral("color: #E2001A;") : QString());
        lblCustomerBalance->setVisible(!balance.text().isEmpty());
        // A new sale to a customer who is behind: the desk sees it before it goes on.
        if (tellLate && balance.late > 0)
            TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning,
                                QStringLiteral("این مشتری %1 قسط معوق به مبلغ %2 ریال دارد؛ قدیمی ترین سررسید %3.")
                                    .arg(balance.lateRows)
                                    .arg(PrintFormat::amount(balance.late))
                                    .arg(balance.oldestLateDue),
                                QStringLiteral("متوجه شدم"));
        edtINVL_CUST_Code->setText(c->code);
        edtCUST_Name->setText(c->name);
        edtCUST_Tel1->setText(c->phone);
        edtCUST_Mobile1->setText(c->mobile);
        for (QLineEdit *e : {edtINVL_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1})
            e->setCursorPosition(0);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmInvoice::LoadArticleIntoRow(int row, const QString &code)
{
    if (row < 0 || row >= sgInvoiceData->rowCount())
        return;
    try {
        const std::optional<ArticleRecord> a = ArticleStore(TDM::instance().db()).find(code.trimmed());
        if (!a)
            return;
        sgInvoiceData->setText(row, ItemCode, a->code.trimmed());
        sgInvoiceData->setText(row, ItemName, a->name.trimmed());
        sgInvoiceData->setText(row, ItemScale, a->scale.trimmed());
        sgInvoiceData->setText(row, ItemPrice, shortestText(a->fee));
        InvoiceDraft::Line &line = readLine(row);
        line.articleName = a->name.trimmed();
        line.scale = a->scale.trimmed();
        sgInvoiceData->setCurrentCell(row, ItemQuantity);
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

InvoiceDraft::Line &TfrmInvoice::readLine(int row)
{
    while (m_draft.lines.size() <= row)
        m_draft.lines.append(InvoiceDraft::Line{});
    InvoiceDraft::Line &line = m_draft.lines[row];
    line.articleCode = sgInvoiceData->text(row, ItemCode);
    line.articleName = sgInvoiceData->text(row, ItemName);
    line.scale = sgInvoiceData->text(row, ItemScale);
    line.quantity = quantity(sgInvoiceData->text(row, ItemQuantity));
    line.unitPrice = wholeNumber(sgInvoiceData->text(row, ItemPrice));
    return line;
}

void TfrmInvoice::readCheque(int row)
{
    while (m_draft.cheques.size() <= row)
        m_draft.cheques.append(InvoiceDraft::Cheque{});
    m_draft.cheques[row] = {sgCheques->text(row, ChequeBank), sgCheques->text(row, ChequeBranch),
                            sgCheques->text(row, ChequeAccount), sgCheques->text(row, ChequeNumber),
                            wholeNumber(sgCheques->text(row, ChequeAmount))};
}

void TfrmInvoice::itemCommitted(int row, int column)
{
    const InvoiceDraft::Line &line = readLine(row);
    if (column == ItemCode) {
        pickArticle(row);
        return; // the picked article fills the row; its total follows the next commit
    }
    // A quantity or price that is not a number leaves no total; saving names the row.
    const std::optional<qint64> total = line.total();
    sgInvoiceData->setText(row, ItemTotal, total ? QString::number(*total) : QString());
    RecalcInvoiceTotal();
}

void TfrmInvoice::RecalcInvoiceTotal()
{
    // A line without a total adds nothing here (the save names its row); a sum that wraps or passes
    // the bound is never shown as a figure: the save refuses it by name.
    InvoiceDraft readable;
    for (const InvoiceDraft::Line &line : m_draft.lines)
        if (line.total())
            readable.lines << line;
    if (const std::optional<qint64> sum = readable.itemsTotal()) {
        edtINVL_Total_Price->setText(QString::number(*sum));
        edtTotalWords->setText(NumberToWords(QString::number(*sum)).trimmed() + QStringLiteral(" ریال"));
    } else {
        edtINVL_Total_Price->clear();
        edtTotalWords->setText(MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل")));
    }
    edtTotalWords->setCursorPosition(0);
}

void TfrmInvoice::pickCustomer()
{
    if (m_mode == emView)
        return;
    TList::open(this, TList::Customers, edtINVL_CUST_Code->text().trimmed(),
                [this](const TListPick &pick) { LoadCustomerIntoHeader(pick.code, true); });
}

void TfrmInvoice::pickArticle(int row)
{
    if (m_mode == emView)
        return;
    QPointer<TfrmInvoice> self(this);
    TList::open(this, TList::Articles, sgInvoiceData->text(row, ItemCode), [self, row](const TListPick &pick) {
        if (!self)
            return;
        self->LoadArticleIntoRow(row, pick.code);
        self->sgInvoiceData->setFocus();
        if (self->sgInvoiceData->currentRow() == row)
            self->sgInvoiceData->editItem(self->sgInvoiceData->currentItem());
    });
}

void TfrmInvoice::openCalculator()
{
    if (m_mode == emView)
        return;
    Shared::CalculatorMode = 0;
    Shared::CalculatorInvoiceTotal = wholeNumber(edtINVL_Total_Price->text()).value_or(0);
    auto *dialog = new TfrmFormulaCalculate(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

void TfrmInvoice::applyCalculator()
{
    if (!Shared::CalculatorApplied)
        return;
    Shared::CalculatorApplied = false;
    edtINVL_Pay_Fee->setText(shortestText(Shared::CalculatorPrepayment));
    edtINVL_INSM_Num->setText(QString::number(Shared::CalculatorInstallmentCount));
    edtINVL_INSM_Fee->setText(shortestText(Shared::CalculatorInstallmentFee));
    edtINVL_Pay_Day->setFocus();
}

void TfrmInvoice::resetFiles()
{
    sgFiles->setRowCount(0);
    appendFileRow();
}

int TfrmInvoice::appendFileRow()
{
    const int row = sgFiles->rowCount();
    sgFiles->insertRow(row);
    for (int c = 0; c < sgFiles->columnCount(); ++c)
        sgFiles->setItem(row, c, new QTableWidgetItem);
    return row;
}

void TfrmInvoice::setFileCell(int row, int column, const QString &text)
{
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
    if (row < 0 || row >= m_draft.files.size())
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning,
                            QStringLiteral("در صورت حذف چک، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    m_draft.removeFile(row);
    sgFiles->removeRow(row);
    if (sgFiles->rowCount() == 0)
        appendFileRow();
}

void TfrmInvoice::btnFiles_ViewClick()
{
    const int row = sgFiles->currentRow();
    const QString path = row >= 0 && row < m_draft.files.size() ? m_draft.files[row].path : QString();
    AttachedFileOpener::open(this, path);
}

std::optional<InvoiceRecord> TfrmInvoice::collect()
{
    auto refuse = [this](const QString &message, QWidget *focus) {
        TvxMessageBox::tell(this, kWarning, maWarning, message, QStringLiteral("متوجه شدم!"));
        if (focus)
            focus->setFocus();
        return std::nullopt;
    };
    InvoiceRecord r;
    bool ok = false;
    r.number = edtINVL_No->text().trimmed().toLongLong(&ok);
    if (!ok)
        r.number = 0; // refused by the store's check with its own message
    r.date = dtpINVL_Date->dateText();
    r.customerCode = edtINVL_CUST_Code->text().trimmed();
    r.remaining = m_remaining;
    r.startDate = dtpINVL_Start_Date->dateText();
    r.printCheques = chkINVL_Cheque_Print->isChecked();

    // The terms are read from their fields now; goods, cheques and files are in the draft already.
    m_draft.terms = {wholeNumber(edtINVL_Total_Price->text()), wholeNumber(edtINVL_Pay_Fee->text()),
                     wholeNumber(edtINVL_INSM_Num->text()), wholeNumber(edtINVL_INSM_Fee->text()),
                     wholeNumber(edtINVL_Pay_Day->text())};
    if (const InvoiceDraft::Problem problem = m_draft.problem(); !problem.isNone()) {
        using F = InvoiceDraft::Field;
        switch (problem.field) {
        case F::Total: return refuse(problem.message, edtINVL_Total_Price);
        case F::Prepayment: return refuse(problem.message, edtINVL_Pay_Fee);
        case F::InstallmentCount: return refuse(problem.message, edtINVL_INSM_Num);
        case F::InstallmentFee: return refuse(problem.message, edtINVL_INSM_Fee);
        case F::PayDay: return refuse(problem.message, edtINVL_Pay_Day);
        case F::LineQuantity:
        case F::LinePrice:
            sgInvoiceData->setCurrentCell(problem.row, problem.field == F::LinePrice ? ItemPrice : ItemQuantity);
            return refuse(problem.message, sgInvoiceData);
        case F::Lines: return refuse(problem.message, sgInvoiceData);
        case F::ChequeAmount:
            sgCheques->setCurrentCell(problem.row, ChequeAmount);
            return refuse(problem.message, sgCheques);
        case F::None: return refuse(problem.message, nullptr);
        }
    }
    m_draft.fillRecord(r);
    // A way of payment chosen in the prepayment panel says the prepayment was received at the
    // sale; the schedule then records it as its first payment.
    if (cbbINSM_Pay_Mode->currentIndex() >= 0)
        r.prepaymentAtSale = PrepaymentReceipt{dtpINSM_Pay_Date->dateText(),
                                               tmeINSM_Pay_Time->time().toString(QStringLiteral("HH:mm:ss")),
                                               edtINSM_Tracking_Code->text().trimmed(), cbbINSM_Pay_Mode->currentText()};
    return r;
}

QStringList TfrmInvoice::summary() const
{
    QStringList v;
    v << edtINVL_No->text().trimmed() << dtpINVL_Date->dateText() << edtINVL_CUST_Code->text().trimmed()
      << edtCUST_Name->text() << edtCUST_Tel1->text() << edtCUST_Mobile1->text()
      << AmountFieldFormat::plain(edtINVL_Total_Price->text()) << edtTotalWords->text()
      << AmountFieldFormat::plain(edtINVL_Pay_Fee->text()) << AmountFieldFormat::plain(edtINVL_INSM_Num->text())
      << AmountFieldFormat::plain(edtINVL_INSM_Fee->text()) << AmountFieldFormat::plain(edtINVL_Pay_Day->text())
      << dtpINVL_Start_Date->dateText();
    return v;
}

void TfrmInvoice::finish()
{
    emit HandOver::instance().invoicesChanged();
    closeScreen();
}

int TfrmInvoice::chequeAmountWidth(const QTableWidget *grid)
{
    const QFontMetrics cells(grid->font());
    const QFontMetrics header(grid->horizontalHeader()->font());
    const int figure = cells.horizontalAdvance(QStringLiteral("99,999,999,999"));
    const QString title = grid->horizontalHeaderItem(ChequeAmount) ? grid->horizontalHeaderItem(ChequeAmount)->text() : QString();
    // Room for the cell's own margins and frame on both sides.
    return qMax(figure, header.horizontalAdvance(title)) + 24;
}

void TfrmInvoice::SaveInvoice()
{
    if (m_mode == emView)
        return;
    if (!RoleCheck::mayChange(this)) {
        finish();
        return;
    }
    if (edtINVL_CUST_Code->text().trimmed().isEmpty()) {
        TvxMessageBox::tell(this, kWarning, maWarning, InvoiceStore::message(InvoiceSaveOutcome::MissingCustomer),
                            QStringLiteral("متوجه شدم!"));
        edtINVL_CUST_Code->setFocus();
        return;
    }
    std::optional<InvoiceRecord> invoice = collect();
    if (!invoice)
        return;
    if (const InvoiceSaveResult checked = InvoiceStore::check(*invoice); !checked.saved()) {
        TvxMessageBox::tell(this, kWarning, maWarning, checked.message, QStringLiteral("متوجه شدم!"));
        return;
    }
    // Selling more than the warehouse holds is the user's decision, asked as the delivery asks it,
    // before anything is written.
    try {
        QList<QPair<QString, double>> sold;
        for (const InvoiceItem &item : invoice->items)
            sold.append({item.articleCode, item.quantity});
        const QList<SaleShortfall> shortfalls = StockDocumentStore(TDM::instance().db()).saleShortfalls(sold);
        if (!shortfalls.isEmpty() &&
            !TvxMessageBox::ask(this, kWarning, maWarning, StockDocumentStore::saleShortfallQuestion(shortfalls),
                                QStringLiteral("بله"), QStringLiteral("خیر"))) {
            sgInvoiceData->setFocus();
            sgInvoiceData->setCurrentCell(shortfalls.first().line, ItemQuantity);
            return;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }

    Shared::InvoiceDetailsConfirmed = false;
    Shared::InvoiceSummary = TfrmInvoiceDetails::summaryText(summary());
    auto *details = new TfrmInvoiceDetails(this);
    details->exec();
    if (!Shared::InvoiceDetailsConfirmed)
        return;

    // The questions come before anything is written, and the invoice with its schedule is stored
    // in one go: a refused or failed save leaves nothing behind.
    InvoiceSaving::Questions questions;
    if (!Shared::SelectedInvoiceInstallmented)
        questions.schedule = [this] {
            return TvxMessageBox::ask(this, QStringLiteral("پیام"), maConfirm,
                                      QStringLiteral("آیا مایل هستید این فاکتور قسط بندی شود؟"), QStringLiteral("بله"),
                                      QStringLiteral("خیر"));
        };
    questions.reminders = InstallmentReminderPrompt::question(this);
    // The proposed number moves on when another desk saved under it meanwhile; a typed one does not.
    invoice->stamp = m_openedNumber ? m_loadedStamp : QString();
    const InvoiceNumbering numbering = !m_openedNumber && m_proposedNumber == invoice->number
                                           ? InvoiceNumbering::Proposed
                                           : InvoiceNumbering::AsTyped;
    InvoiceSaving::Result result;
    try {
        result = InvoiceSaving(TDM::instance().db())
                     .save(*invoice, m_openedNumber,
                           {edtCUST_Name->text().trimmed(), edtCUST_Mobile1->text().trimmed(), m_today,
                            Session::current().userId.trimmed()},
                           questions, numbering);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    if (result.outcome == InvoiceSaving::Outcome::ChangedElsewhere) {
        // What the other desk stored is shown; the user makes the edit again on it.
        TvxMessageBox::tell(this, kWarning, maWarning, result.message, kGotIt);
        Shared::SelectedInvoiceNo = QString::number(*m_openedNumber);
        LoadInvoice();
        return;
    }
    if (result.outcome == InvoiceSaving::Outcome::Refused) {
        TvxMessageBox::tell(this, kWarning, maWarning, result.message, QStringLiteral("متوجه شدم!"));
        return;
    }
    // From here on this editor shows the stored invoice: saving again replaces it.
    m_openedNumber = result.number;
    m_loadedStamp = result.stamp;
    if (result.number != invoice->number) {
        edtINVL_No->setText(QString::number(result.number));
        TvxMessageBox::tell(this, QStringLiteral("پیام"), maInfo,
                            QStringLiteral("شماره فاکتور %1 در این فاصله در دستگاه دیگری ثبت شد. این فاکتور با شماره %2 ذخیره شد.")
                                .arg(invoice->number)
                                .arg(result.number),
                            kGotIt);
    }
    if (result.outcome == InvoiceSaving::Outcome::TermsRefused) {
        // The invoice is stored; the schedule waits until the terms are put right and saved again.
        TvxMessageBox::tell(this, kWarning, maWarning, result.message + QStringLiteral("\nفاکتور ذخیره شد ولی قسط بندی نشد."),
                            kGotIt);
        emit HandOver::instance().invoicesChanged();
        return;
    }
    if (result.outcome == InvoiceSaving::Outcome::Scheduled)
        Shared::SelectedInvoiceInstallmented = true;
    finish();
}

void TfrmInvoice::setViewOnly(bool viewOnly)
{
    btnInvoice_Save->setVisible(!viewOnly);
    for (QWidget *w : std::initializer_list<QWidget *>{btnCustomerSelect, btnFormulaCalculate, btnFiles_Add, btnFiles_Delete,
                                                       chkINVL_Cheque_Print, dtpINVL_Date, dtpINVL_Start_Date,
                                                       dtpINSM_Pay_Date, tmeINSM_Pay_Time, cbbINSM_Pay_Mode})
        w->setEnabled(!viewOnly);
    for (QLineEdit *e : {edtINVL_No, edtINVL_CUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1, edtINVL_Total_Price,
                         edtTotalWords, edtINVL_Pay_Fee, edtINVL_INSM_Num, edtINVL_INSM_Fee, edtINVL_Pay_Day,
                         edtINSM_Tracking_Code}) {
        e->setReadOnly(viewOnly);
        AppLook::setReadOnlyLook(e, viewOnly);
    }
    sgInvoiceData->setReadOnly(viewOnly);
    sgCheques->setReadOnly(viewOnly);
}
