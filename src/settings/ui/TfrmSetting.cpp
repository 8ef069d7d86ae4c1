#include "TfrmSetting.h"
#include "common/ui/ChangeTracker.h"
#include "shell/ui/RoleCheck.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/BackupKey.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/BackgroundTask.h"
#include "data/DatabaseBackup.h"
#include "data/RestoreSafetyCopy.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/SharedValues.h"
#include "data/TDM.h"
#include "reports/ReportExport.h"
#include "sales/CollectionRules.h"
#include "sales/InstallmentFormula.h"
#include "sales/ui/TfrmFormulaCreator.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ReminderStepsEditor.h"
#include "sms/SmsAccountTest.h"
#include "sms/SmsPanelConfig.h"
#include "shell/ui/TfrmMainForm.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmSetting, "frmSetting");

namespace {
const int kLogoSide = 512;
const qint64 kLogoBytes = 204800;
const QColor kBlue(0x1F, 0x49, 0x7C);
const QColor kGreyButton(0x7A, 0x7A, 0x7A);

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedHeight(28);
    // Numbers typed into a right-to-left form stay at its leading edge too.
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (maxLength > 0)
        e->setMaxLength(maxLength); // the width of its column
    e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C8C8C8; padding: 0 6px; background: white; }"
                                    "QLineEdit:focus { border: 1px solid #E2001A; }"
                                    "QLineEdit:disabled, QLineEdit:read-only { background: #F0F0F0; }"));
    return e;
}

QLabel *fieldLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #7A7A7A;"));
    return l;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int height)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setFixedHeight(height);
    m->setTabChangesFocus(true);
    QTextOption rtl(Qt::AlignRight | Qt::AlignAbsolute);
    rtl.setTextDirection(Qt::RightToLeft);
    m->document()->setDefaultTextOption(rtl);
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #C8C8C8; background: white; }"
                                    "QPlainTextEdit:focus { border: 1px solid #E2001A; }"
                                    "QPlainTextEdit:disabled { background: #F0F0F0; }"));
    return m;
}

TvxButton *button(QWidget *parent, const char *name, const QString &caption, const QColor &colour, int height = 32)
{
    return TvxButton::filled(parent, name, caption, colour, height);
}

QLabel *sectionTitle(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFont(AppLook::font(15, true));
    l->setStyleSheet(QStringLiteral("color: #E2001A; border-bottom: 1px solid #EFEFEF; padding-bottom: 4px;"));
    return l;
}

// A white panel inside a scroll area, as every tab shows its boxes.
QScrollArea *scrollingPage(QWidget **panel, const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QFrame;
    inner->setObjectName(QLatin1String(name));
    inner->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(QLatin1String(name)));
    scroll->setWidget(inner);
    *panel = inner;
    return scroll;
}

// The grid of a tab's white panel, headed by its section title.
QGridLayout *titledGrid(QWidget *panel, const QString &title, int titleSpan, int hSpacing, int vSpacing)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(hSpacing);
    grid->setVerticalSpacing(vSpacing);
    grid->addWidget(sectionTitle(panel, title), 0, 0, 1, titleSpan);
    return grid;
}

// A text field with its label, for the tabs that put one field a row.
struct LabelledField {
    QLineEdit **edit;
    const char *name;
    QString label;
    int maxLength;
};

// Label at the leading edge, field beside it, one a row from `row` on; answers the next free row.
int addLabelledRows(QGridLayout *grid, QWidget *panel, std::initializer_list<LabelledField> fields, int row)
{
    for (const LabelledField &f : fields) {
        *f.edit = lineEdit(panel, f.name, f.maxLength);
        grid->addWidget(fieldLabel(panel, f.label), row, 0);
        grid->addWidget(*f.edit, row++, 1);
    }
    return row;
}

// A read-only box showing a chosen folder; a path reads left to right, its end at the right.
QLineEdit *folderBox(QWidget *panel, const char *name)
{
    QLineEdit *e = lineEdit(panel, name);
    e->setReadOnly(true);
    e->setLayoutDirection(Qt::LeftToRight);
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return e;
}

// A section of the SMS tab: its title and the check box that switches it on.
QCheckBox *switchedSection(QVBoxLayout *outer, QWidget *panel, const QString &title, const char *name,
                           const QString &caption)
{
    outer->addWidget(sectionTitle(panel, title));
    auto *box = new QCheckBox(caption, panel);
    box->setObjectName(QLatin1String(name));
    outer->addWidget(box);
    return box;
}

void appendToken(QPlainTextEdit *box, const QString &token)
{
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    c.insertText(token);
}

QString folderWithSeparator(const QString &folder)
{
    QString shown = QDir::toNativeSeparators(folder);
    if (!shown.endsWith(QDir::separator()))
        shown += QDir::separator();
    return shown;
}
} // namespace

QString TfrmSetting::logoRefusedMessage() { return QStringLiteral("اندازه یا حجم تصویر بیشتر از استاندارد می باشد."); }

QString TfrmSetting::notAPictureMessage()
{
    return QStringLiteral("فایل انتخاب شده تصویر نیست یا خوانده نمی شود. لطفاً یک تصویر (PNG، JPG یا BMP) انتخاب نمایید.");
}

QString TfrmSetting::savedMessage() { return QStringLiteral("تنظیمات با موفقیت ذخیره شد."); }

TfrmSetting::TfrmSetting(QWidget *parent) : ScreenFrame(QStringLiteral("⚙ تنظیمات"), parent)
{
    setObjectName(QStringLiteral("frmSetting"));
    btnClose = backButton();

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(6);
    pgcSetting = new QTabWidget(content());
    pgcSetting->setObjectName(QStringLiteral("pgcSetting"));
    pgcSetting->setDocumentMode(true);
    pgcSetting->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #DADBDC; color: #4B4B4B; padding: 7px 18px; margin-left: 2px; }"
        "QTabBar::tab:selected { background: #E2001A; color: white; }"));
    tabCompany = buildCompanyTab();
    tabFormulas = buildFormulasTab();
    tabSMS = buildSmsTab();
    tabBank = buildBankTab();
    tabStorage = buildStorageTab();
    pgcSetting->addTab(tabCompany, QStringLiteral("مشخصات شرکت"));
    pgcSetting->addTab(tabFormulas, QStringLiteral("فرمول ها"));
    pgcSetting->addTab(tabSMS, QStringLiteral("پیامک"));
    pgcSetting->addTab(tabBank, QStringLiteral("مشخصات بانکی"));
    pgcSetting->addTab(tabStorage, QStringLiteral("ذخیره اطلاعات"));
    layout->addWidget(pgcSetting, 1);

    auto *bottom = new QHBoxLayout;
    btnSave = button(content(), "btnSave", QStringLiteral("ذخیره تنظیمات"), AppLook::Green, 36);
    btnSave->LeftLabelAppearance.Caption = QStringLiteral("✔");
    btnSave->LeftLabelAppearance.TextColor = Qt::white;
    btnSave->LeftLabelAppearance.HotTextColor = Qt::white;
    btnSave->LeftLabelAppearance.DownTextColor = Qt::white;
    btnSave->LeftLabelAppearance.Visible = true;
    btnSave->setMinimumWidth(170);
    bottom->addWidget(btnSave);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(btnSave, &TvxButton::clicked, this, &TfrmSetting::saveClick);
    connect(btnSET_Logo_Add, &TvxButton::clicked, this, &TfrmSetting::logoAddClick);
    connect(btnFormulaCreate, &TvxButton::clicked, this, &TfrmSetting::formulaCreateClick);
    connect(btnTestSMSPanel, &TvxButton::clicked, this, &TfrmSetting::testSmsPanelClick);
    m_smsTest = new SmsAccountTest(this);
    connect(m_smsTest, &SmsAccountTest::resultShown, lblResult, &QLabel::setText);
    connect(m_smsTest, &SmsAccountTest::creditShown, lblYourCredit, &QLabel::setText);
    connect(m_smsTest, &SmsAccountTest::finished, this, [this] { btnTestSMSPanel->setEnabled(true); });
    connect(btnBackup, &TvxButton::clicked, this, &TfrmSetting::backupClick);
    connect(btnRestore, &TvxButton::clicked, this, &TfrmSetting::restoreClick);
    connect(btnRestoreAuto, &TvxButton::clicked, this, &TfrmSetting::restoreAutoClick);
    connect(btnCancelBackup, &TvxButton::clicked, this, &TfrmSetting::cancelBackupClick);
    connect(&AutoBackup::instance(), &AutoBackup::backupMade, this, &TfrmSetting::showAutoBackups);
    for (QCheckBox *c : {chkUseSMS, chkScheduleSMS, chkHappyBirthday})
        connect(c, &QCheckBox::toggled, this, &TfrmSetting::applyDependencies);
    connect(&HandOver::instance(), &HandOver::formulasApplied, this, &TfrmSetting::takeAppliedFormulas);
    // A restored database brings its own settings; unsaved values on screen must not overwrite them.
    connect(&HandOver::instance(), &HandOver::databaseReplaced, this, &TfrmSetting::loadSettings);

    pgcSetting->setCurrentWidget(tabCompany);
    Shared::FormulasApplied = false;
    for (QScrollArea *s : pgcSetting->findChildren<QScrollArea *>())
        s->verticalScrollBar()->setValue(0);
    pnlFileSavePath->hide();
    m_changes = new ChangeTracker(content());
    // Folders chosen for a backup and the test mobile number are no settings.
    for (QWidget *w : std::initializer_list<QWidget *>{edtBackupDir, edtRestoreDir, edtYourMobile})
        m_changes->ignore(w);
    loadSettings();
}

void TfrmSetting::backClick()
{
    if (m_changes->isChanged() &&
        TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                           QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"), QStringLiteral("بله"),
                           QStringLiteral("خیر"))) {
        saveClick(); // closes the screen once stored; a failed store keeps it open
        return;
    }
    closeScreen();
}

QWidget *TfrmSetting::buildCompanyTab()
{
    QWidget *panel;
    QScrollArea *page = scrollingPage(&panel, "pnlCompany");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("مشخصات شرکت / فروشگاه"), 3, 14, 3);

    // Three fields a row, each with its label above it; related fields share a row.
    struct Field {
        QLineEdit **edit;
        const char *name;
        QString label;
        int maxLength;
        int row, col, span;
    };
    const Field fields[] = {
        {&edtSET_Co_Name, "edtSET_Co_Name", QStringLiteral("عنوان شرکت / فروشگاه"), 255, 0, 0, 1},
        {&edtCUST_Manag_Name, "edtCUST_Manag_Name", QStringLiteral("نام مدیرعامل"), 150, 0, 1, 1},
        {&edtCUST_Agency_Code, "edtCUST_Agency_Code", QStringLiteral("کدنمایندگی"), 25, 0, 2, 1},
        {&edtSET_Eco_Code, "edtSET_Eco_Code", QStringLiteral("کد اقتصادی"), 25, 1, 0, 1},
        {&edtSET_Co_No, "edtSET_Co_No", QStringLiteral("شمار ثبت / شناسه ملی / پروانه"), 25, 1, 1, 1},
        {&edtSET_Mobile, "edtSET_Mobile", QStringLiteral("تلفن همراه"), 25, 1, 2, 1},
        {&edtSET_State, "edtSET_State", QStringLiteral("استان"), 60, 2, 0, 1},
        {&edtSET_City, "edtSET_City", QStringLiteral("شهر"), 60, 2, 1, 1},
        {&edtSET_Post, "edtSET_Post", QStringLiteral("کدپستی"), 25, 2, 2, 1},
        {&edtSET_Address, "edtSET_Address", QStringLiteral("آدرس شرکت / فروشگاه"), 0, 3, 0, 3},
        {&edtSET_Tel, "edtSET_Tel", QStringLiteral("تلفن تماس"), 60, 4, 0, 1},
        {&edtSET_Fax, "edtSET_Fax", QStringLiteral("فکس"), 60, 4, 1, 1},
        {&edtSET_Telegram, "edtSET_Telegram", QStringLiteral("آدرس کانال تلگرام"), 60, 4, 2, 1},
        {&edtSET_Email, "edtSET_Email", QStringLiteral("آدرس ایمیل"), 150, 5, 0, 1},
        {&edtSET_Web, "edtSET_Web", QStringLiteral("آدرس سایت"), 150, 5, 1, 1},
        {&edtSET_Comment, "edtSET_Comment", QStringLiteral("توضیحات (برای چاپ زیر فاکتورها)"), 0, 6, 0, 3},
    };
    int row = 1;
    for (const Field &f : fields) {
        *f.edit = lineEdit(panel, f.name, f.maxLength);
        row = 1 + 2 * f.row;
        grid->addWidget(fieldLabel(panel, f.label), row, f.col, 1, f.span);
        grid->addWidget(*f.edit, row + 1, f.col, 1, f.span);
    }
    for (QLineEdit *ltr : {edtSET_Email, edtSET_Web, edtSET_Telegram}) {
        ltr->setLayoutDirection(Qt::LeftToRight);
        ltr->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    row += 2;

    auto *logoBox = new QVBoxLayout;
    logoBox->addWidget(fieldLabel(panel, QStringLiteral("نشان شرکت")));
    imgSET_Logo = new QLabel(panel);
    imgSET_Logo->setObjectName(QStringLiteral("imgSET_Logo"));
    imgSET_Logo->setFixedSize(180, 140);
    imgSET_Logo->setAlignment(Qt::AlignCenter);
    imgSET_Logo->setStyleSheet(QStringLiteral("QLabel { border: 1px dashed #C8C8C8; background: #FAFAFA; color: #AAAAAA; }"));
    logoBox->addWidget(imgSET_Logo);
    btnSET_Logo_Add = button(panel, "btnSET_Logo_Add", QStringLiteral("افزودن تصویر Է"), kBlue, 30);
    btnSET_Logo_Add->setFixedWidth(180);
    logoBox->addWidget(btnSET_Logo_Add);
    logoBox->addStretch(1);
    grid->addLayout(logoBox, row, 0, 2, 1);

    auto *rulesBox = new QVBoxLayout;
    rulesBox->addWidget(fieldLabel(panel, QStringLiteral("شرایط و قوانین شرکت")));
    mmoSET_Rules = memo(panel, "mmoSET_Rules", 170);
    rulesBox->addWidget(mmoSET_Rules);
    grid->addLayout(rulesBox, row, 1, 2, 2);
    grid->setRowStretch(row + 2, 1);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    return page;
}

QWidget *TfrmSetting::buildFormulasTab()
{
    QWidget *panel;
    QScrollArea *page = scrollingPage(&panel, "pnlFormulas");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("فرمول های محاسبه اقساط"), 2, 12, 6);
    int row = addLabelledRows(grid, panel,
                              {{&edtPishPardakht, "edtPishPardakht", QStringLiteral("فرمول محاسبه پیش پرداخت"), 0},
                               {&edtFormula, "edtFormula", QStringLiteral("فرمول محاسبه اقساط"), 0},
                               {&edtCheque_Guarantee, "edtCheque_Guarantee", QStringLiteral("فرمول محاسبه چک تضمین"), 0},
                               {&edtDelay, "edtDelay", QStringLiteral("فرمول محاسبه دیرکرد"), 0}},
                              1);
    for (QLineEdit *e : formulaFields()) {
        e->setReadOnly(true);
        // Formulas read left to right, like the numbers and tokens they are made of.
        e->setLayoutDirection(Qt::LeftToRight);
        e->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    btnFormulaCreate = button(panel, "btnFormulaCreate", QStringLiteral("درج فرمول ԫ"), kBlue, 34);
    btnFormulaCreate->setMinimumWidth(160);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnFormulaCreate);
    buttonRow->addStretch(1);
    grid->addLayout(buttonRow, row++, 1);
    auto *hint = new QLabel(QStringLiteral("فرمول ها در طراحی فرمول نوشته می شوند و با ذخیره تنظیمات ثبت می گردند. "
                                           "نتیجه هر فرمول به هزار ریال بالاتر گرد می شود."),
                            panel);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #1F497C;"));
    grid->addWidget(hint, row++, 0, 1, 2);

    // Collecting: how the delay fee is charged and what an early payoff forgives.
    grid->addWidget(sectionTitle(panel, QStringLiteral("دریافت اقساط")), row++, 0, 1, 2);
    edtDelayGraceDays = new QSpinBox(panel);
    edtDelayGraceDays->setObjectName(QStringLiteral("edtDelayGraceDays"));
    edtDelayGraceDays->setRange(0, 365);
    edtDelayGraceDays->setFixedSize(80, 28);
    auto *graceRow = new QHBoxLayout;
    graceRow->addWidget(edtDelayGraceDays);
    graceRow->addWidget(fieldLabel(panel, QStringLiteral("روز پس از سررسید، دیرکرد محاسبه نمی شود")));
    graceRow->addStretch(1);
    grid->addWidget(fieldLabel(panel, QStringLiteral("روزهای مهلت")), row, 0);
    grid->addLayout(graceRow, row++, 1);
    row = addLabelledRows(grid, panel,
                          {{&edtDelayCap, "edtDelayCap", QStringLiteral("سقف دیرکرد هر قسط"), 250},
                           {&edtPayoffDiscount, "edtPayoffDiscount", QStringLiteral("فرمول تخفیف تسویه کامل"), 250}},
                          row);
    for (QLineEdit *e : {edtDelayCap, edtPayoffDiscount}) {
        e->setLayoutDirection(Qt::LeftToRight);
        e->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    edtDelayCap->setPlaceholderText(QStringLiteral("[INSMFEE]*0.1"));
    edtPayoffDiscount->setPlaceholderText(QStringLiteral("[MANDE]*0.02"));
    chkDelayFeeLast = new QCheckBox(QStringLiteral("هر پرداخت ابتدا اصل قسط و سپس دیرکرد آن را می پوشاند"), panel);
    chkDelayFeeLast->setObjectName(QStringLiteral("chkDelayFeeLast"));
    grid->addWidget(chkDelayFeeLast, row++, 1);
    auto *collectHint = new QLabel(QStringLiteral("سقف دیرکرد با [INSMFEE] (مبلغ قسط) و تخفیف تسویه با [MANDE] (مانده اقساط) و "
                                                  "[GESTMANDE] (تعداد اقساط سررسید نشده) نوشته می شود؛ خالی یعنی بدون سقف و بدون تخفیف."),
                                   panel);
    collectHint->setWordWrap(true);
    collectHint->setStyleSheet(QStringLiteral("color: #1F497C;"));
    grid->addWidget(collectHint, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TfrmSetting::buildSmsTab()
{
    QWidget *panel;
    QScrollArea *page = scrollingPage(&panel, "pnlSMS");
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(8);
    chkUseSMS = switchedSection(outer, panel, QStringLiteral("وب سرویس پیامک"), "chkUseSMS",
                                QStringLiteral(" فعالسازی استفاده از وب سرویس پیامک"));

    auto *account = new QHBoxLayout;
    account->setSpacing(14);
    auto *accountFields = new QGridLayout;
    accountFields->setVerticalSpacing(3);
    edtSET_SMS_User = lineEdit(panel, "edtSET_SMS_User", 25);
    edtSET_SMS_Password = lineEdit(panel, "edtSET_SMS_Password", 25);
    // Stored sealed and never shown.
    edtSET_SMS_Password->setEchoMode(QLineEdit::Password);
    edtSET_SMS_No = lineEdit(panel, "edtSET_SMS_No", 25);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("نام کاربری وب سرویس پیامک")), 0, 0);
    accountFields->addWidget(edtSET_SMS_User, 1, 0);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("رمز عبور وب سرویس پیامک")), 0, 1);
    accountFields->addWidget(edtSET_SMS_Password, 1, 1);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("شماره پیامک")), 0, 2);
    accountFields->addWidget(edtSET_SMS_No, 1, 2);
    lblSMSPasswordHint = new QLabel(SettingsStore::unreadablePasswordHint(), panel);
    lblSMSPasswordHint->setObjectName(QStringLiteral("lblSMSPasswordHint"));
    lblSMSPasswordHint->setWordWrap(true);
    lblSMSPasswordHint->setStyleSheet(QStringLiteral("color: #E2001A;"));
    lblSMSPasswordHint->hide();
    accountFields->addWidget(lblSMSPasswordHint, 2, 0, 1, 3);
    // The panel is the shop's choice; it lives in sms-panel.ini, not in the database.
    edtSmsPanelAddress = lineEdit(panel, "edtSmsPanelAddress", 255);
    edtSmsPanelAddress->setPlaceholderText(QStringLiteral("https://sms.example.com"));
    edtSmsPanelAddress->setLayoutDirection(Qt::LeftToRight);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("نشانی سامانه پیامکی")), 3, 0, 1, 3);
    accountFields->addWidget(edtSmsPanelAddress, 4, 0, 1, 3);
    accountFields->setRowStretch(5, 1);
    account->addLayout(accountFields, 3);

    pnlSMSTest = new QFrame(panel);
    pnlSMSTest->setObjectName(QStringLiteral("pnlSMSTest"));
    pnlSMSTest->setStyleSheet(QStringLiteral("#pnlSMSTest { background: #F7F7F7; border: 1px solid #DADBDC; }"));
    auto *test = new QGridLayout(pnlSMSTest);
    test->setContentsMargins(10, 6, 10, 6);
    test->setVerticalSpacing(3);
    test->addWidget(fieldLabel(pnlSMSTest, QStringLiteral("شماره موبایل شما برای دریافت پیامک آزمایشی")), 0, 0, 1, 2);
    edtYourMobile = lineEdit(pnlSMSTest, "edtYourMobile", 25);
    edtYourMobile->setPlaceholderText(QStringLiteral("09xxxxxxxxx"));
    test->addWidget(edtYourMobile, 1, 0);
    btnTestSMSPanel = button(pnlSMSTest, "btnTestSMSPanel", QStringLiteral("تست سامانه з"), kBlue, 28);
    test->addWidget(btnTestSMSPanel, 1, 1);
    lblResult = new QLabel(pnlSMSTest);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblResult->setStyleSheet(QStringLiteral("color: #E2001A;"));
    test->addWidget(lblResult, 2, 0, 1, 2);
    lblYourCredit = new QLabel(pnlSMSTest);
    lblYourCredit->setObjectName(QStringLiteral("lblYourCredit"));
    test->addWidget(lblYourCredit, 3, 0, 1, 2);
    account->addWidget(pnlSMSTest, 2);
    outer->addLayout(account);

    // Reminders of due installments.
    outer->addSpacing(6);
    chkScheduleSMS = switchedSection(outer, panel, QStringLiteral("پیامک سررسید اقساط"), "chkScheduleSMS",
                                     QStringLiteral(" ارسال پیامک سررسید بعد از صدور دفترچه اقساط"));
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(fieldLabel(panel, QStringLiteral("تعیین زمان ارسال پیامک سررسید اقساط")));
    cbbScheduleSMS_Day = new QComboBox(panel);
    cbbScheduleSMS_Day->setObjectName(QStringLiteral("cbbScheduleSMS_Day"));
    cbbScheduleSMS_Day->addItem(QStringLiteral("همان روز"));
    for (int d = 1; d <= 7; ++d)
        cbbScheduleSMS_Day->addItem(QStringLiteral("%1 روز قبل").arg(d));
    cbbScheduleSMS_Day->setFixedHeight(28);
    cbbScheduleSMS_Day->setMinimumWidth(140);
    dayRow->addWidget(cbbScheduleSMS_Day);
    dayRow->addStretch(1);
    outer->addLayout(dayRow);

    mmoScheduleText = memo(panel, "mmoScheduleText", 165);
    const QList<QPair<QString, QString>> reminderTokens{
        {QStringLiteral("نام و نام خانوادگی"), QStringLiteral("[NAME]")},
        {QStringLiteral("جنسیت"), QStringLiteral("[SEX]")},
        {QStringLiteral("کدملی"), QStringLiteral("[MELI]")},
        {QStringLiteral("فاکتور"), QStringLiteral("[INVOICE]")},
        {QStringLiteral("شماره قسط"), QStringLiteral("[INSMNO]")},
        {QStringLiteral("تعداد اقساط"), QStringLiteral("[INSMQTY]")},
        {QStringLiteral("تاریخ سررسید"), QStringLiteral("[INSMDATE]")},
        {QStringLiteral("مبلغ قسط"), QStringLiteral("[INSMFEE]")},
    };
    scheduleButtons = addTemplateBox(outer, panel, mmoScheduleText, "btnSchedule_", reminderTokens);

    // Further reminders, before or after the due date, each with its own text.
    outer->addWidget(fieldLabel(panel, QStringLiteral("یادآوری های دیگر (تا روزی که قسط پرداخت شود)")));
    mmoReminderStepText = memo(panel, "mmoReminderStepText", 70);
    reminderSteps = new ReminderStepsEditor(mmoReminderStepText, panel);
    reminderSteps->setObjectName(QStringLiteral("pnlReminderSteps"));
    outer->addWidget(reminderSteps);
    reminderStepButtons = addTemplateBox(outer, panel, mmoReminderStepText, "btnStep_", reminderTokens);
    connect(reminderSteps, &ReminderStepsEditor::refused, this, [this](const QString &why) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, why, QStringLiteral("متوجه شدم"));
    });
    connect(cbbScheduleSMS_Day, &QComboBox::currentIndexChanged, reminderSteps,
            [this](int index) { reminderSteps->setFirstStepDay(-index); });

    // Birthday greetings.
    outer->addSpacing(6);
    chkHappyBirthday = switchedSection(outer, panel, QStringLiteral("پیامک تبریک تولد"), "chkHappyBirthday",
                                       QStringLiteral(" ارسال پیامک تبریک تولد"));
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(fieldLabel(panel, QStringLiteral("ارسال پیامک تبریک تولد به مدت")));
    edtHappyBirthday_Count = new QSpinBox(panel);
    edtHappyBirthday_Count->setObjectName(QStringLiteral("edtHappyBirthday_Count"));
    edtHappyBirthday_Count->setRange(1, 100);
    edtHappyBirthday_Count->setValue(1);
    edtHappyBirthday_Count->setFixedSize(70, 28);
    countRow->addWidget(edtHappyBirthday_Count);
    countRow->addWidget(fieldLabel(panel, QStringLiteral("سال")));
    countRow->addStretch(1);
    outer->addLayout(countRow);
    mmoHappyBirthday = memo(panel, "mmoHappyBirthday", 70);
    birthdayButtons = addTemplateBox(outer, panel, mmoHappyBirthday, "btnBirthday_",
                                     {{QStringLiteral("نام و نام خانوادگی"), QStringLiteral("[NAME]")},
                                      {QStringLiteral("جنسیت"), QStringLiteral("[SEX]")}});
    outer->addWidget(fieldLabel(panel, QStringLiteral("متن پیامک رسید پرداخت (خالی: پیامکی فرستاده نمی شود)")));
    mmoReceiptSms = memo(panel, "mmoReceiptSms", 70);
    receiptButtons = addTemplateBox(outer, panel, mmoReceiptSms, "btnReceipt_",
                                    {{QStringLiteral("نام و نام خانوادگی"), QStringLiteral("[NAME]")},
                                     {QStringLiteral("جنسیت"), QStringLiteral("[SEX]")},
                                     {QStringLiteral("شماره رسید"), QStringLiteral("[RECEIPT]")},
                                     {QStringLiteral("مبلغ"), QStringLiteral("[AMOUNT]")},
                                     {QStringLiteral("تاریخ پرداخت"), QStringLiteral("[PAYDATE]")},
                                     {QStringLiteral("شماره فاکتور"), QStringLiteral("[INVOICE]")},
                                     {QStringLiteral("مانده فاکتور"), QStringLiteral("[REMAIN]")}});
    outer->addStretch(1);
    return page;
}

// A template box with its placeholder buttons beside it, two a row; each button appends its
// token at the end of the box's text.
QList<TvxButton *> TfrmSetting::addTemplateBox(QVBoxLayout *outer, QWidget *panel, QPlainTextEdit *box,
                                              const char *namePrefix, const QList<QPair<QString, QString>> &tokens)
{
    const int perRow = 2;
    auto *row = new QHBoxLayout;
    row->addWidget(box, 3);
    auto *keys = new QGridLayout;
    keys->setSpacing(4);
    QList<TvxButton *> made;
    for (const auto &[caption, token] : tokens) {
        TvxButton *b = button(panel, namePrefix, caption, kGreyButton, 28);
        b->setObjectName(QLatin1String(namePrefix) + QString(token).remove('[').remove(']'));
        b->setToolTip(token);
        connect(b, &TvxButton::clicked, box, [box, token = token] { appendToken(box, token); });
        const int k = int(made.size());
        keys->addWidget(b, k / perRow, k % perRow);
        made << b;
    }
    keys->setRowStretch(int(made.size() + perRow - 1) / perRow, 1);
    row->addLayout(keys, 2);
    outer->addLayout(row);
    return made;
}

QWidget *TfrmSetting::buildBankTab()
{
    QWidget *panel;
    QScrollArea *page = scrollingPage(&panel, "pnlBank");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("مشخصات حساب بانکی فروشگاه"), 2, 12, 6);
    const int row = addLabelledRows(grid, panel,
                                    {{&edtSET_Bank_Name, "edtSET_Bank_Name", QStringLiteral("نام بانک"), 50},
                                     {&edtSET_Bank_ACC_Name, "edtSET_Bank_ACC_Name", QStringLiteral("صاحب حساب"), 60},
                                     {&edtSET_Bank_ACC_No, "edtSET_Bank_ACC_No", QStringLiteral("شماره حساب"), 50},
                                     {&edtSET_Bank_ACC_Card, "edtSET_Bank_ACC_Card", QStringLiteral("شماره کارت"), 50},
                                     {&edtSET_Bank_ACC_Shaba, "edtSET_Bank_ACC_Shaba", QStringLiteral("شماره شبا"), 50}},
                                    1);
    for (QLineEdit *e : {edtSET_Bank_Name, edtSET_Bank_ACC_Name, edtSET_Bank_ACC_No, edtSET_Bank_ACC_Card, edtSET_Bank_ACC_Shaba}) {
        e->setMinimumWidth(260);
        e->setMaximumWidth(420);
    }
    for (QLineEdit *ltr : {edtSET_Bank_ACC_No, edtSET_Bank_ACC_Card, edtSET_Bank_ACC_Shaba})
        ltr->setLayoutDirection(Qt::LeftToRight);
    // Labels and fields stay together at the leading edge; the room left over stays beyond them.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TfrmSetting::buildStorageTab()
{
    QWidget *panel;
    QScrollArea *page = scrollingPage(&panel, "pnlStorage");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("پشتیبان گیری و بازیابی اطلاعات"), 2, 10, 4);

    grid->addWidget(fieldLabel(panel, QStringLiteral("برای پشتیبان گیری مسیر ذخیره فایل پشتیبان را مشخص نمایید.")), 1, 0, 1, 2);
    edtBackupDir = folderBox(panel, "edtBackupDir");
    grid->addWidget(edtBackupDir, 2, 0);
    btnBackup = button(panel, "btnBackup", QStringLiteral("مسیر پشتیبان Ά"), kBlue, 30);
    btnBackup->setMinimumWidth(150);
    grid->addWidget(btnBackup, 2, 1);

    grid->addItem(new QSpacerItem(1, 14), 3, 0);
    grid->addWidget(fieldLabel(panel, QStringLiteral("برای بازیابی اطلاعات مسیر ذخیره فایل پشتیبان را مشخص نمایید.")), 4, 0, 1, 2);
    edtRestoreDir = folderBox(panel, "edtRestoreDir");
    grid->addWidget(edtRestoreDir, 5, 0);
    btnRestore = button(panel, "btnRestore", QStringLiteral("مسیر بازیابی Ά"), AppLook::TitleRed, 30);
    btnRestore->setMinimumWidth(150);
    grid->addWidget(btnRestore, 5, 1);

    auto *note = new QLabel(QStringLiteral("فایل پشتیبان با نام %1 در مسیر انتخاب شده ذخیره می شود. بازیابی، اطلاعات فعلی "
                                           "نرم افزار را با اطلاعات فایل پشتیبان جایگزین می کند.")
                                .arg(DatabaseBackup::BackupFileName()),
                            panel);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #1F497C;"));
    grid->addWidget(note, 6, 0, 1, 2);

    pbBackup = new QProgressBar(panel);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    pbBackup->setRange(0, 100);
    pbBackup->setVisible(false);
    grid->addWidget(pbBackup, 7, 0);
    btnCancelBackup = button(panel, "btnCancelBackup", QStringLiteral("انصراف"), AppLook::TitleRed, 30);
    btnCancelBackup->setVisible(false);
    grid->addWidget(btnCancelBackup, 7, 1);

    grid->addItem(new QSpacerItem(1, 14), 8, 0);
    grid->addWidget(fieldLabel(panel, QStringLiteral("پشتیبان های خودکار (روزانه، در پوشه Backup برنامه)")), 9, 0, 1, 2);
    lblLastBackup = new QLabel(panel);
    lblLastBackup->setObjectName(QStringLiteral("lblLastBackup"));
    grid->addWidget(lblLastBackup, 10, 0, 1, 2);
    cbbAutoBackups = new QComboBox(panel);
    cbbAutoBackups->setObjectName(QStringLiteral("cbbAutoBackups"));
    grid->addWidget(cbbAutoBackups, 11, 0);
    btnRestoreAuto = button(panel, "btnRestoreAuto", QStringLiteral("بازیابی پشتیبان خودکار"), AppLook::TitleRed, 30);
    btnRestoreAuto->setMinimumWidth(150);
    grid->addWidget(btnRestoreAuto, 11, 1);
    showAutoBackups();

    // Where the database, the automatic backups and the exports are, for a shop that copies them.
    grid->addWidget(fieldLabel(panel, QStringLiteral("محل اطلاعات برنامه (پایگاه داده، پشتیبان های خودکار، خروجی ها)")),
                    12, 0, 1, 2);
    auto *dataFolder = new QLabel(QDir::toNativeSeparators(AppFolders::AppFolder()), panel);
    dataFolder->setObjectName(QStringLiteral("lblDataFolder"));
    dataFolder->setLayoutDirection(Qt::LeftToRight);
    dataFolder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(dataFolder, 13, 0, 1, 2);

    // Kept and written back unchanged; nothing on this screen chooses it.
    pnlFileSavePath = new QWidget(panel);
    pnlFileSavePath->setObjectName(QStringLiteral("pnlFileSavePath"));
    auto *pathRow = new QHBoxLayout(pnlFileSavePath);
    pathRow->setContentsMargins(0, 10, 0, 0);
    pathRow->addWidget(fieldLabel(pnlFileSavePath, QStringLiteral("محل ذخیره مدارک")));
    edtSET_File_Save_Path = lineEdit(pnlFileSavePath, "edtSET_File_Save_Path", 255);
    pathRow->addWidget(edtSET_File_Save_Path, 1);
    grid->addWidget(pnlFileSavePath, 14, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(15, 1);
    return page;
}

void TfrmSetting::applyDependencies()
{
    const bool sms = chkUseSMS->isChecked();
    for (QLineEdit *e : {edtSET_SMS_User, edtSET_SMS_Password, edtSET_SMS_No})
        e->setEnabled(sms);
    pnlSMSTest->setVisible(sms);

    const bool schedule = chkScheduleSMS->isChecked();
    cbbScheduleSMS_Day->setEnabled(schedule);
    mmoScheduleText->setEnabled(schedule);
    for (TvxButton *b : scheduleButtons)
        b->setEnabled(schedule);
    reminderSteps->setEnabled(schedule);
    mmoReminderStepText->setEnabled(schedule);
    for (TvxButton *b : reminderStepButtons)
        b->setEnabled(schedule);

    const bool birthday = chkHappyBirthday->isChecked();
    edtHappyBirthday_Count->setEnabled(birthday);
    mmoHappyBirthday->setEnabled(birthday);
    for (TvxButton *b : birthdayButtons)
        b->setEnabled(birthday);
}

void TfrmSetting::showLogo()
{
    QPixmap pm;
    if (!m_logo.isEmpty())
        pm.loadFromData(m_logo);
    if (pm.isNull()) {
        imgSET_Logo->setPixmap(QPixmap());
        imgSET_Logo->setText(QStringLiteral("بدون تصویر"));
        return;
    }
    imgSET_Logo->setPixmap(pm.scaled(imgSET_Logo->size() - QSize(6, 6), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmSetting::loadSettings()
{
    SettingsRecord r;
    try {
        r = SettingsStore(TDM::instance().db()).loadOrDefaults();
    } catch (const DbError &e) {
        ShowDbError(this, e);
        r = SettingsStore::defaults();
    }
    for (const auto &[edit, field] : textFields()) {
        edit->setText(r.*field);
        edit->setCursorPosition(0);
    }

    // The logo, with a copy in the temporary folder as the file it came from.
    ImageFilePath.clear();
    m_logo.clear();
    m_logoFileName.clear();
    const QString safeName = QFileInfo(r.logoFileName.trimmed()).fileName();
    if (!safeName.isEmpty() && safeName != QLatin1String("..") && !r.logo.isEmpty()) {
        m_logo = r.logo;
        m_logoFileName = safeName;
        const QString copy = QDir(AppFolders::TempFolder()).filePath(safeName);
        QFile f(copy);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(r.logo) == r.logo.size())
            ImageFilePath = copy;
    }
    showLogo();

    // A password this machine cannot open is asked for again.
    lblSMSPasswordHint->setVisible(r.smsPasswordUnreadable);
    edtSET_SMS_Password->setPlaceholderText(r.smsPasswordUnreadable ? QStringLiteral("رمز عبور را دوباره وارد نمایید")
                                                                    : QString());

    mmoSET_Rules->clear();
    mmoSET_Rules->setPlainText(r.rules);
    chkUseSMS->setChecked(r.useSms);
    chkScheduleSMS->setChecked(r.scheduleSms);
    chkHappyBirthday->setChecked(r.happyBirthdaySms);
    cbbScheduleSMS_Day->setCurrentIndex(r.scheduleDay);
    edtHappyBirthday_Count->setValue(r.happyBirthdayCount);
    mmoScheduleText->setPlainText(r.scheduleText);
    mmoHappyBirthday->setPlainText(r.happyBirthdayText);
    edtDelayGraceDays->setValue(r.delayGraceDays);
    edtDelayCap->setText(r.delayCapFormula);
    edtPayoffDiscount->setText(r.payoffDiscountFormula);
    chkDelayFeeLast->setChecked(r.delayFeeLast);
    mmoReceiptSms->setPlainText(r.receiptSmsText);
    reminderSteps->setFirstStepDay(-r.scheduleDay);
    reminderSteps->setSteps(r.reminderSteps);
    mmoReminderStepText->clear();
    edtSmsPanelAddress->setText(SmsPanelConfig::current().address());
    applyDependencies();
    if (m_changes)
        m_changes->markClean();
}

QList<QPair<QLineEdit *, QString SettingsRecord::*>> TfrmSetting::textFields() const
{
    return {
        {edtSET_Co_Name, &SettingsRecord::coName},
        {edtCUST_Agency_Code, &SettingsRecord::agencyCode},
        {edtCUST_Manag_Name, &SettingsRecord::managName},
        {edtSET_Eco_Code, &SettingsRecord::ecoCode},
        {edtSET_Co_No, &SettingsRecord::coNo},
        {edtSET_State, &SettingsRecord::state},
        {edtSET_City, &SettingsRecord::city},
        {edtSET_Post, &SettingsRecord::post},
        {edtSET_Address, &SettingsRecord::address},
        {edtSET_Tel, &SettingsRecord::tel},
        {edtSET_Fax, &SettingsRecord::fax},
        {edtSET_Mobile, &SettingsRecord::mobile},
        {edtSET_Telegram, &SettingsRecord::telegram},
        {edtSET_Email, &SettingsRecord::email},
        {edtSET_Web, &SettingsRecord::web},
        {edtSET_Comment, &SettingsRecord::comment},
        {edtPishPardakht, &SettingsRecord::prepaymentFormula},
        {edtFormula, &SettingsRecord::installmentFormula},
        {edtCheque_Guarantee, &SettingsRecord::chequeFormula},
        {edtDelay, &SettingsRecord::delayFormula},
        {edtSET_SMS_User, &SettingsRecord::smsUser},
        {edtSET_SMS_Password, &SettingsRecord::smsPassword},
        {edtSET_SMS_No, &SettingsRecord::smsNo},
        {edtSET_Bank_Name, &SettingsRecord::bankName},
        {edtSET_Bank_ACC_Name, &SettingsRecord::bankAccName},
        {edtSET_Bank_ACC_No, &SettingsRecord::bankAccNo},
        {edtSET_Bank_ACC_Card, &SettingsRecord::bankAccCard},
        {edtSET_Bank_ACC_Shaba, &SettingsRecord::bankAccShaba},
        {edtSET_File_Save_Path, &SettingsRecord::fileSavePath},
    };
}

QList<QLineEdit *> TfrmSetting::formulaFields() const { return {edtPishPardakht, edtFormula, edtCheque_Guarantee, edtDelay}; }

SettingsRecord TfrmSetting::fromControls() const
{
    SettingsRecord r;
    for (const auto &[edit, field] : textFields())
        r.*field = edit->text();
    if (!m_logoFileName.isEmpty()) {
        r.logo = m_logo;
        r.logoFileName = m_logoFileName;
    }
    r.rules = mmoSET_Rules->toPlainText();
    r.useSms = chkUseSMS->isChecked();
    r.scheduleSms = chkScheduleSMS->isChecked();
    r.scheduleDay = cbbScheduleSMS_Day->currentIndex();
    r.scheduleText = mmoScheduleText->toPlainText();
    r.happyBirthdaySms = chkHappyBirthday->isChecked();
    r.happyBirthdayCount = edtHappyBirthday_Count->value();
    r.happyBirthdayText = mmoHappyBirthday->toPlainText();
    r.delayGraceDays = edtDelayGraceDays->value();
    r.delayCapFormula = edtDelayCap->text().trimmed();
    r.payoffDiscountFormula = edtPayoffDiscount->text().trimmed();
    r.delayFeeLast = chkDelayFeeLast->isChecked();
    r.receiptSmsText = mmoReceiptSms->toPlainText();
    r.reminderSteps = reminderSteps->steps();
    return r;
}

void TfrmSetting::saveClick()
{
    if (!RoleCheck::mayChange(this)) {
        closeScreen();
        return;
    }
    edtHappyBirthday_Count->interpretText();
    edtDelayGraceDays->interpretText();
    // A formula the payments could not compute is refused here, not at the first payment.
    const QList<std::tuple<QLineEdit *, QString, QStringList>> formulas = {
        {edtDelayCap, QStringLiteral("سقف دیرکرد"), {FormulaToken::InstallmentFee}},
        {edtPayoffDiscount, QStringLiteral("فرمول تخفیف تسویه"),
         {CollectionRules::RemainingToken, CollectionRules::RowsNotDueToken}}};
    for (const auto &[edit, name, tokens] : formulas) {
        const QString problem = CheckFormula(edit->text().trimmed(), tokens);
        if (!problem.isEmpty()) {
            TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, name + QStringLiteral(": ") + problem,
                                QStringLiteral("متوجه شدم"));
            pgcSetting->setCurrentWidget(tabFormulas);
            edit->setFocus();
            return;
        }
    }
    if (const QString why = ReminderSteps::problem(reminderSteps->steps(), -cbbScheduleSMS_Day->currentIndex());
        !why.isEmpty()) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, why, QStringLiteral("متوجه شدم"));
        pgcSetting->setCurrentWidget(tabSMS);
        reminderSteps->lstReminderSteps->setFocus();
        return;
    }
    const QString panelIni = SmsPanelConfig::iniPath();
    const std::optional<SmsPanelConfig> panel =
        SmsPanelConfig::withAddress(SmsPanelConfig::fromIni(panelIni), edtSmsPanelAddress->text());
    if (!panel) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning,
                            QStringLiteral("نشانی سامانه پیامکی درست نیست. آن را به شکل https://sms.example.com وارد نمایید."),
                            QStringLiteral("متوجه شدم"));
        pgcSetting->setCurrentWidget(tabSMS);
        edtSmsPanelAddress->setFocus();
        return;
    }
    try {
        SettingsStore(TDM::instance().db()).save(fromControls());
    } catch (const DbError &e) {
        ShowDbError(this, e); // the screen stays open with what was typed
        return;
    }
    if (panel->address() != SmsPanelConfig::fromIni(panelIni).address() && !SmsPanelConfig::saveAddress(panelIni, *panel)) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning,
                            QStringLiteral("نشانی سامانه پیامکی در پرونده %1 نوشته نشد.").arg(panelIni),
                            QStringLiteral("متوجه شدم"));
        return;
    }
    // Without a word the screen would vanish onto whatever lay beneath, and the user could not tell
    // a save from the back button.
    TvxMessageBox::tell(this, QStringLiteral("پیام"), maConfirm, savedMessage(), QStringLiteral("متوجه شدم"));
    closeScreen();
}

bool TfrmSetting::takeLogo(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        TvxMessageBox::warn(this, notAPictureMessage());
        return false;
    }
    if (f.size() > kLogoBytes) {
        TvxMessageBox::warn(this, logoRefusedMessage());
        return false;
    }
    QByteArray bytes = f.readAll();
    // The size is read from the header first: a small file may still unpack into a huge picture.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        TvxMessageBox::warn(this, notAPictureMessage());
        return false;
    }
    if (size.width() > kLogoSide || size.height() > kLogoSide) {
        TvxMessageBox::warn(this, logoRefusedMessage());
        return false;
    }
    if (reader.read().isNull()) {
        TvxMessageBox::warn(this, notAPictureMessage());
        return false;
    }
    m_logo = bytes;
    m_logoFileName = QFileInfo(file).fileName();
    ImageFilePath = QFileInfo(file).absoluteFilePath();
    showLogo();
    m_changes->markChanged();
    return true;
}

void TfrmSetting::logoAddClick()
{
    if (!RoleCheck::mayChange(this))
        return;
    QFileDialog dialog(this, QStringLiteral("انتخاب نشان شرکت"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("تصویر (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (!m_lastFolder.isEmpty())
        dialog.setDirectory(m_lastFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A refused file leaves the logo shown (and stored by the next save) as it was.
    takeLogo(dialog.selectedFiles().constFirst());
}

void TfrmSetting::formulaCreateClick()
{
    Shared::InstallmentFormulaText = edtFormula->text().trimmed();
    Shared::ChequeFormulaText = edtCheque_Guarantee->text().trimmed();
    Shared::PrepaymentFormulaText = edtPishPardakht->text().trimmed();
    Shared::DelayFormulaText = edtDelay->text().trimmed();
    TfrmFormulaCreator designer(this);
    designer.exec();
    takeAppliedFormulas();
}

void TfrmSetting::takeAppliedFormulas()
{
    if (!Shared::FormulasApplied)
        return;
    Shared::FormulasApplied = false;
    edtFormula->setText(Shared::InstallmentFormulaText);
    edtCheque_Guarantee->setText(Shared::ChequeFormulaText);
    edtPishPardakht->setText(Shared::PrepaymentFormulaText);
    edtDelay->setText(Shared::DelayFormulaText);
    for (QLineEdit *e : formulaFields())
        e->setCursorPosition(0);
}

void TfrmSetting::testSmsPanelClick()
{
    if (m_smsTest->isRunning())
        return;
    lblResult->clear();
    lblYourCredit->clear();
    // The account and the panel as they stand in the fields, stored or not, trimmed as a save would store them.
    const std::optional<SmsPanelConfig> panel =
        SmsPanelConfig::withAddress(SmsPanelConfig::current(), edtSmsPanelAddress->text());
    if (!panel) {
        lblResult->setText(QStringLiteral("نشانی سامانه پیامکی درست نیست."));
        return;
    }
    m_smsTest->setConfig(*panel);
    m_smsTest->start({edtSET_SMS_User->text().trimmed(), edtSET_SMS_Password->text().trimmed(),
                      edtSET_SMS_No->text().trimmed()},
                     edtYourMobile->text());
    btnTestSMSPanel->setEnabled(!m_smsTest->isRunning());
}

QFileDialog *TfrmSetting::makeFolderDialog(const QString &start)
{
    auto *dialog = new QFileDialog(this, QStringLiteral("مسیر ذخیره فایل ها"));
    dialog->setObjectName(QStringLiteral("FolderDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("مسیری را که در آن فایل های شما ذخیره خواهد شد را انتخاب کنید:"));
    // The long question beside the path box would squeeze the path to nothing: it wraps instead,
    // and the path box keeps room for a folder's path.
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))) {
        label->setWordWrap(true);
        label->setFixedWidth(kFolderQuestionWidth);
    }
    if (auto *path = dialog->findChild<QComboBox *>(QStringLiteral("lookInCombo")))
        path->setMinimumWidth(kFolderPathMinWidth);
    if (!start.isEmpty())
        dialog->setDirectory(start);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    dialog->resize(QSize(760, 480).boundedTo(screen.size() - QSize(40, 40)).expandedTo(dialog->minimumSizeHint()));
    return dialog;
}

QString TfrmSetting::chooseFolder(const QString &start)
{
    std::unique_ptr<QFileDialog> dialog(makeFolderDialog(start));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

QString TfrmSetting::chooseExistingFolder(QLineEdit *shownIn)
{
    const QString folder = chooseFolder(m_lastFolder);
    if (folder.isEmpty())
        return QString();
    shownIn->setText(folderWithSeparator(folder));
    if (!QFileInfo(folder).isDir())
        return QString();
    m_lastFolder = folder;
    return folder;
}

void TfrmSetting::tellOutcome(bool done, const QString &doneText, const QString &failedText)
{
    if (done)
        TvxMessageBox::tell(this, QStringLiteral("پیام"), maConfirm, doneText, QStringLiteral("ممنون"));
    else
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, failedText, QStringLiteral("متوجه شدم"));
}

void TfrmSetting::backupClick()
{
    if (m_backupTask && m_backupTask->isRunning())
        return;
    const QString folder = chooseExistingFolder(edtBackupDir);
    if (folder.isEmpty())
        return;
    if (!TDM::instance().isOpen()) {
        tellOutcome(false, QString(), QStringLiteral("متاسفانه پشتیانگیری انجام نشد. لطفاً دوباره سعی کنید."));
        return;
    }
    const QString databaseFile = TDM::instance().db().databaseName();
    runInBackground(
        [databaseFile, folder](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled,
                               QString *error) {
            return int(DatabaseBackup::WriteBackup(databaseFile, DatabaseBackup::BackupFile(folder), error, progress,
                                                   cancelled));
        },
        [this](int done, const QString &) {
            if (m_backupTask->isCancelled())
                return;
            tellOutcome(done, QStringLiteral("پشتیانگیری به صورت کامل انجام شد."),
                        QStringLiteral("متاسفانه پشتیانگیری انجام نشد. لطفاً دوباره سعی کنید."));
        });
}

void TfrmSetting::restoreClick()
{
    if (m_backupTask && m_backupTask->isRunning())
        return;
    const QString folder = chooseExistingFolder(edtRestoreDir);
    if (folder.isEmpty())
        return;
    const QString file = DatabaseBackup::BackupFile(folder);
    if (!QFileInfo::exists(file)) {
        tellOutcome(false, QString(), QStringLiteral("در پوشه انتخاب شده فایل پشتیبان «%1» وجود ندارد.")
                                          .arg(DatabaseBackup::BackupFileName()));
        return;
    }
    if (!TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning, restoreQuestion(ReportExport::shownPath(QFileInfo(file).absolutePath())),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    startRestore(file, false);
}

QString TfrmSetting::restoreQuestion(const QString &from)
{
    return QStringLiteral("اطلاعات فعلی نرم افزار با اطلاعات پشتیبان %1 جایگزین می شود. پیش از آن، نسخه ای از اطلاعات "
                          "فعلی نگهداری می شود. ادامه می دهید؟")
        .arg(from);
}

void TfrmSetting::restoreAutoClick()
{
    if ((m_backupTask && m_backupTask->isRunning()) || cbbAutoBackups->currentIndex() < 0)
        return;
    const QString file = cbbAutoBackups->currentData().toString();
    if (!TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                            restoreQuestion(QStringLiteral("خودکار ") + cbbAutoBackups->currentText()),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    startRestore(file, false);
}

QString TfrmSetting::unsignedBackupQuestion()
{
    return QStringLiteral("این فایل پشتیبان با نسخه قبلی نرم افزار ساخته شده و اثر انگشت ندارد، پس نمی توان مطمئن شد که "
                          "پس از ساخته شدن تغییر نکرده یا آسیب ندیده است. آیا بازیابی آن انجام شود؟");
}

void TfrmSetting::startRestore(const QString &backupFile, bool acceptUnsigned, const QString &safetyCopy)
{
    if (!TDM::instance().isOpen()) {
        tellOutcome(false, QString(), QStringLiteral("متاسفانه بازیابی اطلاعات صورت نگرفت. لطفاً دوباره سعی کنید."));
        return;
    }
    auto staging = std::make_shared<QString>();
    auto kept = std::make_shared<QString>(safetyCopy);
    const QString databaseFile = TDM::instance().db().databaseName();
    const QDateTime moment = QDateTime::currentDateTime();
    const QString failed = QStringLiteral("متاسفانه بازیابی اطلاعات صورت نگرفت. لطفاً دوباره سعی کنید.");
    // The slow parts (the copy of today's data, then the backup's copy and checks) on the worker,
    // each half of the bar; the swap itself, quick, on this thread because it closes and reopens
    // the shared connection.
    runInBackground(
        [backupFile, acceptUnsigned, staging, kept, databaseFile, moment](
            const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled, QString *error) {
            if (kept->isEmpty()) {
                *kept = RestoreSafetyCopy::make(
                    databaseFile, moment, error,
                    [&progress](qint64 done, qint64 total) { progress(done, total * 2); }, cancelled);
                if (kept->isEmpty())
                    return cancelled() ? int(DatabaseBackup::Check::Cancelled) : kSafetyCopyFailed;
            }
            return int(DatabaseBackup::PrepareRestore(
                backupFile, acceptUnsigned, staging.get(), error,
                [&progress](qint64 done, qint64 total) { progress(total + done, total * 2); }, cancelled));
        },
        [this, backupFile, staging, kept, failed](int result, const QString &) {
            if (result == kSafetyCopyFailed) {
                tellOutcome(false, QString(),
                            QStringLiteral("نسخه ای از اطلاعات فعلی ساخته نشد، پس بازیابی انجام نشد و اطلاعات فعلی "
                                           "دست نخورده است. فضای خالی دیسک را بررسی نمایید."));
                return;
            }
            switch (DatabaseBackup::Check(result)) {
            case DatabaseBackup::Check::Sound:
                tellOutcome(DatabaseBackup::FinishRestore(*staging),
                            QStringLiteral("بازیابی اطلاعات با موفقیت صورت گرفت. نسخه اطلاعات پیش از بازیابی در "
                                           "پوشه %1 نگهداری شده است.")
                                .arg(ReportExport::shownPath(*kept)),
                            failed);
                break;
            case DatabaseBackup::Check::Unsigned:
                if (TvxMessageBox::ask(this, QStringLiteral("پرسش"), maHelp, unsignedBackupQuestion(), QStringLiteral("بله"),
                                       QStringLiteral("خیر")))
                    startRestore(backupFile, true, *kept);
                break;
            case DatabaseBackup::Check::Refused:
                tellOutcome(false, QString(), failed);
                break;
            case DatabaseBackup::Check::Cancelled:
                break;
            }
        });
}

void TfrmSetting::cancelBackupClick()
{
    if (m_backupTask)
        m_backupTask->cancel();
}

void TfrmSetting::runInBackground(
    const std::function<int(const std::function<void(qint64, qint64)> &, const std::function<bool()> &, QString *)> &work,
    const std::function<void(int, const QString &)> &done)
{
    if (!m_backupTask) {
        m_backupTask = new BackgroundTask({}, this);
        connect(m_backupTask, &BackgroundTask::progressChanged, pbBackup, &QProgressBar::setValue);
    }
    disconnect(m_backupTask, &BackgroundTask::finished, this, nullptr);
    connect(m_backupTask, &BackgroundTask::finished, this, [this, done](int result, const QString &error) {
        setBackupBusy(false);
        done(result, error);
    });
    // The backup key is fetched here, on the window's thread: the worker never asks the keyring.
    BackupKey::warm();
    m_backupTask->setWork(work);
    setBackupBusy(true);
    m_backupTask->start();
}

void TfrmSetting::setBackupBusy(bool busy)
{
    pbBackup->setValue(0);
    pbBackup->setVisible(busy);
    btnCancelBackup->setVisible(busy);
    btnBackup->setEnabled(!busy);
    btnRestore->setEnabled(!busy);
    btnRestoreAuto->setEnabled(!busy && cbbAutoBackups->count() > 0);
}

void TfrmSetting::showAutoBackups()
{
    const QList<AutoBackup::Entry> entries = AutoBackup::List();
    cbbAutoBackups->clear();
    for (const AutoBackup::Entry &e : entries)
        cbbAutoBackups->addItem(AutoBackup::DisplayTime(e.made), e.file);
    lblLastBackup->setText(entries.isEmpty()
                               ? QStringLiteral("هنوز پشتیبان خودکاری ساخته نشده است.")
                               : QStringLiteral("آخرین پشتیبان خودکار سالم: %1").arg(AutoBackup::DisplayTime(entries.constFirst().made)));
    btnRestoreAuto->setEnabled(!entries.isEmpty());
}
