// The long lists: read by keyset in the stored order however they are scrolled, jumped in and
// shortened; a preselected row found without reading the list; the find bar's search kept off the
// window's thread, with stale answers dropped.
#include "TestEnvironment.h"
#include "masterdata/CustomerSearchIndex.h"
#include "common/ui/GridFindBar.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/SqlTransaction.h"
#include "masterdata/CustomerListStore.h"
#include "lists/KeyedTableModel.h"
#include "lists/ui/MasterGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {
// How a list is stored: the codes of the customers in insertion (rowid) order; a guarantor row
// (not listed) follows every seventh customer. "null" stores no code, other non-numbers stay text.
QStringList tiesAndGaps(int n, int distinctCodes)
{
    QStringList codes;
    for (int i = 0; i < n; ++i)
        codes << QString::number(1000000000 + qint64(i) * 7919 % distinctCodes * 10);
    return codes;
}

void store(const QSqlDatabase &db, const QStringList &codes)
{
    // The index the lists seek through (made by the schema's migration where it exists).
    // Run unprepared: PostgreSQL prepares no schema statement.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Customers_Type_Code ON Customers(CUST_Type, CUST_Code)")));
    SqlTransaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (?, ?, ?, ?)"));
    int i = 0;
    for (const QString &code : codes) {
        bool number = false;
        const qint64 n = code.toLongLong(&number);
        q.addBindValue(code == QLatin1String("null") ? QVariant() : number ? QVariant(n) : QVariant(code));
        q.addBindValue(QStringLiteral("نام %1").arg(i));
        q.addBindValue(QStringLiteral("خانواده %1").arg(i % 3 == 0 ? QStringLiteral("احمدی") : QString::number(i)));
        q.addBindValue(QStringLiteral("CUSTOMER"));
        QVERIFY(q.exec());
        if (i % 7 == 3) {
            q.addBindValue(qint64(1000000000));
            q.addBindValue(QStringLiteral("ضامن"));
            q.addBindValue(QStringLiteral("احمدی"));
            q.addBindValue(QStringLiteral("SPONSOR"));
            QVERIFY(q.exec());
        }
        ++i;
    }
    // Written past the store, so the search index is filled as the migration fills it.
    CustomerSearchIndex::rebuild(db);
    tx.commit();
}

// The list as the plain statement orders it: (rowid, name) per row.
QList<QPair<qint64, QString>> expected(const QSqlDatabase &db)
{
    QList<QPair<qint64, QString>> rows;
    // No code first, as SQLite orders NULL, on either engine.
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT rowid, CUST_Name FROM Customers WHERE CUST_Type = 'CUSTOMER' "
                                              "ORDER BY %1, rowid")
                                   .arg(SqlDialect::of(db).upNullsFirst(QStringLiteral("CUST_Code"))));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}

std::unique_ptr<KeyedTableModel> openList(const QSqlDatabase &db, KeyedTableModel::Source source = CustomerListStore::listSource())
{
    auto model = std::make_unique<KeyedTableModel>(CustomerListStore::listColumns(), source, db);
    model->reload();
    return model;
}

// Compares the rows in the given order of reading with the plain statement's.
void compareRows(KeyedTableModel *model, const QList<QPair<qint64, QString>> &want, const QList<int> &order)
{
    for (int row : order) {
        QCOMPARE(model->keyAt(row), want.at(row).first);
        QCOMPARE(model->text(row, 2), want.at(row).second);
    }
}

// Records on which threads the customers' search ran; the one for `held` waits for the gate.
struct SearchProbe {
    QMutex mutex;
    QList<QThread *> threads;
    QStringList texts;
    QSemaphore gate;
    QString held;
};

KeyedTableModel::Source probed(const std::shared_ptr<SearchProbe> &probe)
{
    KeyedTableModel::Source source = CustomerListStore::listSource();
    const auto search = source.search;
    source.search = [probe, search](const QSqlDatabase &db, const QString &text, bool cs, const QList<int> &fields) {
        {
            QMutexLocker lock(&probe->mutex);
            probe->threads << QThread::currentThread();
            probe->texts << text;
        }
        if (text == probe->held)
            probe->gate.acquire();
        return search(db, text, cs, fields);
    };
    return source;
}

// Types the text key by key, as a user would (Persian letters included).
void type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

struct GridWithBar {
    QWidget window;
    QTableView *grid = new QTableView(&window);
    GridFindBar *bar = new GridFindBar(grid, &window);
    QList<int> visited; // every row that became current
    GridWithBar(KeyedTableModel *model)
    {
        MasterGrid::setup(grid, model, {100, 90, 130, 130}, 25);
        MasterGrid::attachFindBar(bar, model);
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                         [this](const QModelIndex &now) { visited << now.row(); });
        window.resize(900, 500);
        window.show();
    }
};
} // namespace

class KeyedListTest : public QObject
{
    Q_OBJECT
private slots:
    void rowsComeInTheStoredOrder_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("empty list") << QStringList();
        QTest::newRow("one row") << QStringList{"12345679"};
        QTest::newRow("ties broken by the row's key") << QStringList{"5", "3", "5", "1", "5", "3"};
        QTest::newRow("several blocks with ties") << tiesAndGaps(350, 120);
        QTest::newRow("no code and text codes") << QStringList{"7", "null", "ب", "2", "null", "الف", "7", "ب", "null"};
        // Rows without a code come first on a server too, as SQLite orders NULL.
        QTest::newRow("no code") << QStringList{"7", "null", "2", "null", "7", "null"};
        QTest::newRow("more blocks than the cache holds") << tiesAndGaps(4321, 4000);
    }
    void rowsComeInTheStoredOrder()
    {
        QFETCH(QStringList, codes);
        TestEnvironment env;
        if (TestEnvironment::onServer() && codes.contains(QStringLiteral("ب")))
            QSKIP("a server keeps customer codes in a number column: no text code can be stored there");
        store(env.db(), codes);
        const auto want = expected(env.db());
        const int n = int(want.size());

        // Scrolling down: the first block at once, the rest as the view reaches it.
        auto model = openList(env.db());
        QCOMPARE(model->isEmptyList(), n == 0);
        QCOMPARE(model->isCounted(), n < KeyedTableModel::BlockSize);
        model->countRows();
        QCOMPARE(model->rowCount(), qMax(1, n));
        QList<int> order;
        for (int r = 0; r < n; ++r)
            order << r;
        compareRows(model.get(), want, order);
        QVERIFY(model->cachedRows() <= KeyedTableModel::MaxBlocks * KeyedTableModel::BlockSize);

        // Scrolling up from the end, as after Ctrl+End.
        model = openList(env.db());
        model->countRows();
        std::reverse(order.begin(), order.end());
        compareRows(model.get(), want, order);

        // Jumping about, as when the scroll bar is dragged.
        model = openList(env.db());
        model->countRows();
        order.clear();
        for (int r : {n - 1, n / 2, 1, n - 2, n / 3, n / 2 + 1, 0, n * 3 / 4, n / 2 - 1})
            if (r >= 0 && r < n)
                order << r;
        compareRows(model.get(), want, order);

        // The empty list shows one empty row.
        if (n == 0) {
            QCOMPARE(model->keyAt(0), qint64(-1));
            QVERIFY(model->text(0, 0).isEmpty());
        }
    }

    void preselectedRowIsFoundWithoutReadingTheList_data()
    {
        QTest::addColumn<int>("index"); // of the preselected customer in the stored order; -1 the last one
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1500;
        QTest::newRow("second of a tie") << 2002;
        QTest::newRow("last") << -1;
    }
    void preselectedRowIsFoundWithoutReadingTheList()
    {
        QFETCH(int, index);
        TestEnvironment env;
        store(env.db(), tiesAndGaps(3000, 1000)); // three customers per code
        const auto want = expected(env.db());
        const int row = index < 0 ? int(want.size()) - 1 : index;
        auto model = openList(env.db());
        const CustomerListStore customers(env.db());
        const auto position = customers.lastMatching(want.at(row).second);
        QVERIFY(position);
        QCOMPARE(model->rowOfPosition(*position), row);
        // Only the rows around it were read: the list is not even counted yet (unless it ended there).
        QCOMPARE(model->isCounted(), row + KeyedTableModel::BlockSize > want.size());
        QVERIFY(model->statementsRun() <= 6);
        QList<int> around;
        for (int r = qMax(0, row - 5); r < qMin(int(want.size()), row + 6); ++r)
            around << r;
        compareRows(model.get(), want, around);

        // The picker counts on a worker: the call returns before the answer, which is the same row
        // with the rows around it; a list read again meanwhile finds none.
        auto picker = openList(env.db());
        QSignalSpy located(picker.get(), &KeyedTableModel::located);
        picker->locate(*position);
        QVERIFY(located.isEmpty());
        QVERIFY(located.wait(10000));
        QCOMPARE(located.takeFirst().first().toInt(), row);
        compareRows(picker.get(), want, around);
        picker->locate(*position);
        picker->reload();
        QVERIFY(located.wait(10000));
        QCOMPARE(located.takeFirst().first().toInt(), -1);

        // A preselection nobody matches finds no row.
        QVERIFY(!customers.lastMatching(QStringLiteral("کسی نیست")));
    }

    void rowsAreCountedOffTheWindowsConnection()
    {
        TestEnvironment env;
        store(env.db(), tiesAndGaps(350, 120));
        auto model = openList(env.db());
        QVERIFY(!model->isCounted());
        const int before = model->statementsRun();
        QSignalSpy counted(model.get(), &KeyedTableModel::rowsCounted);
        // Rows deleted before a second read: the count of the first read is stale and dropped.
        Sql::run(env.db(), QStringLiteral("DELETE FROM Customers WHERE rowid % 5 = 0"));
        model->reload();
        const auto want = expected(env.db());
        QTRY_VERIFY(model->isCounted());
        QCOMPARE(model->rowCount(), int(want.size()));
        QCOMPARE(model->statementsRun(), before + 1); // the second first block; the count ran on the worker
        QTest::qWait(50);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(model->rowCount(), int(want.size()));
    }

    void viewReachingTheEndReadsTheNextBlockUntilTheListEnds()
    {
        TestEnvironment env;
        store(env.db(), tiesAndGaps(175, 60));
        const auto want = expected(env.db());
        auto model = openList(env.db());
        // No event loop: the worker's count cannot arrive; the view's requests alone reach the end.
        int requests = 0;
        while (model->canFetchMore({})) {
            QCOMPARE(model->rowCount(), KeyedTableModel::BlockSize * (requests + 1));
            model->fetchMore({});
            ++requests;
        }
        QCOMPARE(requests, int(want.size()) / KeyedTableModel::BlockSize);
        QCOMPARE(model->rowCount(), int(want.size()));
        QList<int> order;
        for (int r = 0; r < int(want.size()); ++r)
            order << r;
        compareRows(model.get(), want, order);
    }

    void removedRowLeavesTheRestInOrder()
    {
        TestEnvironment env;
        store(env.db(), tiesAndGaps(350, 120));
        auto model = openList(env.db());
        model->countRows();
        const auto before = expected(env.db());
        model->prefetch(0, 350);
        Sql::run(env.db(), QStringLiteral("DELETE FROM Customers WHERE rowid = ?"), {before.at(150).first});
        model->removeRowAt(150);
        const auto want = expected(env.db());
        QCOMPARE(model->rowCount(), int(want.size()));
        QList<int> order;
        for (int r = int(want.size()) - 1; r >= 0; --r)
            order << r;
        compareRows(model.get(), want, order);
    }

    void typingRunsNoSearchOnTheWindowsThread()
    {
        TestEnvironment env;
        store(env.db(), tiesAndGaps(350, 120));
        auto probe = std::make_shared<SearchProbe>();
        auto model = openList(env.db(), probed(probe));
        GridWithBar g(model.get());
        g.bar->open();
        const int statements = model->statementsRun();
        type(g.bar->edtFind, QStringLiteral("نام 34"));
        // Every key went into the box; nothing was searched or read meanwhile.
        QCOMPARE(g.bar->edtFind->text(), QStringLiteral("نام 34"));
        QCOMPARE(model->statementsRun(), statements);
        QCOMPARE(model->searchesStarted(), 0);
        QVERIFY(g.bar->isSearching());
        // After the pause, one search for the whole text, on the worker.
        QTRY_VERIFY(!g.bar->isSearching());
        QCOMPARE(model->searchesStarted(), 1);
        QCOMPARE(probe->texts, QStringList{QStringLiteral("نام 34")});
        QVERIFY(probe->threads.first() != QThread::currentThread());
        const auto want = expected(env.db());
        const int current = g.grid->currentIndex().row();
        QVERIFY(want.at(current).second.startsWith(QStringLiteral("نام 34")));
        // Next and previous step through the matches in list order, wrapping around.
        const QString status = g.bar->lblFindStatus->text();
        QVERIFY(status.endsWith(QStringLiteral(" از 11"))); // "نام 34" and "نام 340" to "نام 349"
        g.bar->btnFindPrevious->click();
        g.bar->btnFindNext->click();
        QCOMPARE(g.grid->currentIndex().row(), current);
        QCOMPARE(g.bar->lblFindStatus->text(), status);
        QCOMPARE(probe->texts.size(), 1);

        // Enter right after typing searches at once and lands on a match; no second search follows the pause.
        g.bar->edtFind->setText(QStringLiteral("نام 27"));
        QTest::keyClick(g.bar->edtFind, Qt::Key_Return);
        QCOMPARE(model->searchesStarted(), 2);
        QTRY_VERIFY(!g.bar->isSearching());
        QVERIFY(want.at(g.grid->currentIndex().row()).second.startsWith(QStringLiteral("نام 27")));
        QTest::qWait(2 * GridFindBar::TypingPauseMs);
        QCOMPARE(model->searchesStarted(), 2);
    }

    void staleSearchNeverReachesTheGrid()
    {
        TestEnvironment env;
        store(env.db(), tiesAndGaps(350, 120));
        const auto want = expected(env.db());
        auto probe = std::make_shared<SearchProbe>();
        probe->held = QStringLiteral("احمدی");
        auto model = openList(env.db(), probed(probe));
        GridWithBar g(model.get());
        // Never leave the worker held, even when a check fails.
        const auto unhold = qScopeGuard([probe] { probe->gate.release(100); });
        g.bar->open();
        MasterGrid::selectRow(g.grid, 200);
        g.visited.clear();
        // The first search is held on the worker while a newer key comes.
        g.bar->edtFind->setText(QStringLiteral("احمدی"));
        QTRY_COMPARE(probe->texts.size(), 1);
        type(g.bar->edtFind, QStringLiteral(" "));
        g.bar->edtFind->setText(QStringLiteral("نام 7"));
        // The newer search is asked for (and waits behind the held one) before the held one ends.
        QTRY_COMPARE(model->searchesStarted(), 2);
        probe->gate.release();
        QTRY_COMPARE(probe->texts.size(), 2);
        QTRY_VERIFY(!g.bar->isSearching());
        QTest::qWait(2 * GridFindBar::TypingPauseMs);
        // Only the answer to the latest text moved the grid.
        QCOMPARE(g.visited.size(), 1);
        QVERIFY(want.at(g.visited.first()).second.startsWith(QStringLiteral("نام 7")));
        QCOMPARE(probe->texts.last(), QStringLiteral("نام 7"));
    }
};

QTEST_MAIN(KeyedListTest)
#include "tst_keyedlist.moc"
