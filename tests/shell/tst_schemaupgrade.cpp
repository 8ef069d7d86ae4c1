/*
 * Checks that a database file from an older schema version is upgraded in its own window before
 * the login, and that a second start waits while another connection holds the file's write lock. A
 * Watch samples the visible top-level windows every 5 ms while upgradeIfNeeded runs. It records
 * the upgrade window's title, the highest progress value and whether the waiting label appeared,
 * and its onWaiting hook lets a test act at that moment. versionOf then reads the schema version
 * straight from the file.
 */
#include "TestEnvironment.h"
#include "../data/Version1File.h"
#include "data/AppFolders.h"
#include "data/DatabaseSchema.h"
#include "data/SchemaUpgrade.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "shell/ui/TfrmSchemaUpgrade.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>
#include <QtTest>

namespace {
// Returns the first visible upgrade window, or null; a null makes the Watch skip ticks before the
// window opens or after it closes.
TfrmSchemaUpgrade *upgradeWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *u = qobject_cast<TfrmSchemaUpgrade *>(w); u && u->isVisible())
            return u;
    return nullptr;
}

// What the window showed while it was open, sampled every few milliseconds.
struct Watch {
    bool windowSeen = false;
    bool waitingSeen = false;
    int highestProgress = 0;
    QString title;
    std::function<void()> onWaiting;
    QTimer timer;
    Watch()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            TfrmSchemaUpgrade *w = upgradeWindow();
            if (!w)
                return;
            if (!windowSeen)
                // Every value from here on: a small file may finish between two samples.
                QObject::connect(w->pbUpgrade, &QProgressBar::valueChanged,
                                 [this](int v) { highestProgress = qMax(highestProgress, v); });
            // Set only after the check above, so the progress connection is made once per Watch
            // rather than on every tick.
            windowSeen = true;
            title = w->lblTitle->text();
            highestProgress = qMax(highestProgress, w->pbUpgrade->value());
            // waitingSeen makes onWaiting run once, although the label stays visible over many
            // ticks.
            if (w->lblWaiting->isVisible() && !waitingSeen) {
                waitingSeen = true;
                if (onWaiting)
                    onWaiting();
            }
        });
        timer.start();
    }
};

int versionOf(const QString &file)
{
    // Stays -1 if the callback is never run.
    int version = -1;
    Version1File::withConnection(file, [&](QSqlDatabase &db) {
        version = TDM::schemaVersionOf(db);
        return true;
    });
    return version;
}
} // namespace

class SchemaUpgradeTest : public QObject
{
    Q_OBJECT
private slots:
    void olderFileIsUpgradedInAWindowBeforeTheLogin()
    {
        TestEnvironment env(false);
        AppFolders::PrepareFolders();
        const QString file = AppFolders::DatabaseFile();
        QVERIFY(Version1File::create(file));
        QVERIFY(SchemaUpgrade::needed(file));

        Watch watch;
        QVERIFY(TfrmSchemaUpgrade::upgradeIfNeeded());
        QVERIFY(watch.windowSeen);
        QCOMPARE(watch.title, QStringLiteral("به روزرسانی ساختار پایگاه داده…"));
        QVERIFY(watch.highestProgress > 0); // the progress moved while the window was open
        // No other connection holds the file here, so no wait should be shown.
        QVERIFY(!watch.waitingSeen);
        QCOMPARE(versionOf(file), DatabaseSchema::CurrentVersion);

        // The login then opens the file as it is; a later start shows no window at all.
        QVERIFY(!SchemaUpgrade::needed(file));
        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
        TDM::instance().close();
        // A fresh Watch, so sightings from the first upgrade do not count.
        Watch again;
        QVERIFY(TfrmSchemaUpgrade::upgradeIfNeeded());
        QVERIFY(!again.windowSeen);
    }

    void secondStartWaitsForTheFirstToFinish()
    {
        TestEnvironment env(false);
        AppFolders::PrepareFolders();
        const QString file = AppFolders::DatabaseFile();
        QVERIFY(Version1File::create(file));

        // The first start, midway through its upgrade: the file's write lock held.
        const QString name = QStringLiteral("first-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase first = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            first.setDatabaseName(file);
            QVERIFY(first.open() && TDM::configureConnection(first));
            // BEGIN IMMEDIATE takes SQLite's write lock, so the upgrade that upgradeIfNeeded
            // starts cannot write to the file until the lock is released.
            QVERIFY(QSqlQuery(first).exec(QStringLiteral("BEGIN IMMEDIATE")));

            Watch watch;
            bool firstDone = false;
            // Once the second start says it waits, the first ends its upgrade.
            watch.onWaiting = [&] {
                // The rollback releases the lock before migrate runs on the same connection and
                // brings the file to the current version.
                QSqlQuery(first).exec(QStringLiteral("ROLLBACK"));
                firstDone = TDM::migrate(first);
            };
            QVERIFY(TfrmSchemaUpgrade::upgradeIfNeeded());
            QVERIFY(watch.waitingSeen);
            QVERIFY(firstDone);
            first.close();
        }
        // Called only after the block has destroyed the last QSqlDatabase copy, since Qt warns
        // when a connection still in use is removed.
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(versionOf(file), DatabaseSchema::CurrentVersion);
        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
    }
};

QTEST_MAIN(SchemaUpgradeTest)
#include "tst_schemaupgrade.moc"
