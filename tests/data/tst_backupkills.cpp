// Backups killed at random moments, a few hundred times: the test runs itself again as the program
// ("--child <kind> <folder> <backup folder>"), which backs up again and again until it is killed.
// After each kill and the next start's clean-up: the backup in place matches its digest, automatic
// backups that fail their check hold no place, and nothing else is left in the folders.
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/DatabaseBackup.h"
#include "data/Sql.h"
#include "data/TDM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {
// Each backup of the child a day later than the newest kept, in a program run of its own.
class NextDayClock : public BackupClock
{
public:
    QDateTime now() const override
    {
        const QList<AutoBackup::Entry> list = AutoBackup::List();
        const QDateTime newest = list.isEmpty() ? QDateTime(QDate(2026, 1, 1), QTime(8, 0)) : list.constFirst().made;
        return newest.addDays(1);
    }
    QString session() const override { return QStringLiteral("child"); }
    qint64 runningMs() const override { return 0; }
};

int runChild(const QString &kind, const QString &base, const QString &backupFolder)
{
    AppFolders::setBase(base);
    if (!TDM::instance().open())
        return 2;
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        // Each backup differs from the one before.
        Sql::run(TDM::instance().db(), "INSERT INTO InvoiceList (INVL_No, INVL_Date) VALUES (?, '1405/01/01')",
                 {100000 + round});
        bool ok = false;
        if (kind == "manual")
            ok = DatabaseBackup::Backup(TDM::instance().db(), backupFolder);
        else
            ok = AutoBackup::Make(AppFolders::DatabaseFile(), NextDayClock());
        if (!ok)
            return 3;
        std::printf("MADE %d\n", round);
        std::fflush(stdout);
    }
}

bool waitFor(QProcess &child, const QByteArray &word, QByteArray *out, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!out->contains(word) && t.elapsed() < timeoutMs) {
        if (child.state() == QProcess::NotRunning && !child.bytesAvailable())
            return false;
        child.waitForReadyRead(50);
        *out += child.readAllStandardOutput();
    }
    return out->contains(word);
}

// Files of `folder` that are not a backup with its digest.
QStringList strayFiles(const QString &folder)
{
    const QDir dir(folder);
    QStringList stray;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(".bak")) {
            if (!QFileInfo::exists(dir.filePath(name + ".sha256")))
                stray << name;
        } else if (name.endsWith(".bak.sha256")) {
            if (!QFileInfo::exists(dir.filePath(name.chopped(7))))
                stray << name;
        } else {
            stray << name;
        }
    }
    return stray;
}
} // namespace

class BackupKillsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); }

    void killedAgainAndAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("backup into a folder, replacing the last") << "manual";
        QTest::newRow("automatic backups with pruning") << "auto";
    }
    void killedAgainAndAgain()
    {
        QFETCH(QString, kind);
        QTemporaryDir backupDir;
        TestEnvironment env;
        {
            QSqlDatabase db = env.db();
            db.transaction();
            for (int no = 1; no <= 3000; ++no)
                Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Total_Price) VALUES (?, '1403/01/10', ?)",
                         {no, no * 1000});
            db.commit();
        }
        const QString folder = kind == "manual" ? backupDir.path() : AppFolders::AutoBackupFolder();
        // A first good backup, so that there is always one to keep.
        if (kind == "manual")
            QVERIFY(DatabaseBackup::Backup(env.db(), folder));
        else
            QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), NextDayClock()));
        TDM::instance().close();

        // How long one backup of the child takes, to aim the kills at the backups.
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {"--child", kind, env.folder(), backupDir.path()});
        QByteArray out;
        QVERIFY(waitFor(probe, "READY", &out));
        QElapsedTimer t;
        t.start();
        QVERIFY(waitFor(probe, "MADE 4", &out));
        const int perBackup = qMax(2, int(t.elapsed() / 5));
        probe.kill();
        probe.waitForFinished();

        QRandomGenerator rng(kind == "manual" ? 18 : 81);
        constexpr int kKills = 150;
        int strayBeforeCleanup = 0;
        for (int round = 0; round < kKills; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--child", kind, env.folder(), backupDir.path()});
            QByteArray lines;
            QVERIFY(waitFor(child, "READY", &lines));
            QThread::msleep(rng.bounded(perBackup * 3));
            child.kill(); // SIGKILL
            child.waitForFinished();
            // Killed, never ended by a backup that failed on its own.
            QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable(QString::number(child.exitCode())));

            strayBeforeCleanup += strayFiles(folder).size();
            // The next start.
            DatabaseBackup::RemoveLeftovers({folder});
            QCOMPARE(strayFiles(folder), QStringList());
            QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*", "*.pending"}, QDir::Files), QStringList());
            QString why;
            if (kind == "manual") {
                QVERIFY2(DatabaseBackup::VerifyBackup(DatabaseBackup::BackupFile(folder), &why), qPrintable(why));
            } else {
                const QList<AutoBackup::Entry> list = AutoBackup::List();
                QVERIFY(!list.isEmpty());
                QVERIFY(list.size() <= 11);
                // Every backup in a place of the set is good; the newest is checked whole each time.
                QVERIFY2(DatabaseBackup::VerifyBackup(list.constFirst().file, &why), qPrintable(why));
                if (round % 10 == 0)
                    for (const AutoBackup::Entry &e : list)
                        QVERIFY2(DatabaseBackup::VerifyBackup(e.file, &why), qPrintable(e.file + ": " + why));
                QCOMPARE(QDir(folder).entryList({"*.bak"}, QDir::Files).size(), list.size());
            }
        }
        qInfo("%d kills; %d leftovers cleaned at the next starts", kKills, strayBeforeCleanup);
        QVERIFY(TDM::instance().open());
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    BackupKillsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backupkills.moc"
