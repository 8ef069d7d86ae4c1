/*
 * Drives the program's own stores, models, windows and background tasks the way its screens do,
 * one function per figure, so their costs can be timed. Most functions work on the database that
 * openDatabase opens through the TDM singleton, and they return plain texts or small timing
 * structs. A ListBench keeps every list model it opened alive until finishList, so their teardown
 * stays outside the timings. A SearchBench holds one customers tab with its find bar open between
 * prepareSearch and finishSearch. Timed steps run from the event loop under a StallMeter, which
 * reports the longest time the window's thread was kept from running.
 */
#include "ProgramSide.h"
#include "StallMeter.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/TFvxMessageForm.h"
#include "data/AppFolders.h"
#include "data/BackgroundTask.h"
#include "data/DatabaseBackup.h"
#include "data/TDM.h"
#include "masterdata/CustomerListStore.h"
#include "masterdata/CustomerStore.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/StockListStore.h"
#include "masterdata/ui/TList.h"
#include "masterdata/ui/TabCustomers.h"
#include "masterdata/ui/TfrmBaseData.h"
#include "data/HandOver.h"
#include "reports/ui/TfrmReports.h"
#include "sales/ui/TfrmInvoices.h"
#include "shell/ui/TfrmSchemaUpgrade.h"
#include <QTimer>
#include "reports/ArrearsListStore.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportExport.h"
#include "reports/ReportTemplate.h"
#include "common/JalaliDate.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/InvoiceListStore.h"
#include "sales/InvoiceSaving.h"
#include "stock/StockFrameLists.h"
#include "sales/InvoiceStore.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <memory>

namespace ProgramSide {

QString openDatabase(const QString &programFolder)
{
    // Closes any connection first, so a second call with another folder does not leave the earlier
    // file open; the error text is read from TDM only when open fails.
    TDM::instance().close();
    AppFolders::setBase(programFolder);
    return TDM::instance().open() ? QString() : TDM::instance().lastError();
}

void closeDatabase() { TDM::instance().close(); }

void saveCustomer(const CustomerData &data) { CustomerStore(TDM::instance().db()).save(data); }

namespace {
// Column numbers of the list's visible (shown and searched) columns.
QList<int> visibleColumnNumbers()
{
    // A column counts when it is not hidden and maps to a field (field >= 0), and its index in
    // listColumns() is its model column; for columns hidden, shown, shown the answer is 1, 2.
    QList<int> numbers;
    const QList<KeyedTableModel::Column> columns = CustomerListStore::listColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (!columns.at(i).hidden && columns.at(i).field >= 0)
            numbers << i;
    return numbers;
}

QStringList rowTexts(const KeyedTableModel &model, int first, int rows)
{
    const QList<int> columns = visibleColumnNumbers();
    QStringList texts;
    // Clamps the start to 0 and stops at the model's row count, so a window past either end yields
    // fewer rows, never padded ones; first -3 with rows 10 reads rows 0 to 6.
    for (int r = qMax(0, first); r < first + rows && r < model.rowCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << model.text(r, c);
        texts << row.join(QLatin1Char('|'));
    }
    return texts;
}
} // namespace

QStringList visibleListColumns()
{
    QStringList names;
    const QList<KeyedTableModel::Column> columns = CustomerListStore::listColumns();
    // Only visible columns whose field lies below StoredFieldCount are named, so the per-row
    // balances after the stored fields are left out of the names.
    for (int c : visibleColumnNumbers())
        if (columns.at(c).field < CustomerListStore::StoredFieldCount)
            names << CustomerListStore::fields().at(columns.at(c).field);
    return names;
}

class ListBench
{
public:
    QList<KeyedTableModel *> models;
    // The bench owns every model handed to it, and deleting the bench deletes them all.
    ~ListBench() { qDeleteAll(models); }
};

ListBench *prepareList() { return new ListBench; }

void finishList(ListBench *bench) { delete bench; }

QStringList customerListFirstScreen(ListBench *bench, int rows)
{
    // The model is appended to the bench, which owns it from here and frees it only in finishList.
    KeyedTableModel *model = CustomerListStore(TDM::instance().db()).openList();
    bench->models << model;
    model->prefetch(0, rows); // what the grid asks for as it draws its first screenful
    return rowTexts(*model, 0, rows);
}

namespace {
// Runs `step` from the event loop, as a click would, and answers the longest stall of the window's
// thread until `complete` answers true.
double stallUntil(const std::function<void()> &step, const std::function<bool()> &complete, QString *error)
{
    // Both steps are queued as zero-delay timers, so they run only once spinUntil spins the loop.
    // The flag's timer fires after `step`, so `complete` is not trusted before the step ran. The
    // wait gives up after 600000 ms (ten minutes) and leaves "timed out" in `error`.
    StallMeter meter;
    meter.start();
    QTimer::singleShot(0, step);
    bool stepped = false;
    QTimer::singleShot(0, [&stepped] { stepped = true; });
    if (!StallMeter::spinUntil([&] { return stepped && complete(); }, 600000))
        *error = QStringLiteral("timed out");
    return meter.stop();
}

template <typename Window>
Window *shown(std::unique_ptr<QWidget> &window)
{
    // The window is owned by the caller's unique_ptr; resetting it deletes any window it held
    // before.
    auto *w = new Window;
    window.reset(w);
    w->show();
    return w;
}
} // namespace

ScreenStall screenStall(Screen screen, const QString &preselection)
{
    ScreenStall s;
    std::unique_ptr<QWidget> window;
    std::function<bool()> complete;
    std::function<void()> announceSave;
    // Runs as the timed step: it builds the chosen screen and sets `complete` and, except for the
    // picker, `announceSave`, which the calls after it read.
    auto open = [&] {
        switch (screen) {
        case Screen::Customers: {
            auto *w = shown<TfrmBaseData>(window);
            complete = [w] { return w->tabCustomers->model()->isCounted(); };
            announceSave = [] { emit HandOver::instance().customersChanged(); };
            break;
        }
        case Screen::Invoices: {
            auto *w = shown<TfrmInvoices>(window);
            complete = [w] { return w->model()->isCounted(); };
            announceSave = [] { emit HandOver::instance().invoicesChanged(); };
            break;
        }
        case Screen::Arrears: {
            auto *w = shown<TfrmReports>(window);
            // The arrears screen counts as complete only when its rows are counted and no total is
            // still pending.
            complete = [w] { return w->arrearsModel()->isCounted() && !w->totalPending(); };
            announceSave = [] { emit HandOver::instance().installmentPaid(); };
            break;
        }
        case Screen::Picker: {
            // The picker gets no announceSave, so its afterSaveMs stays -1.
            TList *w = TList::open(nullptr, TList::Customers, preselection);
            window.reset(w);
            auto *model = qobject_cast<KeyedTableModel *>(w->model());
            // When the picker's model is not a KeyedTableModel, the cast yields null and only the
            // end of locating is waited for.
            complete = [model, w] { return (!model || model->isCounted()) && !w->isLocating(); };
            break;
        }
        }
        // Every screen is sized 1280 by 720, so each figure draws the same area.
        window->resize(1280, 720);
    };
    // `complete` is empty until `open` has run, hence the check before calling it.
    s.openMs = stallUntil(open, [&] { return complete && complete(); }, &s.error);
    // The save announcement is timed only when the open finished without error. The stall lasts
    // from the HandOver signal until the screen reports complete again.
    if (announceSave && s.error.isEmpty())
        s.afterSaveMs = stallUntil(announceSave, [&] { return complete(); }, &s.error);
    return s;
}

UpgradeStart startOnOldFile(const QString &programFolder)
{
    UpgradeStart u;
    // The connection is closed so the start meets the old file as a fresh program start would.
    TDM::instance().close();
    AppFolders::setBase(programFolder);
    QElapsedTimer clock;
    StallMeter meter;
    QTimer watch;
    // The 1 ms timer fires only while upgradeIfNeeded or open spins an event loop. Each tick
    // closes a modal message, keeping its text, and stamps the first time a visible upgrade window
    // is seen.
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A message the start shows (a failed upgrade) is kept and closed: nobody is there to answer.
        if (auto *message = qobject_cast<TFvxMessageForm *>(QApplication::activeModalWidget())) {
            u.error = message->FMessage->text();
            message->reject();
        }
        // Once the window's time is stamped, later ticks only handle messages.
        if (u.firstWindowMs >= 0)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSchemaUpgrade *>(w) && w->isVisible())
                u.firstWindowMs = double(clock.nsecsElapsed()) / 1e6;
    });
    watch.start();
    meter.start();
    clock.start();
    // The database is opened only when the upgrade succeeded; readyMs covers both steps.
    u.ok = TfrmSchemaUpgrade::upgradeIfNeeded() && TDM::instance().open();
    u.readyMs = double(clock.nsecsElapsed()) / 1e6;
    u.longestStallMs = meter.stop();
    // The file is closed again, so the next figure opens it afresh.
    TDM::instance().close();
    return u;
}

qint64 customerListCount(ListBench *bench)
{
    // -1 means no list has been opened on this bench yet.
    if (bench->models.isEmpty())
        return -1;
    KeyedTableModel *model = bench->models.last();
    // countRows is called before rowCount, so the answer is the counted total of the list opened
    // last.
    model->countRows();
    return model->rowCount();
}

PickerScreen customerPickerAt(const QString &name, int rows)
{
    // The list is kept only for this call; the unique_ptr frees it on every return.
    const CustomerListStore store(TDM::instance().db());
    std::unique_ptr<KeyedTableModel> model(store.openList());
    PickerScreen screen;
    int row = -1;
    if (const auto position = store.lastMatching(name))
        row = model->rowOfPosition(*position);
    // A name with no match, or a position the model cannot map to a row, answers an empty
    // PickerScreen.
    if (row < 0)
        return screen;
    // The grid scrolls the current row to the middle of the screen and draws the rows around it.
    const int first = qMax(0, row - rows / 2);
    model->prefetch(first, rows);
    // Column 0 holds the code answered.
    screen.code = model->text(row, 0);
    screen.rows = rowTexts(*model, first, rows);
    return screen;
}

QString openCustomerPicker(const QString &name)
{
    TList *list = TList::open(nullptr, TList::Customers, name);
    // Without a parent the picker is a top-level window, deleted here once its current row is
    // read.
    QApplication::processEvents(); // the first paint reads the rows on screen
    // The customer's row is counted on a worker: the picker is complete once it is current.
    while (list->isLocating())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QString code = list->cellText(list->sgList->currentIndex().row(), 0);
    delete list;
    return code;
}

class SearchBench
{
public:
    TabCustomers tab;
};

SearchBench *prepareSearch()
{
    auto *bench = new SearchBench;
    // The tab is sized, shown, reloaded and its find bar opened before any timing, and one event
    // pass lets it draw.
    bench->tab.resize(1200, 700);
    bench->tab.show();
    bench->tab.reload();
    bench->tab.findBar->open();
    QApplication::processEvents();
    return bench;
}

int searchOnce(SearchBench *bench, const QString &word)
{
    const KeyedTableModel *model = bench->tab.model();
    // Only the hits' count is answered; the search runs on TDM's database with the two further
    // arguments false and nullopt.
    return int(model->search(TDM::instance().db(), word, false, std::nullopt).hits.size());
}

qint64 nearestOnce(SearchBench *bench, const QString &word, bool fromMiddle)
{
    KeyedTableModel *model = bench->tab.model();
    ListSearchStart start;
    // From the middle, the rows are counted first and the middle row fetched, so positionAt has a
    // position to start from; 10001 rows start at row 5000.
    if (fromMiddle) {
        model->countRows();
        const int middle = model->rowCount() / 2;
        model->prefetch(middle, 1);
        start = {model->positionAt(middle), middle, true, true};
    }
    const ListNearestHit hit = model->nearest(TDM::instance().db(), word, false, start);
    // Any outcome other than Found answers -1.
    return hit.outcome == ListNearestHit::Outcome::Found ? hit.row : -1;
}

namespace {
bool waitForAnswer(const GridFindBar *bar)
{
    // Spins the event loop until the find bar stops searching, at most 120000 ms; the result is
    // not checked by its callers.
    return StallMeter::spinUntil([bar] { return !bar->isSearching(); }, 120000);
}

bool waitForCount(const GridFindBar *bar)
{
    return StallMeter::spinUntil([bar] { return !bar->isCounting(); }, 120000);
}

// One key as the keyboard delivers it to the focused edit: pressed, then released.
void typeKey(QWidget *edit, const QString &key)
{
    // Key code 0 with the character as the event's text, sent straight to the edit.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
    QApplication::sendEvent(edit, &release);
}
} // namespace

SearchTiming typeSearch(SearchBench *bench, const QString &word, int msBetweenKeys)
{
    GridFindBar *bar = bench->tab.findBar;
    const KeyedTableModel *model = bench->tab.model();
    // Clearing the edit and waiting lets any search left from an earlier word end before the
    // counters are read.
    bar->edtFind->clear();
    waitForAnswer(bar);
    bar->edtFind->setFocus();

    SearchTiming t;
    // The model's counters are read now, so only the searches and statements of this word are
    // reported.
    const int searches = model->searchesStarted(), statements = model->statementsRun();
    QElapsedTimer clock;
    StallMeter meter;
    meter.start();
    for (qsizetype i = 0; i < word.size(); ++i) {
        // The clock restarts at each key, so after the loop it measures from the last key.
        clock.start();
        typeKey(bar->edtFind, QString(word.at(i)));
        // A typist's pause between keys: the event loop runs as it would for a user, and every
        // moment it could not run is a wait the user feels.
        if (i + 1 < word.size())
            StallMeter::spinUntil([&] { return clock.elapsed() >= msBetweenKeys; }, msBetweenKeys + 60000);
    }
    waitForAnswer(bar);
    t.typedResultMs = double(clock.nsecsElapsed()) / 1e6;
    waitForCount(bar);
    t.countedMs = double(clock.nsecsElapsed()) / 1e6;
    t.longestKeyWaitMs = meter.stop();
    t.status = bar->lblFindStatus->text();
    t.searchesStarted = model->searchesStarted() - searches;
    t.statementsRun = model->statementsRun() - statements;
    return t;
}

void finishSearch(SearchBench *bench) { delete bench; }

namespace {
TaskTiming runInBackground(const BackgroundTask::Work &work, const std::function<bool(int)> &succeeded)
{
    TaskTiming t;
    // The bar is never shown; it only receives the progress signals, as the screen's bar would.
    QProgressBar progress;
    progress.setRange(0, 100);
    BackgroundTask task(work);
    QObject::connect(&task, &BackgroundTask::progressChanged, &progress, &QProgressBar::setValue);
    bool done = false;
    // `succeeded` turns the task's integer result into ok; the error text is kept as sent.
    QObject::connect(&task, &BackgroundTask::finished, [&](int result, const QString &error) {
        t.ok = succeeded(result);
        t.error = error;
        done = true;
    });
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    task.start();
    // After 600000 ms without `finished`, "timed out" replaces the error.
    if (!StallMeter::spinUntil([&] { return done; }, 600000))
        t.error = QStringLiteral("timed out");
    t.totalMs = double(clock.nsecsElapsed()) / 1e6;
    t.longestStallMs = meter.stop();
    return t;
}
} // namespace

TaskTiming backup(const QString &folder)
{
    const QString databaseFile = TDM::instance().db().databaseName();
    return runInBackground(
        [databaseFile, folder](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled,
                               QString *error) {
            // Any nonzero result of WriteBackup counts as success.
            return int(DatabaseBackup::WriteBackup(databaseFile, DatabaseBackup::BackupFile(folder), error, progress,
                                                   cancelled));
        },
        [](int result) { return result != 0; });
}

TaskTiming restoreCheck(const QString &backupFile)
{
    // Shared, so the worker's copy of the lambda and this function see the same staging path once
    // the task ends.
    auto staging = std::make_shared<QString>();
    TaskTiming t = runInBackground(
        [backupFile, staging](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled,
                              QString *error) {
            return int(DatabaseBackup::PrepareRestore(backupFile, false, staging.get(), error, progress, cancelled));
        },
        [](int result) { return DatabaseBackup::Check(result) == DatabaseBackup::Check::Sound; });
    if (!staging->isEmpty())
        DatabaseBackup::DiscardStaging(*staging);
    return t;
}

void switchRemindersOn()
{
    SettingsStore store(TDM::instance().db());
    // loadOrDefaults lets a file with no saved settings still get both switches on.
    SettingsRecord settings = store.loadOrDefaults();
    settings.useSms = true;
    settings.scheduleSms = true;
    store.save(settings);
}

bool saveInvoiceWithSchedule(const InvoiceRecord &invoice, const InstallmentSchedule::Terms &terms)
{
    // The editor's one call, both questions answered "yes".
    const auto yes = [] { return true; };
    const InvoiceSaving::Result saved = InvoiceSaving(TDM::instance().db())
                                            .save(invoice, std::nullopt, {terms.customerName, terms.mobile, terms.today, QString()},
                                                  {yes, yes});
    // Any outcome but Scheduled throws, with the save's message in the error text.
    if (saved.outcome != InvoiceSaving::Outcome::Scheduled)
        throw std::runtime_error("invoice save not scheduled: " + saved.message.toStdString());
    return saved.reminders;
}

QStringList invoiceListFirstScreen(ListBench *bench, int rows)
{
    KeyedTableModel *model = InvoiceListStore(TDM::instance().db()).openList();
    bench->models << model;
    model->prefetch(0, rows);
    const QList<KeyedTableModel::Column> columns = InvoiceListStore::listColumns();
    QStringList texts;
    // Unlike the customer list, every column not hidden is read, whatever its field.
    for (int r = 0; r < rows && r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns.size(); ++c)
            if (!columns.at(c).hidden)
                row << model->text(r, c);
        texts << row.join(QLatin1Char('|'));
    }
    return texts;
}

QStringList stockOnHandFirstScreen(ListBench *bench, int rows)
{
    KeyedTableModel *model = StockFrameLists::open(StockFrameLists::OnHand, TDM::instance().db());
    bench->models << model;
    model->prefetch(0, rows);
    QStringList texts;
    for (int r = 0; r < rows && r < model->rowCount(); ++r) {
        // Columns: line number, code, name, quantity (grouped), unit.
        texts << QStringList{model->text(r, 1), model->text(r, 2), model->text(r, 3).remove(QLatin1Char(',')), model->text(r, 4)}
                     .join(QLatin1Char('|'));
    }
    return texts;
}

QStringList pickerStockFirstScreen(ListBench *bench, int rows)
{
    // The six headers give the model its column count, and the loop below reads one cell per
    // header.
    const QStringList headers{QStringLiteral("کد کالا"), QStringLiteral("نام کالا"), QStringLiteral("سریال کالا"),
                              QStringLiteral("شرح کالا"), QStringLiteral("موجودی"), QStringLiteral("مقیاس")};
    KeyedTableModel *model = StockListStore(TDM::instance().db()).onHandModel(headers, nullptr);
    bench->models << model;
    model->prefetch(0, rows);
    QStringList texts;
    for (int r = 0; r < rows && r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < headers.size(); ++c)
            row << (c == StockListStore::OnHandQuantity ? model->text(r, c).remove(QLatin1Char(',')) : model->text(r, c));
        texts << row.join(QLatin1Char('|'));
    }
    return texts;
}

QStringList arrearsFirstScreen(ListBench *bench, const QString &today, int rows)
{
    KeyedTableModel *model =
        ArrearsListStore(TDM::instance().db()).openList(ArrearsFilter::forPeriod(ArrearsFilter::UpToToday, today));
    bench->models << model;
    model->prefetch(0, rows);
    const QList<KeyedTableModel::Column> columns = ArrearsListStore::listColumns();
    QStringList keys;
    for (int r = 0; r < rows && r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns.size(); ++c)
            if (!columns.at(c).hidden)
                row << model->text(r, c);
        // Each key joins invoice, due date, days late and the fee with its commas removed, so a
        // fee shown as 12,500 ends in "12500".
        keys << model->text(r, ArrearsListStore::columnOf(ArrearsListStore::InvoiceNo)) + QLatin1Char('|') +
                    model->text(r, ArrearsListStore::columnOf(ArrearsListStore::DueDate)) + QLatin1Char('|') +
                    model->text(r, ArrearsListStore::columnOf(ArrearsListStore::DaysLate)) + QLatin1Char('|') +
                    model->text(r, ArrearsListStore::columnOf(ArrearsListStore::DelayDue)).remove(QLatin1Char(','));
    }
    return keys;
}

void settleCounts(ListBench *bench)
{
    QElapsedTimer clock;
    clock.start();
    auto pending = [bench] {
        // A list is pending while its rows are not yet counted.
        return std::any_of(bench->models.cbegin(), bench->models.cend(), [](const KeyedTableModel *m) { return !m->isCounted(); });
    };
    // Asleep in an event loop between looks (a busy loop would take the CPU from the counts).
    QEventLoop loop;
    QTimer look;
    // Every 2 ms the loop checks again, and quits once all lists are counted or after 120000 ms.
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!pending() || clock.elapsed() > 120000)
            loop.quit();
    });
    look.start(2);
    // When everything is already counted, the loop is never entered and the call returns at once.
    if (pending())
        loop.exec();
}

qint64 arrearsTotal(const QString &today)
{
    return ArrearsListStore(TDM::instance().db()).total(ArrearsFilter::forPeriod(ArrearsFilter::UpToToday, today));
}

PrintedList arrearsListToPdf(const ArrearsFilter &filter, const QString &caption, const QString &pdfPath)
{
    PrintedList printed;
    const QSqlDatabase db = TDM::instance().db();
    // A file whose settings were never saved prints with the default letterhead (the screen
    // would ask for the settings first).
    const ReportLetterhead letterhead = ReportLetterhead::loadOrDefault(db);
    const QVariantMap data = ArrearsListStore(db).pageData(filter, caption);
    // The rows are counted from the page data before the report is prepared, so a failed prepare
    // still reports them.
    printed.rows = int(data.value(QStringLiteral("rows")).toList().size());
    const std::optional<ReportDocument> document =
        ReportEngine::prepare(ReportTemplate::reportBase(), QStringLiteral("pgDeferredList"), data, letterhead, &printed.error);
    // When the template cannot be filled, written stays false and `error` holds the reason.
    if (!document)
        return printed;
    // The progress callback keeps the last total it is given, which becomes the sheet count.
    printed.written = ReportExport::toPdf(*document, pdfPath, [&printed](int, int total) { printed.sheets = total; }, {},
                                          &printed.error) == ReportExport::Result::Written;
    return printed;
}

bool arrearsListFirstSheet(const ArrearsFilter &filter, const QString &caption, int *rows)
{
    const QSqlDatabase db = TDM::instance().db();
    const ReportLetterhead letterhead = ReportLetterhead::loadOrDefault(db);
    const QVariantMap data = ArrearsListStore(db).pageData(filter, caption);
    *rows = int(data.value(QStringLiteral("rows")).toList().size());
    QString error;
    const std::optional<ReportDocument> document =
        ReportEngine::prepare(ReportTemplate::reportBase(), QStringLiteral("pgDeferredList"), data, letterhead, &error);
    if (!document)
        return false;
    // The renderer is not deleted here; it is handed back with release once the wait ends.
    ReportRenderer *renderer = ReportRenderer::start(*document);
    QEventLoop loop;
    bool painted = false;
    // A sheet about as wide as a preview window's (1000 pixels).
    auto ask = [renderer](int, const QSizeF &size) { renderer->paintSheets({0}, 1000 / size.width()); };
    // Either layout signal asks for sheet 0, so the paint is requested whichever comes first.
    QObject::connect(renderer, &ReportRenderer::sheetsLaidOut, &loop, ask);
    QObject::connect(renderer, &ReportRenderer::ready, &loop, ask);
    // The first painted sheet ends the wait, and counts as success only when it is sheet 0.
    QObject::connect(renderer, &ReportRenderer::sheetPainted, &loop, [&](int index) {
        painted = index == 0;
        loop.quit();
    });
    // After 120000 ms the loop quits with painted still false.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    renderer->release();
    return painted;
}

int pdfPageCount(const QString &pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The page objects are written as plain text (only the pages' contents are compressed).
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 maps every byte to one character, so compressed streams cannot break the decoding or
    // the match.
    const QString text = QString::fromLatin1(file.readAll());
    int pages = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++pages;
    return pages;
}

// The first of the program's pay modes, used by every payment here.
QString payMode() { return InstallmentPayment::payModes().first(); }

namespace {
PaymentRequest paymentRequest(qint64 invoiceNo, const QString &customerCode, const QDate &payDate)
{
    PaymentRequest r;
    r.invoiceNo = invoiceNo;
    r.customerCode = customerCode;
    r.payDate = payDate;
    // Time, tracking code, mode and user are fixed, so every payment stores the same values.
    r.payTime = QTime(10, 30);
    r.trackingCode = QStringLiteral("482913");
    r.payMode = payMode();
    r.user = QStringLiteral("bench");
    return r;
}

LedgerOutcome outcomeOf(const PaymentOutcome &out, qint64 amount)
{
    LedgerOutcome o;
    o.receiptNo = out.receiptNo;
    o.refusal = out.refusal;
    o.amount = amount;
    // The rows paid or taken back are collected from the allocation lines in their order.
    for (const AllocationLine &l : out.lines)
        o.rows << l.row;
    return o;
}
} // namespace

LedgerOutcome payEarliestRow(qint64 invoiceNo, const QString &customerCode, const QDate &payDate)
{
    const PaymentOutcome out = PaymentLedger(TDM::instance().db()).payEarliestRow(paymentRequest(invoiceNo, customerCode, payDate));
    // No amount is requested for this payment, so the outcome's amount is 0.
    return outcomeOf(out, 0);
}

LedgerOutcome payRows(qint64 invoiceNo, const QString &customerCode, const QDate &payDate, int rows)
{
    // The dialog reads the account when it opens, and pays with a ledger of its own on "ثبت".
    const std::optional<InvoiceAccount> account = PaymentLedger(TDM::instance().db()).account(invoiceNo, customerCode, payDate);
    // A missing account, or fewer open rows than asked, is refused here without touching the
    // ledger.
    if (!account || account->rows.size() < rows) {
        LedgerOutcome o;
        o.refusal = QStringLiteral("fewer open rows than %1").arg(rows);
        return o;
    }
    PaymentRequest r = paymentRequest(invoiceNo, account->customerCode, payDate);
    // The amount is what the earliest `rows` rows still owe; rows owing 300 and 200 with rows 2
    // pay 500.
    for (int i = 0; i < rows; ++i)
        r.amount += account->rows.at(i).left();
    // The account's stamp is passed along with the account itself, so the payment is stored
    // against the account as it was read.
    r.expectedStamp = account->stamp;
    r.account = account;
    // The payment goes through a new ledger object, separate from the one that read the account.
    return outcomeOf(PaymentLedger(TDM::instance().db()).pay(r), r.amount);
}

LedgerOutcome reversePayment(qint64 receiptNo, const QDate &date)
{
    const PaymentOutcome out = PaymentLedger(TDM::instance().db())
                                   .reverse(receiptNo, QStringLiteral("ثبت اشتباه"), QStringLiteral("bench"), 0, date, QTime(11, 0));
    return outcomeOf(out, 0);
}

} // namespace ProgramSide
