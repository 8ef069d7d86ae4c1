#include "TfrmCustomers.h"
#include "common/MoneyBounds.h"
#include "common/ui/TextLimit.h"
#include "shell/ui/RoleCheck.h"
#include "AcquaintanceGrid.h"
#include "GuarantorTableModel.h"
#include "MasterGrid.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/ChangeTracker.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/StackingColumns.h"
#include "common/ui/TvxButton.h"
#include "common/ui/AttachedFileOpener.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "data/ChangedElsewhere.h"
#include "shell/ui/TfrmMainForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmCustomers, "frmCustomers");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");
const QString kGotItBang = QStringLiteral("متوجه شدم!");
const QString kYes = QStringLiteral("بله");
const QString kNo = QStringLiteral("خیر");

const QString kBadCode = QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
const QString kDuplicateCustomer = QStringLiteral("کدملی درج شده برای مشتری تکراری می باشد. لطفاً بررسی نمایید.");
const QString kNoKind = QStringLiteral("انتخاب نوع مدرک اجباری می باشد.");

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *it = grid->item(row, column);
    return it ? it->text() : QString();
}

void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *it = grid->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, column, it);
    }
    it->setText(text);
}

void appendEmptyRow(QTableWidget *grid)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int c = 0; c < grid->columnCount(); ++c)
        setCell(grid, row, c, QString());
}

// The ASCII digit for a Persian or Arabic-Indic digit; a null character for anything else.
QChar asciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    return QChar();
}

// A list that holds only the empty row into which the next entry is written.
void resetToEmptyRow(QTableWidget *grid)
{
    grid->setRowCount(0);
    appendEmptyRow(grid);
}

QTableWidget *dataGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnCount(headers.size());
    grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c) {
        if (widths[c] == 0)
            grid->setColumnHidden(c, true);
        else
            grid->setColumnWidth(c, widths[c]);
    }
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(25);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    ApplyGridLookTo(grid, false);
    return grid;
}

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
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Side by side the person's form and its lists need about 1200 pixels to keep every field usable.
    auto *flow = new StackingColumns(1200, scroll);
    inner = flow;
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    columns = flow->columns();
    return page;
}


} // namespace

QStringList TfrmCustomers::documentKinds()
{
    return {QStringLiteral("کارت ملی"),       QStringLiteral("شناسنامه"),
            QStringLiteral("قبض آب"),         QStringLiteral("قبض برق"),
            QStringLiteral("قبض گاز"),        QStringLiteral("قبض تلفن ثابت"),
            QStringLiteral("قبض تلفن همراه"), QStringLiteral("چک"),
            QStringLiteral("فیش حقوق"),       QStringLiteral("فرم درخواست"),
            QStringLiteral("نامه معرفی سازمان/شرکت"), QStringLiteral("پرینت گردش حساب بانکی"),
            QStringLiteral("سایر")};
}

TfrmCustomers::TfrmCustomers(QWidget *parent) : ScreenFrame(QStringLiteral("مشخصات مشتری"), parent)
{
    setObjectName(QStringLiteral("frmCustomers"));
    m_mode = Shared::CustomerEditMode;
    m_openedCode = Shared::SelectedCustomerCode.trimmed();
    // Each page has its own back button.
    backButton()->hide();

    pgcCustomers = new QTabWidget(content());
    pgcCustomers->setObjectName(QStringLiteral("pgcCustomers"));
    pgcCustomers->tabBar()->hide();
    pgcCustomers->setDocumentMode(true);
    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(pgcCustomers);

    tabCustomers = buildCustomerPage();
    tabSponsors = buildSponsorPage();
    tabFiles = buildFilesPage();
    pgcCustomers->addTab(tabCustomers, QStringLiteral("حقوقی"));
    pgcCustomers->addTab(tabSponsors, QStringLiteral("حقیقی"));
    pgcCustomers->addTab(tabFiles, QString());

    clearCustomer();

    if (m_mode == emEdit || m_mode == emView) {
        loadCustomer();
        if (m_mode == emView)
            makeReadOnly();
    }
    // Watched from here on, so what was loaded does not count as a change.
    m_customerChanges = new ChangeTracker(tabCustomers);
    m_sponsorChanges = new ChangeTracker(tabSponsors);
    showPage(tabCustomers);
}

// ---------------------------------------------------------------- building

QWidget *TfrmCustomers::buildPersonForm(QWidget *parent, PersonEditors &e, bool guarantor)
{
    const QString s = guarantor ? QStringLiteral("1") : QString();
    auto *form = new QWidget(parent);
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);

    auto edit = [&](const char *name) {
        auto *le = new QLineEdit(form);
        le->setObjectName(QLatin1String(name) + s);
        le->installEventFilter(this);
        TextLimit::apply(le, MoneyBounds::kMaxNameLength);
        return le;
    };
    auto memo = [&](const char *name) {
        auto *m = new QPlainTextEdit(form);
        m->setObjectName(QLatin1String(name) + s);
        m->setFixedHeight(44);
        m->setTabChangesFocus(true);
        TextLimit::apply(m, MoneyBounds::kMaxTextLength);
        return m;
    };
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, form);
        l->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        return l;
    };

    e.Code = edit("edtCUST_Code");
    e.Code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), e.Code));
    e.Code->setLayoutDirection(Qt::LeftToRight);
    e.Sex = new QComboBox(form);
    e.Sex->setObjectName(QStringLiteral("cbbCUST_Sex") + s);
    e.Sex->addItems({QStringLiteral("آقا"), QStringLiteral("خانم")});
    e.Sex->installEventFilter(this);
    e.Name = edit("edtCUST_Name");
    e.Family = edit("edtCUST_Family");
    e.Father = edit("edtCUST_Father");
    QWidget *birthday;
    if (guarantor) {
        e.BirthdayText = new QLineEdit(form);
        e.BirthdayText->setObjectName(QStringLiteral("edtCUST_Birthday1"));
        e.BirthdayText->installEventFilter(this);
        birthday = e.BirthdayText;
    } else {
        e.BirthdayPicker = new JalaliDateEdit(form);
        e.BirthdayPicker->setObjectName(QStringLiteral("dtpckrCUST_Birthday"));
        e.BirthdayPicker->installEventFilter(this);
        // The sections are laid out by the direction in force when the format is set: set it again
        // now that the field is left to right, so the year stays on the left.
        e.BirthdayPicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        birthday = e.BirthdayPicker;
    }
    e.BirthCity = edit("edtCUST_BirthCity");
    e.ID = edit("edtCUST_ID");
    e.Tel1 = edit("edtCUST_Tel1");
    e.Tel2 = edit("edtCUST_Tel2");
    e.Tel3 = edit("edtCUST_Tel3");
    e.Mobile1 = edit("edtCUST_Mobile1");
    e.Mobile2 = edit("edtCUST_Mobile2");
    e.Mobile3 = edit("edtCUST_Mobile3");
    e.Email = edit("edtCUST_Email");
    e.HomePost = edit("edtCUST_Home_Post");
    e.HomeAddress = memo("mmoCUST_Home_Address");
    e.WorkName = edit("edtCUST_Work_Name");
    e.WorkTel = edit("edtCUST_Work_Tel");
    e.WorkFax = edit("edtCUST_Work_Fax");
    e.WorkPost = edit("edtCUST_Work_Post");
    e.WorkAddress = memo("mmoCUST_Work_Address");
    e.WorkSalary = edit("edtCUST_Work_Salary");
    AmountFieldFormat::attach(e.WorkSalary);
    e.WorkSalary->setPlaceholderText(QStringLiteral("ریال، بدون اعشار"));
    e.WorkTime = edit("edtCUST_Work_Time");
    e.Work = edit("edtCUST_Work");

    // Three label/field pairs per line, right to left; each address memo shares its line with its post code.
    struct Place {
        QString caption;
        QWidget *widget;
        int row, pair, span;
    };
    const QList<Place> places = {
        {guarantor ? QStringLiteral("کدملی ضامن :") : QStringLiteral("کد ملی مشتری :"), e.Code, 0, 0, 1},
        {QStringLiteral("جنسیت :"), e.Sex, 0, 1, 1},
        {QStringLiteral("نام  :"), e.Name, 0, 2, 1},
        {QStringLiteral("نام  خانوادگی:"), e.Family, 1, 0, 1},
        {QStringLiteral("نام پدر :"), e.Father, 1, 1, 1},
        {QStringLiteral("تاریخ تولد :"), birthday, 1, 2, 1},
        {QStringLiteral("محل صدور :"), e.BirthCity, 2, 0, 1},
        {QStringLiteral("شماره شناسنامه :"), e.ID, 2, 1, 1},
        {QStringLiteral("آدرس ایمیل :"), e.Email, 2, 2, 1},
        {QStringLiteral("تلفن ثابت 1 :"), e.Tel1, 3, 0, 1},
        {QStringLiteral("تلفن ثابت 2 :"), e.Tel2, 3, 1, 1},
        {QStringLiteral("تلفن ثابت 3 :"), e.Tel3, 3, 2, 1},
        {QStringLiteral("تلفن همراه 1 :"), e.Mobile1, 4, 0, 1},
        {QStringLiteral("تلفن همراه 2 :"), e.Mobile2, 4, 1, 1},
        {QStringLiteral("تلفن همراه 3 :"), e.Mobile3, 4, 2, 1},
        {QStringLiteral("آدرس سکونت :"), e.HomeAddress, 5, 0, 2},
        {QStringLiteral("کدپستی :"), e.HomePost, 5, 2, 1},
        {QStringLiteral("نام محل کار :"), e.WorkName, 6, 0, 1},
        {QStringLiteral("تلفن محل کار :"), e.WorkTel, 6, 1, 1},
        {QStringLiteral("دورنگار محل کار :"), e.WorkFax, 6, 2, 1},
        {QStringLiteral("آدرس محل کار :"), e.WorkAddress, 7, 0, 2},
        {QStringLiteral("کدپستی :"), e.WorkPost, 7, 2, 1},
        {QStringLiteral("شغل :"), e.Work, 8, 0, 1},
        {QStringLiteral("مدت اشتغال :"), e.WorkTime, 8, 1, 1},
        {QStringLiteral("درآمد ماهیانه :"), e.WorkSalary, 8, 2, 1},
    };
    for (const Place &p : places) {
        QLabel *l = label(p.caption);
        l->setBuddy(p.widget);
        grid->addWidget(l, p.row, p.pair * 2, p.span > 1 ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(p.widget, p.row, p.pair * 2 + 1, 1, p.span * 2 - 1);
    }
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    // Fields keep a usable width: a screen too narrow for them scrolls instead.
    for (const Place &p : places)
        p.widget->setMinimumWidth(p.span > 1 ? 240 : 110);
    grid->setRowStretch(9, 1);
    return form;
}

QGroupBox *TfrmCustomers::buildPersonBox(QWidget *parent, PersonEditors &e, bool guarantor)
{
    QGroupBox *box = group(parent, QString());
    auto *layout = new QVBoxLayout(box);
    QWidget *form = buildPersonForm(box, e, guarantor);
    form->setFont(AppLook::font(13));
    layout->addWidget(form);
    return box;
}

QWidget *TfrmCustomers::buildCustomerPage()
{
    QVBoxLayout *outer;
    QBoxLayout *columns;
    QWidget *inner;
    QWidget *page = scrolledPage("tabCustomers", outer, columns, inner);

    // Right: the customer's own data.
    columns->addWidget(buildPersonBox(inner, customer, false), 1);

    // Left: guarantors, documents and acquaintances, one list at a time.
    auto *lists = new QTabWidget(inner);
    lists->setObjectName(QStringLiteral("pgcCustomerLists"));
    lists->setFont(AppLook::font(13, true));
    columns->addWidget(lists, 1);

    auto *sponsorsBox = new QWidget;
    lists->addTab(sponsorsBox, QStringLiteral("لیست ضامن ها"));
    auto *sl = new QVBoxLayout(sponsorsBox);
    btnSponsors_Add = MasterGrid::button(sponsorsBox, "btnSponsors_Add", QStringLiteral("افزودن ضامن Ϛ"));
    btnSponsors_Edit = MasterGrid::button(sponsorsBox, "btnSponsors_Edit", QStringLiteral("ویرایش ضامن Ϲ"));
    btnSponsors_View = MasterGrid::button(sponsorsBox, "btnSponsors_View", QStringLiteral("مشاهده ضامن ϼ"));
    btnSponsors_Delete = MasterGrid::button(sponsorsBox, "btnSponsors_Delete", QStringLiteral("حذف ضامن ϱ"));
    sl->addLayout(MasterGrid::buttonRow({btnSponsors_Add, btnSponsors_Edit, btnSponsors_View, btnSponsors_Delete}));
    m_guarantors = new GuarantorTableModel(m_draft, this);
    sgSponsors = new QTableView(sponsorsBox);
    sgSponsors->setObjectName(QStringLiteral("sgSponsors"));
    sgSponsors->setModel(m_guarantors);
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
    sgFiles = dataGrid(filesBox, "sgFiles", fileHeaders, {70, 150, 320, 0, 0});
    sgFiles->setMinimumHeight(110);
    fl->addWidget(sgFiles);

    auto *reagentBox = new QWidget;
    lists->addTab(reagentBox, QStringLiteral("مشخصات آشنایان"));
    auto *rl = new QVBoxLayout(reagentBox);
    sgCustomerReagent = new AcquaintanceGrid(reagentBox);
    sgCustomerReagent->setObjectName(QStringLiteral("sgCustomerReagent"));
    sgCustomerReagent->setMinimumHeight(110);
    rl->addWidget(sgCustomerReagent);

    btnCustomer_Save = MasterGrid::button(page, "btnCustomer_Save", QStringLiteral("ذخیره مشخصات"), QStringLiteral("✔"));
    btnCustomer_Close = MasterGrid::button(page, "btnCustomer_Close", QStringLiteral("بازگشت"));
    outer->addLayout(MasterGrid::buttonRow({btnCustomer_Save, btnCustomer_Close}));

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
    columns->addWidget(buildPersonBox(inner, sponsor, true), 1);

    QGroupBox *reagentBox = group(inner, QStringLiteral("مشخصات آشنایان"));
    auto *rl = new QVBoxLayout(reagentBox);
    sgSponsorReagent = new AcquaintanceGrid(reagentBox);
    sgSponsorReagent->setObjectName(QStringLiteral("sgSponsorReagent"));
    rl->addWidget(sgSponsorReagent);
    columns->addWidget(reagentBox, 1);

    btnSponsors_Save = MasterGrid::button(page, "btnSponsors_Save", QStringLiteral("ذخیره ضامن"), QStringLiteral("✔"));
    btnSponsors_Close = MasterGrid::button(page, "btnSponsors_Close", QStringLiteral("بازگشت"));
    outer->addLayout(MasterGrid::buttonRow({btnSponsors_Save, btnSponsors_Close}));

    connect(btnSponsors_Save, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_SaveClick);
    connect(btnSponsors_Close, &TvxButton::clicked, this, &TfrmCustomers::btnSponsors_CloseClick);
    return page;
}

QWidget *TfrmCustomers::buildFilesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabFiles"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);

    QGroupBox *pick = group(page, QString());
    auto *grid = new QGridLayout(pick);
    cbbFILE_Type = new QComboBox(pick);
    cbbFILE_Type->setObjectName(QStringLiteral("cbbFILE_Type"));
    cbbFILE_Type->addItems(documentKinds());
    cbbFILE_Type->installEventFilter(this);
    edtFILE_Name = new QLineEdit(pick);
    edtFILE_Name->setObjectName(QStringLiteral("edtFILE_Name"));
    edtFILE_Name->setReadOnly(true);
    edtFILE_Name->installEventFilter(this);
    edtFILE_Path = new QLineEdit(pick);
    edtFILE_Path->setObjectName(QStringLiteral("edtFILE_Path"));
    edtFILE_Path->setReadOnly(true);
    edtFILE_Path->setLayoutDirection(Qt::LeftToRight);
    edtFILE_Path->installEventFilter(this);
    btnFILE_Path = MasterGrid::button(pick, "btnFILE_Path", QStringLiteral("انتخاب فایل Ά"));
    btnFiles_Add1 = MasterGrid::button(pick, "btnFiles_Add1", QStringLiteral("افزودن مدرک Է"));
    grid->addWidget(new QLabel(QStringLiteral("نوع مدرک :"), pick), 0, 0);
    grid->addWidget(cbbFILE_Type, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("نام فایل :"), pick), 1, 0);
    grid->addWidget(edtFILE_Name, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("مسیر فایل :"), pick), 2, 0);
    grid->addWidget(edtFILE_Path, 2, 1);
    grid->addWidget(btnFILE_Path, 2, 2);
    grid->addWidget(btnFiles_Add1, 3, 2);
    grid->setColumnStretch(1, 1);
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

void TfrmCustomers::showPage(QWidget *page)
{
    pgcCustomers->setCurrentWidget(page);
    if (page == tabCustomers)
        titleLabel()->setText(QStringLiteral("مشخصات مشتری"));
    else if (page == tabSponsors)
        titleLabel()->setText(QStringLiteral("مشخصات ضامن"));
    else
        titleLabel()->setText(QStringLiteral("مشخصات مدارک الصاقی"));
}

// ---------------------------------------------------------------- person fields

PersonData TfrmCustomers::readPerson(const PersonEditors &e)
{
    PersonData p;
    p.Code = e.Code->text().trimmed();
    p.Sex = e.Sex->currentIndex() < 0 ? QString() : e.Sex->currentText().trimmed();
    p.Name = e.Name->text().trimmed();
    p.Family = e.Family->text().trimmed();
    p.Father = e.Father->text().trimmed();
    p.Birthday = e.BirthdayPicker ? e.BirthdayPicker->dateText() : e.BirthdayText->text().trimmed();
    p.BirthCity = e.BirthCity->text().trimmed();
    p.ID = e.ID->text().trimmed();
    p.Tel1 = e.Tel1->text().trimmed();
    p.Tel2 = e.Tel2->text().trimmed();
    p.Tel3 = e.Tel3->text().trimmed();
    p.Mobile1 = e.Mobile1->text().trimmed();
    p.Mobile2 = e.Mobile2->text().trimmed();
    p.Mobile3 = e.Mobile3->text().trimmed();
    p.Email = e.Email->text().trimmed();
    p.HomePost = e.HomePost->text().trimmed();
    p.HomeAddress = e.HomeAddress->toPlainText().trimmed();
    p.WorkName = e.WorkName->text().trimmed();
    p.WorkTel = e.WorkTel->text().trimmed();
    p.WorkFax = e.WorkFax->text().trimmed();
    p.WorkPost = e.WorkPost->text().trimmed();
    p.WorkAddress = e.WorkAddress->toPlainText().trimmed();
    p.WorkSalary = AmountFieldFormat::plain(e.WorkSalary->text());
    p.WorkTime = e.WorkTime->text().trimmed();
    p.Work = e.Work->text().trimmed();
    return p;
}

void TfrmCustomers::writePerson(PersonEditors &e, const PersonData &p)
{
    e.Code->setText(p.Code);
    e.Sex->setCurrentIndex(e.Sex->findText(p.Sex));
    e.Name->setText(p.Name);
    e.Family->setText(p.Family);
    e.Father->setText(p.Father);
    if (e.BirthdayPicker)
        e.BirthdayPicker->loadStoredText(p.Birthday);
    else
        e.BirthdayText->setText(p.Birthday);
    e.BirthCity->setText(p.BirthCity);
    e.ID->setText(p.ID);
    e.Tel1->setText(p.Tel1);
    e.Tel2->setText(p.Tel2);
    e.Tel3->setText(p.Tel3);
    e.Mobile1->setText(p.Mobile1);
    e.Mobile2->setText(p.Mobile2);
    e.Mobile3->setText(p.Mobile3);
    e.Email->setText(p.Email);
    e.HomePost->setText(p.HomePost);
    e.HomeAddress->setPlainText(p.HomeAddress);
    e.WorkName->setText(p.WorkName);
    e.WorkTel->setText(p.WorkTel);
    e.WorkFax->setText(p.WorkFax);
    e.WorkPost->setText(p.WorkPost);
    e.WorkAddress->setPlainText(p.WorkAddress);
    e.WorkSalary->setText(p.WorkSalary);
    e.WorkTime->setText(p.WorkTime);
    e.Work->setText(p.Work);
}

void TfrmCustomers::clearPerson(PersonEditors &e)
{
    writePerson(e, PersonData{});
    e.Sex->setCurrentIndex(-1);
    if (e.BirthdayPicker)
        e.BirthdayPicker->setToday();
}

void TfrmCustomers::setPersonReadOnly(PersonEditors &e, bool readOnly)
{
    for (QLineEdit *le : {e.Code, e.Name, e.Family, e.Father, e.BirthCity, e.ID, e.Tel1, e.Tel2, e.Tel3, e.Mobile1,
                          e.Mobile2, e.Mobile3, e.Email, e.HomePost, e.WorkName, e.WorkTel, e.WorkFax, e.WorkPost,
                          e.WorkSalary, e.WorkTime, e.Work, e.BirthdayText})
        if (le) {
            le->setReadOnly(readOnly);
            AppLook::setReadOnlyLook(le, readOnly);
        }
    for (QPlainTextEdit *m : {e.HomeAddress, e.WorkAddress}) {
        m->setReadOnly(readOnly);
        AppLook::setReadOnlyLook(m, readOnly);
    }
    e.Sex->setEnabled(!readOnly);
    if (e.BirthdayPicker)
        e.BirthdayPicker->setEnabled(!readOnly);
}

// ---------------------------------------------------------------- opening

void TfrmCustomers::clearCustomer()
{
    clearPerson(customer);
    m_draft = CustomerDraft();
    m_guarantors->reload();
    sgCustomerReagent->reset();
    sgSponsorReagent->reset();
    resetToEmptyRow(sgFiles);
    resetToEmptyRow(sgFiles1);
}

void TfrmCustomers::loadCustomer()
{
    CustomerData data;
    try {
        data = CustomerStore(TDM::instance().db()).load(m_openedCode);
    } catch (const DbError &e) {
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
        return;
    }
    m_loadedStamp = data.Stamp;
    m_draft = CustomerDraft::fromData(data);
    m_guarantors->reload();
    if (data.Found)
        writePerson(customer, data.Customer);
    sgCustomerReagent->setRows(data.Acquaintances);
    for (const DocumentData &d : data.Documents)
        appendDocument(sgFiles, d, data.Customer.Code.isEmpty() ? m_openedCode : data.Customer.Code);
}

void TfrmCustomers::makeReadOnly()
{
    setPersonReadOnly(customer, true);
    btnCustomer_Save->hide();
    for (TvxButton *b : {btnSponsors_Add, btnSponsors_Edit, btnSponsors_Delete, btnFiles_Add, btnFiles_Delete}) {
        b->setEnabled(false);
        b->TextColor = QColor(0xB0, 0xB0, 0xB0); // greyed, so the user sees why nothing happens
        b->update();
    }
    sgCustomerReagent->setReadOnly(true);
}

// ---------------------------------------------------------------- grids


QList<DocumentData> TfrmCustomers::documents(const QTableWidget *grid) const
{
    QList<DocumentData> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!cellText(grid, r, 0).trimmed().isEmpty())
            rows << DocumentData{cellText(grid, r, 0), cellText(grid, r, 1), cellText(grid, r, 2), cellText(grid, r, 3)};
    return rows;
}

// Writes into the empty last row (numbered by its position unless the document has a number) and adds
// a new empty row.
void TfrmCustomers::appendDocument(QTableWidget *grid, const DocumentData &d, const QString &ownerCode)
{
    const int row = grid->rowCount() - 1;
    setCell(grid, row, 0, d.Id.isEmpty() ? QString::number(row + 1) : d.Id);
    setCell(grid, row, 1, d.Type);
    setCell(grid, row, 2, d.FileName);
    setCell(grid, row, 3, d.Path);
    setCell(grid, row, 4, ownerCode);
    appendEmptyRow(grid);
}

// ---------------------------------------------------------------- Enter key

bool TfrmCustomers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A Persian keyboard types Persian digits: the code fields take them as the digits they are.
        if ((watched == edtCUST_Code || watched == edtCUST_Code1) && key->text().size() == 1) {
            const QChar ascii = asciiDigit(key->text().at(0));
            if (!ascii.isNull()) {
                auto *field = static_cast<QLineEdit *>(watched);
                if (!field->isReadOnly())
                    field->insert(QString(ascii));
                return true;
            }
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool moveOn = true;
            if (watched == edtCUST_Code)
                moveOn = checkCustomerCodeOnEnter();
            else if (watched == edtCUST_Code1)
                moveOn = checkSponsorCodeOnEnter();
            if (moveOn)
                navigator()->move(static_cast<QWidget *>(watched), !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return ScreenFrame::eventFilter(watched, event);
}

bool TfrmCustomers::checkCustomerCodeOnEnter()
{
    if (edtCUST_Code->isReadOnly())
        return true;
    const QString code = edtCUST_Code->text().trimmed();
    if (!CustomerStore::isNationalCode(code)) {
        TvxMessageBox::tell(this, kWarning, maWarning, kBadCode, kGotIt);
        edtCUST_Code->clear();
        return false;
    }
    // The customer being edited does not count as its own duplicate.
    if (m_mode == emEdit && CustomerStore::sameCode(code, m_openedCode))
        return true;
    try {
        if (CustomerStore(TDM::instance().db()).customerExists(code)) {
            TvxMessageBox::tell(this, kWarning, maWarning, kDuplicateCustomer, kGotIt);
            edtCUST_Code->clear();
            return false;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return false;
    }
    return true;
}

bool TfrmCustomers::checkSponsorCodeOnEnter()
{
    if (edtCUST_Code1->isReadOnly())
        return true;
    const QString code = edtCUST_Code1->text().trimmed();
    if (!CustomerStore::isNationalCode(code)) {
        TvxMessageBox::tell(this, kWarning, maWarning, kBadCode, kGotIt);
        edtCUST_Code1->clear();
        return false;
    }
    if (m_draft.guarantorIndexOf(code, Shared::BaseEditMode == emEdit ? m_sponsorRow : -1) >= 0) {
        TvxMessageBox::tell(this, kWarning, maWarning, CustomerDraft::duplicateGuarantorMessage(), kGotIt);
        edtCUST_Code1->clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- saving the customer

void TfrmCustomers::collect()
{
    m_draft.customer = readPerson(customer);
    m_draft.acquaintances = sgCustomerReagent->rowsWithText();
    m_draft.documents = documents(sgFiles);
    // Saved over what this editor loaded, unless another desk changed it since.
    const bool sameCustomer = m_mode == emEdit && CustomerStore::sameCode(m_draft.customer.Code, m_openedCode);
    m_draft.stamp = sameCustomer ? m_loadedStamp : QString();
}

void TfrmCustomers::showProblem(const CustomerDraft::Problem &problem, const PersonEditors &e)
{
    if (problem.missing)
        TvxMessageBox::tell(this, kWarning, maWarning, problem.message, kGotItBang);
    else
        TvxMessageBox::warn(this, problem.message);
    if (problem.field == CustomerDraft::Field::Code)
        e.Code->setFocus();
    else if (problem.field == CustomerDraft::Field::Salary)
        e.WorkSalary->setFocus();
}

void TfrmCustomers::btnCustomer_SaveClick()
{
    if (m_mode == emView)
        return;
    if (!RoleCheck::mayChange(this)) {
        emit HandOver::instance().customersChanged();
        closeScreen();
        return;
    }
    collect();
    if (const CustomerDraft::Problem problem = m_draft.saveProblem(); !problem.isNone()) {
        showProblem(problem, customer);
        return;
    }
    const CustomerData data = m_draft.toData();
    const QString code = data.Customer.Code.trimmed();
    try {
        CustomerStore store(TDM::instance().db());
        // A new customer, or an edited one whose code now names another customer, would replace that
        // customer and its guarantors, acquaintances and documents.
        const bool otherCustomer = m_mode == emNew || !CustomerStore::sameCode(code, m_openedCode);
        if (otherCustomer && store.customerExists(code)) {
            TvxMessageBox::warn(this, kDuplicateCustomer);
            edtCUST_Code->setFocus();
            return;
        }
        const bool firstSex = cbbCUST_Sex->currentIndex() == 0;
        const std::function<void()> greetings =
            BirthdayGreetings ? BirthdayGreetings(this, data.Customer, firstSex) : std::function<void()>();
        store.save(data, greetings);
    } catch (const ChangedElsewhere &e) {
        // What the other desk stored is shown; the user makes the edit again on it.
        TvxMessageBox::warn(this, e.userMessage());
        clearCustomer();
        loadCustomer();
        m_customerChanges->markClean();
        return;
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    emit HandOver::instance().customersChanged();
    closeScreen();
}

void TfrmCustomers::btnCustomer_CloseClick()
{
    if (m_mode != emView && m_customerChanges->isChanged() &&
        TvxMessageBox::ask(this, kWarning, maWarning, QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"),
                           kYes, kNo)) {
        btnCustomer_SaveClick(); // closes the editor once stored; a refused save keeps it open
        return;
    }
    closeScreen();
}

// ---------------------------------------------------------------- guarantors

void TfrmCustomers::btnSponsors_AddClick()
{
    if (m_mode == emView)
        return;
    showSponsorPage(emNew);
}

void TfrmCustomers::btnSponsors_EditClick()
{
    if (m_mode == emView)
        return;
    if (currentSponsorRow() >= 0)
        showSponsorPage(emEdit);
}

void TfrmCustomers::btnSponsors_ViewClick()
{
    if (currentSponsorRow() >= 0)
        showSponsorPage(emView);
}

int TfrmCustomers::currentSponsorRow() const
{
    const int row = sgSponsors->currentIndex().row();
    return row >= 0 && row < m_draft.guarantors().size() ? row : -1;
}

void TfrmCustomers::showSponsorPage(TEditMode mode)
{
    Shared::BaseEditMode = mode;
    clearPerson(sponsor);
    sgSponsorReagent->reset();
    m_sponsorRow = mode == emNew ? -1 : currentSponsorRow();
    if (m_sponsorRow >= 0) {
        // The guarantor stays in the draft as it was until it is put back from this page.
        const Guarantor &g = m_draft.guarantors()[m_sponsorRow];
        writePerson(sponsor, g.person);
        sgSponsorReagent->setRows(g.acquaintances);
    }
    const bool readOnly = mode == emView;
    setPersonReadOnly(sponsor, readOnly);
    sgSponsorReagent->setReadOnly(readOnly);
    btnSponsors_Save->setVisible(!readOnly);
    m_sponsorChanges->markClean();
    showPage(tabSponsors);
    edtCUST_Code1->setFocus();
}

// Checks the guarantor and puts it into the list; false (page and typing kept) when refused.
bool TfrmCustomers::putSponsorIntoList()
{
    const bool editing = Shared::BaseEditMode == emEdit && m_sponsorRow >= 0;
    const int row = editing ? m_sponsorRow : int(m_draft.guarantors().size());
    const CustomerDraft::Problem problem =
        m_guarantors->put(readPerson(sponsor), sgSponsorReagent->rowsWithText(), editing ? m_sponsorRow : -1);
    if (!problem.isNone()) {
        showProblem(problem, sponsor);
        return false;
    }
    sgSponsors->setCurrentIndex(m_guarantors->index(row, 0));
    showPage(tabCustomers);
    return true;
}

void TfrmCustomers::btnSponsors_SaveClick()
{
    if (Shared::BaseEditMode == emView)
        return;
    putSponsorIntoList();
}

void TfrmCustomers::btnSponsors_CloseClick()
{
    if (Shared::BaseEditMode != emView && m_sponsorChanges->isChanged() &&
        TvxMessageBox::ask(this, kWarning, maWarning, QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"),
                           kYes, kNo)) {
        putSponsorIntoList();
        return;
    }
    // Left without saving: the draft still holds the guarantor as it was.
    showPage(tabCustomers);
}

void TfrmCustomers::btnSponsors_DeleteClick()
{
    if (m_mode == emView)
        return;
    const int row = currentSponsorRow();
    if (row < 0)
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning,
                            QStringLiteral("در صورت حذف ضامن، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"), kYes,
                            kNo))
        return;
    // The guarantor's acquaintances go with it.
    m_guarantors->remove(row);
}

// ---------------------------------------------------------------- documents

void TfrmCustomers::btnFiles_AddClick()
{
    if (m_mode == emView)
        return;
    Shared::BaseEditMode = emNew;
    cbbFILE_Type->setCurrentIndex(-1);
    edtFILE_Name->clear();
    edtFILE_Path->clear();
    showPage(tabFiles);
    cbbFILE_Type->setFocus();
}

void TfrmCustomers::btnFILE_PathClick()
{
    const QString start = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("انتخاب فایل"), start,
                                                      QStringLiteral("همه فایل ها (*)"));
    if (!path.isEmpty())
        pickFile(path);
}

void TfrmCustomers::pickFile(const QString &path)
{
    const QFileInfo info(path);
    m_lastFolder = info.absolutePath();
    edtFILE_Path->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
    edtFILE_Name->setText(info.fileName());
}

void TfrmCustomers::btnFiles_Add1Click()
{
    if (cbbFILE_Type->currentIndex() < 0) {
        TvxMessageBox::tell(this, kWarning, maWarning, kNoKind, kGotItBang);
        return;
    }
    const DocumentData d{QString(), cbbFILE_Type->currentText(), edtFILE_Name->text(), edtFILE_Path->text()};
    appendDocument(sgFiles1, d, edtCUST_Code->text());
    // Emptied at once, so one pick is added once.
    cbbFILE_Type->setCurrentIndex(-1);
    edtFILE_Name->clear();
    edtFILE_Path->clear();
    cbbFILE_Type->setFocus();
}

void TfrmCustomers::btnFiles_SaveClick()
{
    for (int r = 0; r < sgFiles1->rowCount(); ++r) {
        if (cellText(sgFiles1, r, 1).trimmed().isEmpty())
            continue;
        appendDocument(sgFiles, {QString(), cellText(sgFiles1, r, 1), cellText(sgFiles1, r, 2), cellText(sgFiles1, r, 3)},
                       cellText(sgFiles1, r, 4));
    }
    // Rows once put into the customer's list leave the page's list, so they are never copied twice.
    resetToEmptyRow(sgFiles1);
    showPage(tabCustomers);
}

void TfrmCustomers::btnFiles_CloseClick() { showPage(tabCustomers); }

void TfrmCustomers::btnFiles_DeleteClick()
{
    if (m_mode == emView)
        return;
    const int row = sgFiles->currentRow();
    if (row < 0 || cellText(sgFiles, row, 0).trimmed().isEmpty())
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning,
                            QStringLiteral("در صورت حذف فایل، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"), kYes,
                            kNo))
        return;
    sgFiles->removeRow(row);
}

void TfrmCustomers::btnFiles_ViewClick()
{
    const int row = sgFiles->currentRow();
    if (row < 0)
        return;
    const QString path = cellText(sgFiles, row, 3).trimmed();
    if (path.isEmpty())
        return;
    AttachedFileOpener::open(this, path);
}
