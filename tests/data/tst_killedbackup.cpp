// A program killed in the middle of a backup or a restore: the next start finds no partial copy
// and the database whole. The test runs itself again as the program ("--child <moment> ..."),
// which stops at the chosen moment and waits to be killed.
#include "TableRows.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/Sql.h"
#include "data/TDM.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

namespace {
// Writes the marker the parent waits for and flushes it so it reaches the pipe at once. It then
// sleeps forever, so only the parent's kill ends the process. Because it never returns, a progress
// callback that calls it never lets the backup or restore go on.
[[noreturn]] void pauseHere()
{
    std::fputs("PAUSED\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

// The program's side: open the database of `base`, then run up to `moment`.
int runChild(const QString &moment, const QString &base, const QString &backupFolder)
{
    AppFolders::setBase(base);
    if (!TDM::instance().open())
        return 2;
    const QString bak = DatabaseBackup::BackupFile(backupFolder);
    QString staging;
    // "start" only opens the database and exits with 0. This is how startProgram makes the program
    // do its start-up work on the files a killed run left behind.
    if (moment == "start")
        return 0;
    if (moment == "backup-first-step")
        DatabaseBackup::Backup(TDM::instance().db(), backupFolder, nullptr, [](qint64, qint64) { pauseHere(); });
    if (moment == "backup-copied")
        DatabaseBackup::Backup(TDM::instance().db(), backupFolder, nullptr, [](qint64 done, qint64 total) {
            // Pauses only once the reported amount equals the total. At that point the whole copy
            // is written, but Backup has not yet returned.
            if (done == total)
                pauseHere();
        });
    if (moment == "restore-copying")
        DatabaseBackup::PrepareRestore(bak, false, &staging, nullptr, [](qint64, qint64) { pauseHere(); });
    if (moment == "restore-checked") {
        // With no callback, PrepareRestore runs to its end. The pause comes only if the check
        // reports Sound, with the checked copy named in `staging` and never put in place.
        if (DatabaseBackup::PrepareRestore(bak, false, &staging) == DatabaseBackup::Check::Sound)
            pauseHere();
    }
    return 3; // the moment never came
}

// Returns bare file names, not paths, of files that look like leftovers of an interrupted copy:
// names holding ".part-" or ending in ".pending" or "-journal". QDir::Hidden adds dot-files to the
// listing. A missing folder adds nothing.
QStringList partialFiles(const QStringList &folders)
{
    QStringList found;
    for (const QString &folder : folders)
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name.contains(".part-") || name.endsWith(".pending") || name.endsWith("-journal"))
                found << name;
    return found;
}
} // namespace

class KilledBackupTest : public QObject
{
    Q_OBJECT

    static bool runToMoment(const QString &moment, const QString &base, const QString &backupFolder)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--child", moment, base, backupFolder});
        if (!child.waitForStarted())
            return false;
        QByteArray out;
        // Output is gathered across reads because the marker may arrive split. The loop also ends
        // if the child exits without pausing, for example with code 2 or 3. Each wait gives up
        // after 30 s, and the loop then checks the state again.
        while (!out.contains("PAUSED") && child.state() == QProcess::Running) {
            child.waitForReadyRead(30000);
            out += child.readAllStandardOutput();
        }
        const bool paused = out.contains("PAUSED");
        child.kill(); // SIGKILL: nothing of the program runs any more
        // Reaps the killed process before any file is looked at.
        child.waitForFinished();
        return paused;
    }

    static int startProgram(const QString &base)
    {
        // Runs the program on the same folder and blocks until it exits. QProcess::execute returns
        // the exit code, or a negative value if the process could not start or crashed, so only a
        // clean start-up compares equal to 0.
        return QProcess::execute(QCoreApplication::applicationFilePath(), {"--child", "start", base, base});
    }

private slots:
    void killedAtAChosenMoment_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("backup, first step written") << "backup-first-step";
        QTest::newRow("backup, copy complete, not yet in place") << "backup-copied";
        QTest::newRow("restore, copying the backup") << "restore-copying";
        QTest::newRow("restore, copy checked, not yet in place") << "restore-checked";
    }
    void killedAtAChosenMoment()
    {
        QFETCH(QString, moment);
        QTemporaryDir backupDir;
        TestEnvironment env;
        // Enough rows for a backup of many steps.
        {
            QSqlDatabase db = env.db();
            db.transaction();
            for (int no = 1; no <= 20000; ++no)
                Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Total_Price) VALUES (?, '1403/01/10', ?)",
                         {no, no * 1000});
            db.commit();
        }
        // This complete backup is taken before any child runs. Its bytes are kept to prove later
        // that the killed run never changed it.
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        const QByteArray backupBytes = [&] {
            QFile f(bak);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Rows deleted after the backup make the live database differ from the backup. A restore
        // that wrongly went through would then show in the row comparison below.
        Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No > 15000");
        const QStringList rows = TableRows::tables(env.db(), DatabaseSchema::tableNames());
        // Closes this process's connection before the child opens the same database.
        TDM::instance().close();

        QVERIFY2(runToMoment(moment, env.folder(), backupDir.path()), qPrintable(moment));
        const QStringList folders{AppFolders::DataBaseFolder(), backupDir.path()};
        QVERIFY(!partialFiles(folders).isEmpty()); // the kill did leave something to clean

        QCOMPARE(startProgram(env.folder()), 0);
        QCOMPARE(partialFiles(folders), QStringList());
        // This reopens the database after the child's start-up has cleaned up. It must pass
        // SQLite's integrity check and still hold the rows recorded before the kill.
        QVERIFY(TDM::instance().open());
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames()), rows);
        // The backup made before is still whole and still restores.
        QFile f(bak);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), backupBytes);
        QString staging;
        QCOMPARE(DatabaseBackup::PrepareRestore(bak, false, &staging), DatabaseBackup::Check::Sound);
        // Removes the staged copy so this run leaves none behind.
        DatabaseBackup::DiscardStaging(staging);
    }
};

int main(int argc, char *argv[])
{
    // With at least five arguments and "--child" first, the binary acts as the program instead of
    // the test. argv[2] to argv[4] are the moment, the base folder and the backup folder, and
    // QtTest never runs.
    if (argc >= 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    KilledBackupTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedbackup.moc"
