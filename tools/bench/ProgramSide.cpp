#include "ProgramSide.h"
#include "StallMeter.h"
#include "common/ui/GridFindBar.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "masterdata/KeyedTableModel.h"
#include "masterdata/ui/TList.h"
#include "masterdata/ui/TabCustomers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace ProgramSide {

QString openDatabase(const QString &programFolder)
{
    TDM::instance().close();
    AppFolders::setBase(programFolder);
    return TDM::instance().open() ? QString() : TDM::instance().lastError();
}

void closeDatabase() { TDM::instance().close(); }

void saveCustomer(const CustomerData &data) { CustomerStore(TDM::instance().db()).save(data); }

class ListBench
{
public:
    QTableView grid;
    QObject *model = nullptr;
};

ListBench *prepareList() { return new ListBench; }

void finishList(ListBench *bench) { delete bench; }

QStringList customerListFirstScreen(ListBench *bench, int rows)
{
    QTableView &grid = bench->grid;
    delete bench->model; // the previous opening's
    KeyedTableModel *model = TabCustomers::createCustomersModel(&grid, 25, &grid);
    bench->model = model;
    model->reload();
    QStringList texts;
    for (int r = 0; r < rows && r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                row << model->index(r, c).data(Qt::DisplayRole).toString();
        texts << row.join(QLatin1Char('|'));
    }
    return texts;
}

QString openCustomerPicker(const QString &name)
{
    TList *list = TList::open(nullptr, TList::Customers, name);
    QApplication::processEvents(); // the first paint reads the rows on screen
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
    bench->tab.resize(1200, 700);
    bench->tab.show();
    bench->tab.reload();
    bench->tab.findBar->open();
    QApplication::processEvents();
    return bench;
}

namespace {
// The find bar has answered once its status line says how many rows matched (or that none did).
bool waitForStatus(GridFindBar *bar)
{
    return StallMeter::spinUntil([bar] { return !bar->lblFindStatus->text().isEmpty(); }, 120000);
}
} // namespace

SearchTiming search(SearchBench *bench, const QString &word, int msBetweenKeys)
{
    GridFindBar *bar = bench->tab.findBar;
    SearchTiming t;
    QElapsedTimer clock;

    bar->edtFind->clear();
    QApplication::processEvents();
    bar->lblFindStatus->clear();
    clock.start();
    bar->edtFind->setText(word);
    waitForStatus(bar);
    t.searchMs = double(clock.nsecsElapsed()) / 1e6;

    // Typing: one key at a time with a typist's pause between keys; the event loop runs in the
    // pauses as it would for a user, and every moment it could not run is a wait the user feels.
    bar->edtFind->clear();
    QApplication::processEvents();
    StallMeter meter;
    meter.start();
    for (qsizetype i = 0; i < word.size(); ++i) {
        bar->lblFindStatus->clear();
        clock.start();
        bar->edtFind->insert(QString(word.at(i)));
        if (i + 1 < word.size()) {
            StallMeter::spinUntil([&] { return clock.elapsed() >= msBetweenKeys; }, msBetweenKeys + 60000);
        } else {
            waitForStatus(bar);
            t.typedResultMs = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    t.longestKeyWaitMs = meter.stop();
    t.status = bar->lblFindStatus->text();
    return t;
}

void finishSearch(SearchBench *bench) { delete bench; }

BackupTiming backup(const QString &folder)
{
    BackupTiming t;
    bool done = false;
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    QTimer::singleShot(0, [&] {
        t.ok = DatabaseBackup::Backup(TDM::instance().db(), folder);
        done = true;
    });
    StallMeter::spinUntil([&] { return done; }, 600000);
    t.totalMs = double(clock.nsecsElapsed()) / 1e6;
    t.longestStallMs = meter.stop();
    return t;
}

} // namespace ProgramSide
