/*
 * Builds the reports screen as a tab widget. The arrears tab filters installments by period and
 * customer, shows them in a grid and sums their total on a worker. It also pays an installment,
 * prints the list and writes it to a spreadsheet through an export job. Three tabs list invoices
 * by state, all built by one builder and bound to per-state models, plus an ageing tab and a
 * call-list tab. Saves announced through HandOver mark the screen for a refresh, which re-reads
 * only the tab in sight. A ticket counter lets only the latest total reach the panels.
 */
#include "TfrmReports.h"
#include "common/Palette.h"
#include "AgeingTab.h"
#include "SpreadsheetHandOff.h"
#include "CallListTab.h"
#include "common/JalaliDate.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "data/WorkerRead.h"
#include "common/ui/RefreshWhenShown.h"
#include "sales/CollectionRules.h"
#include "masterdata/CustomerStore.h"
#include "lists/KeyedTableModel.h"
#include "lists/ui/MasterGrid.h"
#include "masterdata/ui/TList.h"
#include "reports/ArrearsListStore.h"
#include "reports/ArrearsExportJob.h"
#include "reports/ArrearsSpreadsheet.h"
#include "reports/ReportExport.h"
#include "reports/ReportTemplate.h"
#include "reports/SpreadsheetWriter.h"
#include "reports/ui/ReportPrinting.h"
#include "sales/ui/TfrmPayed.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The key registered here is the same text the constructor sets as the object name.
REGISTER_SCREEN(TfrmReports, "frmReports");

namespace {

// The "#name" selector matches only the widget with that object name, so the white background and
// border stay on the frame and are not passed to the widgets placed inside it.
QFrame *panel(QWidget *parent, const char *name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setStyleSheet(Palette::sheet(QStringLiteral("#%1 { background: white; border: 1px solid @PanelBorder; }")).arg(QLatin1String(name)));
    return p;
}


// Only the named view is made here; its model, columns and look are set later through
// MasterGrid::setup.
QTableView *listGrid(QWidget *parent, const char *name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    return g;
}
} // namespace

TfrmReports::TfrmReports(QWidget *parent) : ScreenFrame(QStringLiteral("Ш گزارشات"), parent)
{
    setObjectName(QStringLiteral("frmReports"));
    // Defaults to the desktop's own handler; the export's hand-off calls whatever this holds, so
    // it can be replaced.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 6, 6, 6);
    pgcReports = new QTabWidget(content());
    pgcReports->setObjectName(QStringLiteral("pgcReports"));
    layout->addWidget(pgcReports);

    // The builder writes the new tab's view button, print button and grid into the members passed
    // by address, and the prefix forms their names, for example "During" gives btnDuring_View.
    tsDeferred = buildArrearsTab();
    tsDuringInvoice = buildInvoicesTab(InvoiceStateListStore::InProgress, &btnDuring_View, &btnDuring_Print,
                                       &sgDuringInvoice, "During", "sgDuringInvoice");
    tsOpenInvoices = buildInvoicesTab(InvoiceStateListStore::NotInstallmented, &btnOpen_View, &btnOpen_Print,
                                      &sgOpenInvoices, "Open", "sgOpenInvoices");
    tsFinishedInvoice = buildInvoicesTab(InvoiceStateListStore::Closed, &btnFinished_View, &btnFinished_Print,
                                         &sgFinishedInvoice, "Finished", "sgFinishedInvoice");
    tsDeferred->setObjectName(QStringLiteral("tsDeferred"));
    tsDuringInvoice->setObjectName(QStringLiteral("tsDuringInvoice"));
    tsOpenInvoices->setObjectName(QStringLiteral("tsOpenInvoices"));
    tsFinishedInvoice->setObjectName(QStringLiteral("tsFinishedInvoice"));
    // The main tab first, at the reading start of the tab bar.
    pgcReports->addTab(tsDeferred, QStringLiteral("معوقات اقساط"));
    pgcReports->addTab(tsDuringInvoice, QStringLiteral("فاکتورهای در جریان"));
    pgcReports->addTab(tsOpenInvoices, QStringLiteral("تقسیط نشده ها"));
    pgcReports->addTab(tsFinishedInvoice, QStringLiteral("فاکتورهای بسته شده"));
    // Following the money up: what is owed by how late it is, and whom to call today.
    tsAgeing = new AgeingTab(pgcReports);
    tsCallList = new CallListTab(pgcReports);
    pgcReports->addTab(tsAgeing, QStringLiteral("سنی بدهی"));
    pgcReports->addTab(tsCallList, QStringLiteral("لیست تماس امروز"));
    // Connected only after every tab is added, so building the tabs triggers no read; from here on
    // each switch of tab reloads the tab shown.
    pgcReports->setCurrentWidget(tsDeferred);
    connect(pgcReports, &QTabWidget::currentChanged, this, &TfrmReports::tabShown);
    // Payments and invoices stored anywhere (this screen's payments too) show in the list in sight,
    // its period and customer kept.
    // While the screen is out of sight the list is read once it shows again, not at every save.
    m_refresh = new RefreshWhenShown(this, [this] {
        // The arrears tab only re-reads its list here, because tabShown would go through
        // showArrearsTab and reset the period and customer the user set.
        if (pgcReports->currentWidget() == tsDeferred)
            loadArrears();
        else
            tabShown(pgcReports->currentIndex());
    });
    // Each announcement only asks; RefreshWhenShown reads at once when the screen is visible, or
    // later when it shows.
    auto refresh = [this] { m_refresh->request(); };
    connect(&HandOver::instance(), &HandOver::installmentPaid, this, refresh);
    connect(&HandOver::instance(), &HandOver::invoicesChanged, this, refresh);
    connect(&HandOver::instance(), &HandOver::databaseReplaced, this, refresh);
    // The first period, no customer; the list is read when the screen shows.
    const QSignalBlocker quiet(cbbDate_Filter);
    // Blocked because the combo's index change is connected to loadArrears, which would otherwise
    // read the list while the screen is being built.
    cbbDate_Filter->setCurrentIndex(ArrearsFilter::UpToToday);
}

QWidget *TfrmReports::buildArrearsTab()
{
    auto *tab = new QWidget(pgcReports);
    auto *v = new QVBoxLayout(tab);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);

    btnDeferred_Search = MasterGrid::button(tab, "btnDeferred_Search", QStringLiteral("جستجو Ֆ"));
    btnDeferred_Payed = MasterGrid::button(tab, "btnDeferred_Payed", QStringLiteral("پرداخت شد ˣ"));
    btnDeferred_Print = MasterGrid::button(tab, "btnDeferred_Print", QStringLiteral("چاپ لیست Կ"));
    btnDeferred_Excel = MasterGrid::button(tab, "btnDeferred_Excel", QStringLiteral("ارسال به اکسل Қ "));
    btnDeferred_ExportCancel = MasterGrid::button(tab, "btnDeferred_ExportCancel", QStringLiteral("انصراف"));
    // The job's progress reaches this bar as a value from 0 to 100.
    pbExport = new QProgressBar(tab);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    pbExport->setRange(0, 100);
    pbExport->setFixedWidth(160);
    QHBoxLayout *buttons = MasterGrid::buttonRow({btnDeferred_Search, btnDeferred_Payed, btnDeferred_Print, btnDeferred_Excel});
    buttons->insertWidget(4, pbExport);
    buttons->insertWidget(5, btnDeferred_ExportCancel);
    v->addLayout(buttons);
    // Both stay hidden until setExporting(true) while a spreadsheet is being written.
    pbExport->hide();
    btnDeferred_ExportCancel->hide();

    // The customer and the period.
    auto *filters = new QHBoxLayout;
    filters->setSpacing(6);
    QFrame *customer = panel(tab, "pnlCustomer");
    auto *cg = new QGridLayout(customer);
    cg->setContentsMargins(10, 6, 10, 8);
    cg->setHorizontalSpacing(8);
    cg->setVerticalSpacing(6);
    cg->addWidget(MasterGrid::panelTitle(customer, QStringLiteral("نمایش معوقات مشتری")), 0, 0, 1, 6);
    edtCUST_Code = new QLineEdit(customer);
    edtCUST_Code->setObjectName(QStringLiteral("edtCUST_Code"));
    edtCUST_Code->setFixedHeight(28);
    edtCUST_Code->setMinimumWidth(110);
    edtCUST_Code->setMaximumWidth(180);
    // Lets eventFilter turn a forward Enter in the code field into opening the customer picker.
    edtCUST_Code->installEventFilter(this);
    btnCUST_Select = TvxButton::filled(customer, "btnCUST_Select", QStringLiteral("Ֆ "), Palette::Navy, 28);
    btnCUST_Select->setFixedWidth(36);
    btnCUST_Select->setToolTip(QStringLiteral("انتخاب مشتری"));
    // The name and phone fields are filled only by takeCustomer after a customer is found.
    edtCUST_Name = MasterGrid::readOnlyField(customer, "edtCUST_Name", 150);
    edtCUST_Tel1 = MasterGrid::readOnlyField(customer, "edtCUST_Tel1", 100);
    edtCUST_Mobile1 = MasterGrid::readOnlyField(customer, "edtCUST_Mobile1", 100);
    auto *codeBox = new QHBoxLayout;
    codeBox->setSpacing(4);
    codeBox->addWidget(edtCUST_Code, 1);
    codeBox->addWidget(btnCUST_Select);
    cg->addWidget(MasterGrid::caption(customer, QStringLiteral("کد مشتری :")), 1, 0);
    cg->addLayout(codeBox, 1, 1);
    cg->addWidget(MasterGrid::caption(customer, QStringLiteral("نام مشتری :")), 1, 2);
    cg->addWidget(edtCUST_Name, 1, 3, 1, 3);
    cg->addWidget(MasterGrid::caption(customer, QStringLiteral("تلفن ثابت :")), 2, 0);
    cg->addWidget(edtCUST_Tel1, 2, 1);
    cg->addWidget(MasterGrid::caption(customer, QStringLiteral("تلفن همراه :")), 2, 2);
    cg->addWidget(edtCUST_Mobile1, 2, 3);
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 2);
    // The customer panel takes 3 shares and the period panel 2, so the customer panel gets three
    // fifths of the spare width.
    filters->addWidget(customer, 3);

    QFrame *period = panel(tab, "pnlPeriod");
    auto *pg = new QGridLayout(period);
    pg->setContentsMargins(10, 6, 10, 8);
    pg->setVerticalSpacing(6);
    pg->addWidget(MasterGrid::panelTitle(period, QStringLiteral("بازه زمانی معوقات")), 0, 0, 1, 2);
    cbbDate_Filter = new QComboBox(period);
    cbbDate_Filter->setObjectName(QStringLiteral("cbbDate_Filter"));
    cbbDate_Filter->setFixedHeight(28);
    cbbDate_Filter->setMinimumWidth(200);
    // currentFilter passes the chosen index to ArrearsFilter::forPeriod, so the order of these
    // captions must match that function's period numbers, UpToToday among them.
    cbbDate_Filter->addItems(ArrearsFilter::periodCaptions());
    pg->addWidget(MasterGrid::caption(period, QStringLiteral("انتخاب بازه :")), 1, 0);
    pg->addWidget(cbbDate_Filter, 1, 1);
    pg->setColumnStretch(1, 1);
    // The empty last row takes the spare height, keeping the combo at the top of the panel.
    pg->setRowStretch(2, 1);
    filters->addWidget(period, 2);
    v->addLayout(filters);

    sgDeferred = listGrid(tab, "sgDeferred");
    // The search button toggles this bar, and attachFindBar makes it search the arrears model.
    findBar = new GridFindBar(sgDeferred, tab);
    findBar->setObjectName(QStringLiteral("fndDeferred"));
    v->addWidget(findBar);
    // Stretch 1 gives the grid all the spare height of the tab.
    v->addWidget(sgDeferred, 1);

    QFrame *totals = panel(tab, "pnlTotal");
    auto *th = new QHBoxLayout(totals);
    th->setContentsMargins(10, 6, 10, 6);
    th->setSpacing(8);
    edtTotal = MasterGrid::readOnlyField(totals, "edtTotal", 140);
    edtTotal->setMaximumWidth(200);
    edtTotalWords = MasterGrid::readOnlyField(totals, "edtTotalWords", 200);
    th->addWidget(MasterGrid::caption(totals, QStringLiteral("جمع کل معوقات (ریال) :")));
    th->addWidget(edtTotal);
    th->addWidget(edtTotalWords, 1);
    v->addWidget(totals);

    // Read when the screen shows.
    m_arrears = new KeyedTableModel(ArrearsListStore::listColumns(), ArrearsListStore::listSource(currentFilter(), {}, SqlDialect::of(TDM::instance().db())),
                                    TDM::instance().db(), this);
    MasterGrid::setup(sgDeferred, m_arrears, ArrearsListStore::columnWidths(), 25, 38);
    MasterGrid::attachFindBar(findBar, m_arrears);

    connect(btnDeferred_Search, &TvxButton::clicked, findBar, &GridFindBar::toggle);
    connect(btnDeferred_Payed, &TvxButton::clicked, this, &TfrmReports::payClick);
    connect(btnDeferred_Print, &TvxButton::clicked, this, &TfrmReports::printArrearsClick);
    connect(btnDeferred_Excel, &TvxButton::clicked, this, &TfrmReports::exportClick);
    connect(btnDeferred_ExportCancel, &TvxButton::clicked, this, &TfrmReports::cancelExport);
    connect(btnCUST_Select, &TvxButton::clicked, this, &TfrmReports::pickCustomer);
    // A new period reloads at once; a new customer reloads through takeCustomer instead.
    connect(cbbDate_Filter, &QComboBox::currentIndexChanged, this, &TfrmReports::loadArrears);
    return tab;
}

QWidget *TfrmReports::buildInvoicesTab(InvoiceStateListStore::State state, TvxButton **view, TvxButton **print,
                                       QTableView **grid, const char *prefix, const char *gridName)
{
    auto *tab = new QWidget(pgcReports);
    auto *v = new QVBoxLayout(tab);
    v->setContentsMargins(6, 6, 6, 6);
    // The names are built as bytes because MasterGrid::button takes them as C strings.
    const QByteArray viewName = QByteArray("btn") + prefix + "_View";
    const QByteArray printName = QByteArray("btn") + prefix + "_Print";
    *view = MasterGrid::button(tab, viewName.constData(), QStringLiteral("مشاهده Ҍ"));
    *print = MasterGrid::button(tab, printName.constData(), QStringLiteral("چاپ لیست Կ"));
    v->addLayout(MasterGrid::buttonRow({*view, *print}));
    *grid = listGrid(tab, gridName);
    v->addWidget(*grid, 1);
    // Read when the tab is first shown.
    m_invoices[state] = new KeyedTableModel(InvoiceStateListStore::listColumns(state),
                                            InvoiceStateListStore::listSource(state, SqlDialect::of(TDM::instance().db())),
                                            TDM::instance().db(), this);
    MasterGrid::setup(*grid, m_invoices[state], InvoiceStateListStore::columnWidths(state), 25, 38);
    // The state is captured by value, so each tab's buttons and double click act on that tab's own
    // model and grid, and a double click does the same as its view button.
    connect(*view, &TvxButton::clicked, this, [this, state] { viewInvoiceClick(state); });
    connect(*print, &TvxButton::clicked, this, [this, state] { printInvoicesClick(state); });
    connect(*grid, &QTableView::doubleClicked, this, [this, state] { viewInvoiceClick(state); });
    return tab;
}

void TfrmReports::tabShown(int index)
{
    QWidget *tab = pgcReports->widget(index);
    // The ageing and call-list tabs match no branch, so switching to them reads nothing here; the
    // arrears tab is reset to its first period and no customer.
    if (tab == tsDeferred)
        showArrearsTab();
    else if (tab == tsDuringInvoice)
        loadInvoices(InvoiceStateListStore::InProgress);
    else if (tab == tsOpenInvoices)
        loadInvoices(InvoiceStateListStore::NotInstallmented);
    else if (tab == tsFinishedInvoice)
        loadInvoices(InvoiceStateListStore::Closed);
}

ArrearsFilter TfrmReports::currentFilter() const
{
    // Built afresh on each call from the combo's index, today's Jalali date and the code text as
    // typed, so a period counted from today moves when the date changes.
    return ArrearsFilter::forPeriod(cbbDate_Filter->currentIndex(), JalaliDate::today(), edtCUST_Code->text());
}

void TfrmReports::showArrearsTab()
{
    {
        // The blocker lives in its own scope so that resetting the period does not call
        // loadArrears, and it is released before the single read below, which then sees the
        // cleared customer.
        const QSignalBlocker quiet(cbbDate_Filter);
        cbbDate_Filter->setCurrentIndex(ArrearsFilter::UpToToday);
    }
    for (QLineEdit *e : {edtCUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1, edtTotal, edtTotalWords})
        e->clear();
    loadArrears();
}

void TfrmReports::loadArrears()
{
    // Taken before the totals are cleared, with the panels as they stand.
    const ArrearsFilter filter = currentFilter();
    edtTotal->clear();
    edtTotalWords->clear();
    // A non-empty problem means the filter was refused; its text is shown and the list is not
    // re-read.
    const QString problem = filter.problem();
    if (!problem.isEmpty()) {
        // The ticket still goes up, so a total still being summed for an earlier filter is dropped
        // when it arrives.
        ++m_totalTicket;
        m_totalPending = false;
        TvxMessageBox::warn(this, problem);
        return;
    }
    const quint64 ticket = ++m_totalTicket;
    m_totalPending = false;
    try {
        const QSqlDatabase db = TDM::instance().db();
        // Collection rules are read with the list because the list source takes them. On a
        // database error the message is shown, no total is started and m_totalPending stays false.
        m_arrears->setSource(ArrearsListStore::listSource(filter, CollectionRules::load(db), SqlDialect::of(db)));
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // With no rows the total fields stay blank and no worker starts.
    if (m_arrears->isEmptyList())
        return;
    MasterGrid::selectRow(sgDeferred, 0);
    // The total sums every listed row: it comes from a worker while the first rows are already in sight.
    m_totalPending = true;
    edtTotal->setText(QStringLiteral("…"));
    edtTotalWords->setText(QStringLiteral("…"));
    // The filter is copied into the worker's lambda, so edits to the panels meanwhile do not
    // change the sum being computed.
    WorkerRead::start<qint64>(
        this, [filter](const QSqlDatabase &db) { return ArrearsListStore(db).total(filter); },
        [this, ticket](const qint64 &sum, const QString &error) {
            // For example, a read with ticket 5 and then one with ticket 6: when the sum for 5
            // arrives, 5 differs from 6 and it is ignored, leaving the pending flag as the second
            // read set it.
            if (ticket != m_totalTicket)
                return; // the panels changed meanwhile
            m_totalPending = false;
            // A failed sum clears the placeholders rather than leaving "…" in place.
            if (!error.isEmpty()) {
                edtTotal->clear();
                edtTotalWords->clear();
                TvxMessageBox::warn(this, error);
                return;
            }
            edtTotal->setText(ArrearsListStore::totalText(sum));
            edtTotalWords->setText(ArrearsListStore::totalWords(sum));
        });
}

void TfrmReports::takeCustomer(const QString &code)
{
    try {
        const CustomerData found = CustomerStore(TDM::instance().db()).load(code);
        // When no customer has the code, the fields keep what they held, and the list below is
        // still read with the code text as it stands in the field.
        if (found.Found) {
            edtCUST_Code->setText(found.Customer.Code.trimmed());
            // Name and family are trimmed and joined with one space.
            edtCUST_Name->setText(found.Customer.Name.trimmed() + QLatin1Char(' ') + found.Customer.Family.trimmed());
            edtCUST_Tel1->setText(found.Customer.Tel1);
            edtCUST_Mobile1->setText(found.Customer.Mobile1);
        }
    } catch (const DbError &e) {
        // On a database error the list is not re-read.
        ShowDbError(this, e);
        return;
    }
    loadArrears();
}

void TfrmReports::pickCustomer()
{
    // The picker answers later through its callback; the guarded pointer skips the answer if the
    // screen has been destroyed by then.
    QPointer<TfrmReports> self(this);
    // The picker opens with the typed code, trimmed, as its starting point.
    TList::open(this, TList::Customers, edtCUST_Code->text().trimmed(), [self](const TListPick &pick) {
        if (self)
            self->takeCustomer(pick.code);
    });
}

bool TfrmReports::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the Enter key here, so it opens the picker instead of reaching the base
    // class.
    if (watched == edtCUST_Code && ReadingOrderNavigator::isForwardEnter(event)) {
        pickCustomer();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

QString TfrmReports::currentText(QTableView *grid, KeyedTableModel *model, int column)
{
    const int row = MasterGrid::currentRow(grid);
    // Empty when there is no current row, no model, or the model reports an empty list.
    if (row < 0 || !model || model->isEmptyList())
        return QString();
    return model->text(row, column).trimmed();
}

void TfrmReports::payClick()
{
    const QString code = currentText(sgDeferred, m_arrears, ArrearsListStore::columnOf(ArrearsListStore::CustomerCode));
    const QString invoice = currentText(sgDeferred, m_arrears, ArrearsListStore::columnOf(ArrearsListStore::InvoiceNo));
    // Both the customer code and the invoice number of the current line are needed; otherwise
    // nothing happens.
    if (code.isEmpty() || invoice.isEmpty())
        return;
    // The right is checked only once a line is chosen, so a click with nothing selected shows no
    // warning.
    if (!Session::current().may(UserRight::RecordPayment)) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning,
                            QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید."),
                            QStringLiteral("متوجه شدم"));
        return;
    }
    // The row is remembered before the dialog so the selection can return to the same place
    // afterwards.
    const int row = MasterGrid::currentRow(sgDeferred);
    // The dialog pays the invoice's earliest unpaid row, which need not be the line chosen: the
    // list and its total are read again (on the payment's announcement) rather than one line
    // guessed away.
    if (!TfrmPayed::payNext(this, invoice, code))
        return;
    // Clamped to the last row, for example row 7 chosen and 5 rows left selects row 4.
    if (!m_arrears->isEmptyList())
        MasterGrid::selectRow(sgDeferred, qMin(row, m_arrears->rowCount() - 1));
}

void TfrmReports::printArrearsClick()
{
    // An empty first column of the current line means there is nothing to print.
    if (currentText(sgDeferred, m_arrears, 0).isEmpty())
        return;
    // The period and customer as they stand at the moment of printing.
    const ArrearsFilter filter = currentFilter();
    // The period is printed as its combo caption.
    const QString period = cbbDate_Filter->currentText();
    // The data function gets its own database handle from the preview, with the filter and period
    // captured by value.
    ReportPrinting::preview(this, ReportTemplate::reportBase(), ArrearsListStore::page(),
                            [filter, period](const QSqlDatabase &db) { return ArrearsListStore(db).pageData(filter, period); });
}

void TfrmReports::exportClick()
{
    // A second click while a spreadsheet is being written is ignored.
    if (exporting())
        return;
    // The job is made once and reused, so its signals are connected only once. Its start receives
    // the database's name rather than the open connection, together with the current filter and
    // the export path; when start returns false the buttons stay as they were.
    if (!m_export) {
        m_export = new ArrearsExportJob(this);
        connect(m_export, &ArrearsExportJob::progressChanged, pbExport, &QProgressBar::setValue);
        connect(m_export, &ArrearsExportJob::finished, this, &TfrmReports::exportFinished);
    }
    // The list as the panels stand now.
    if (m_export->start(TDM::instance().db().databaseName(), currentFilter(), SpreadsheetWriter::exportPath()))
        setExporting(true);
}

bool TfrmReports::exporting() const
{
    // False before any export has been started.
    return m_export && m_export->isRunning();
}

void TfrmReports::cancelExport()
{
    // Only asks the job to stop; the panels are restored when the job's finished signal reaches
    // exportFinished.
    if (m_export)
        m_export->cancel();
}

void TfrmReports::setExporting(bool running)
{
    // The bar is set back to 0 both when an export starts and when it ends.
    pbExport->setValue(0);
    pbExport->setVisible(running);
    btnDeferred_ExportCancel->setVisible(running);
    btnDeferred_Excel->setEnabled(!running);
}

QString TfrmReports::noSpreadsheetProgramMessage(const QString &path)
{
    return SpreadsheetHandOff::noProgramMessage(path);
}

void TfrmReports::exportFinished(ArrearsSpreadsheet::Result result, const QString &error)
{
    // The panels are restored first, whatever the result.
    setExporting(false);
    const QString path = m_export->path();
    switch (result) {
    case ArrearsSpreadsheet::Result::Written:
        // The hand-off opens the file through openUrl, so a replacement put in that member is the
        // one used.
        SpreadsheetHandOff::offer(this, path, openUrl);
        break;
    case ArrearsSpreadsheet::Result::Cancelled:
        // A cancelled export says nothing.
        break;
    case ArrearsSpreadsheet::Result::Failed:
        TvxMessageBox::warn(this, error);
        break;
    }
}

QTableView *TfrmReports::invoiceGrid(InvoiceStateListStore::State state) const
{
    // Closed, and any other value, falls through to the grid of the finished invoices.
    switch (state) {
    case InvoiceStateListStore::InProgress:
        return sgDuringInvoice;
    case InvoiceStateListStore::NotInstallmented:
        return sgOpenInvoices;
    case InvoiceStateListStore::Closed:
        break;
    }
    return sgFinishedInvoice;
}

void TfrmReports::loadInvoices(InvoiceStateListStore::State state)
{
    QTableView *grid = invoiceGrid(state);
    try {
        // The model is read again and the view reset, then the first row is selected when there is
        // one.
        m_invoices[state]->reload();
        grid->reset();
        if (!m_invoices[state]->isEmptyList())
            MasterGrid::selectRow(grid, 0);
    } catch (const DbError &e) {
        // On a database error the message is shown and the grid keeps whatever the reload left.
        ShowDbError(this, e);
    }
}

void TfrmReports::viewInvoiceClick(InvoiceStateListStore::State state)
{
    // Column 0 of the current line holds the invoice number passed to the editor.
    const QString number = currentText(invoiceGrid(state), m_invoices[state], 0);
    if (number.isEmpty())
        return;
    // Nothing opens when the screen has no main form above it. The last argument of the request is
    // false only for the not-installmented state and true for the other two.
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(QStringLiteral("frmInvoice"),
                         OpenRequest::invoice(emView, number, state != InvoiceStateListStore::NotInstallmented));
}

void TfrmReports::printInvoicesClick(InvoiceStateListStore::State state)
{
    // Printing needs a current line; the report then reads the whole list for that state.
    if (currentText(invoiceGrid(state), m_invoices[state], 0).isEmpty())
        return;
    ReportPrinting::preview(this, ReportTemplate::reportBase(), InvoiceStateListStore::page(state),
                            [state](const QSqlDatabase &db) { return InvoiceStateListStore(db).pageData(state); });
}
