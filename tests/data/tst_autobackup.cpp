#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/DatabaseBackup.h"
#include "data/Sql.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A clock the test moves: the computer's date and time, and the program run with its running time.
class TestClock : public BackupClock
{
public:
    explicit TestClock(const QDateTime &start) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    QString session() const override { return QStringLiteral("run%1").arg(m_session); }
    qint64 runningMs() const override { return m_running; }

    // Time passes for the program and for the clock alike.
    void pass(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_running += ms;
    }
    // The clock alone is set to another moment (a dead battery, a wrong date typed in).
    void setClock(const QDateTime &now) { m_now = now; }
    // The program ends and starts again: a new run, whose running time starts at 0.
    void restart()
    {
        ++m_session;
        m_running = 0;
    }

private:
    QDateTime m_now;
    int m_session = 0;
    qint64 m_running = 0;
};

constexpr qint64 kHour = 3600 * 1000;

QList<QDateTime> kept()
{
    QList<QDateTime> out;
    for (const AutoBackup::Entry &e : AutoBackup::List())
        out << e.made;
    return out;
}

QList<qint64> sequences()
{
    QList<qint64> out;
    for (const AutoBackup::Entry &e : AutoBackup::List())
        out << e.sequence;
    return out;
}

// Every file in the backup folder: a backup with its digest, nothing else.
void onlyPairsInTheFolder()
{
    const QDir dir(AppFolders::AutoBackupFolder());
    const QStringList backups = dir.entryList({"*.bak"}, QDir::Files);
    QStringList expected;
    for (const QString &b : backups)
        expected << b << b + ".sha256";
    expected.sort();
    QStringList all = dir.entryList(QDir::Files | QDir::Hidden);
    all.sort();
    QCOMPARE(all, expected);
}

// One working day of the shop: the program started `starts` times, each start backing up when due.
int workingDay(TestClock &clock, int starts)
{
    int made = 0;
    for (int i = 0; i < starts; ++i) {
        clock.restart();
        if (AutoBackup::IsDue(clock)) {
            QString why;
            if (!AutoBackup::Make(AppFolders::DatabaseFile(), clock, &why))
                qWarning("backup failed: %s", qPrintable(why));
            else
                ++made;
        }
        clock.pass(3 * kHour);
    }
    return made;
}
} // namespace

class AutoBackupTest : public QObject
{
    Q_OBJECT
private slots:
    void oneBackupADayCheckedAndPrivate()
    {
        TestEnvironment env;
        Sql::run(env.db(), "INSERT INTO InvoiceList (INVL_No) VALUES (1)");
        const QDateTime morning(QDate(2025, 3, 20), QTime(9, 0));
        TestClock clock(morning);
        QVERIFY(AutoBackup::IsDue(clock));
        QString why;
        QVERIFY2(AutoBackup::Make(AppFolders::DatabaseFile(), clock, &why), qPrintable(why));
        clock.pass(kHour);
        QVERIFY(!AutoBackup::IsDue(clock));
        clock.pass(24 * kHour);
        QVERIFY(AutoBackup::IsDue(clock));

        const QList<AutoBackup::Entry> list = AutoBackup::List();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().made, morning);
        QCOMPARE(list.first().sequence, qint64(1));
        QCOMPARE(QFileInfo(list.first().file).fileName(), QStringLiteral("VantorInstallment-auto-000001-14031230-090000.bak"));
        QCOMPARE(AutoBackup::DisplayTime(morning), QStringLiteral("1403/12/30 09:00"));
        QVERIFY(DatabaseBackup::VerifyBackup(list.first().file, &why));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup |
                                                QFileDevice::ExeOther;
        for (const QString &f : {list.first().file, DatabaseBackup::DigestFile(list.first().file), AppFolders::AutoBackupFolder()})
            QVERIFY2(!(QFile::permissions(f) & others), qPrintable(f));
    }

    // The newest of each of the last seven days with a backup, and the newest of each of the last four weeks.
    void rollingSetKeepsSevenDaysAndFourWeeks()
    {
        TestEnvironment env;
        const QDateTime first(QDate(2025, 1, 6), QTime(8, 0)); // a Monday
        TestClock clock(first);
        // Forty days, one backup each, and a second, later one on the last day.
        for (int day = 0; day < 40; ++day) {
            clock.restart();
            clock.setClock(first.addDays(day));
            QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), clock));
        }
        const QDateTime last = first.addDays(39);
        clock.setClock(last.addSecs(3600));
        QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), clock));

        QList<QDateTime> expected;
        expected << last.addSecs(3600); // the later one of the last day
        for (int back = 1; back < 7; ++back)
            expected << last.addDays(-back);
        // Weekly: the newest of each week; the last week is already in (its newest day), then three more.
        for (const QDate sunday : {QDate(2025, 2, 9), QDate(2025, 2, 2), QDate(2025, 1, 26)})
            expected << QDateTime(sunday, QTime(8, 0));
        std::sort(expected.begin(), expected.end(), std::greater<>());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        QCOMPARE(kept(), expected);
        // No digest file outlives its backup.
        onlyPairsInTheFolder();
    }

    // The computer's clock jumps; the shop starts the program three times a working day. Each day
    // gets one backup, and the newest backups (by when they were really made) are always kept.
    void clockJumps_data()
    {
        QTest::addColumn<int>("jumpDays");    // how far the clock is set, in days (negative: back)
        QTest::addColumn<int>("wrongDays");   // how many working days it stays wrong
        QTest::addColumn<int>("rightAfter");  // working days after it is put right again
        QTest::newRow("back 11 years for 10 days") << -(11 * 365 + 3) << 10 << 0;
        QTest::newRow("back 11 years, then put right") << -(11 * 365 + 3) << 10 << 8;
        QTest::newRow("a year ahead for 30 days, then put right") << 365 << 30 << 10;
        QTest::newRow("a day back for 5 days") << -1 << 5 << 3;
    }
    void clockJumps()
    {
        QFETCH(int, jumpDays);
        QFETCH(int, wrongDays);
        QFETCH(int, rightAfter);
        TestEnvironment env;
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        TestClock clock(start);
        QDate realDay = start.date();
        // Twenty normal days.
        for (int day = 0; day < 20; ++day, realDay = realDay.addDays(1)) {
            clock.setClock(QDateTime(realDay, QTime(8, 0)));
            QCOMPARE(workingDay(clock, 3), 1);
        }
        qint64 madeSoFar = 20;
        const auto checkNewestKept = [&](const QString &when) {
            const QList<qint64> seq = sequences();
            QVERIFY2(!seq.isEmpty(), qPrintable(when));
            // The newest seven made are the first seven kept, in order.
            for (int i = 0; i < 7 && i < madeSoFar; ++i)
                QVERIFY2(seq.value(i) == madeSoFar - i, qPrintable(when + QStringLiteral(": ") + QString::number(i)));
            for (const AutoBackup::Entry &e : AutoBackup::List().mid(0, 2)) {
                QString why;
                QVERIFY2(DatabaseBackup::VerifyBackup(e.file, &why), qPrintable(why));
            }
        };
        for (int day = 0; day < wrongDays; ++day, realDay = realDay.addDays(1)) {
            clock.setClock(QDateTime(realDay.addDays(jumpDays), QTime(8, 0)));
            // A wrong date that equals the newest backup's own date makes no backup that day.
            const int made = workingDay(clock, 3);
            QVERIFY2(made == 1 || (jumpDays == -1 && day == 0 && made == 0), qPrintable(QString::number(day)));
            madeSoFar += made;
            checkNewestKept(QStringLiteral("wrong day %1").arg(day));
        }
        for (int day = 0; day < rightAfter; ++day, realDay = realDay.addDays(1)) {
            clock.setClock(QDateTime(realDay, QTime(8, 0)));
            QCOMPARE(workingDay(clock, 3), 1);
            ++madeSoFar;
            checkNewestKept(QStringLiteral("right again, day %1").arg(day));
        }
        QVERIFY(AutoBackup::List().size() <= 11);
        onlyPairsInTheFolder();
    }

    // A program left running while its clock flips between two dates backs up once a day of its
    // own running time, not at every flip.
    void aFlippingClockInOneRun()
    {
        TestEnvironment env;
        TestClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
        int made = 0;
        for (int hour = 0; hour < 72; ++hour) {
            clock.setClock(QDateTime(QDate(2026, 5, 1).addDays(hour % 2 ? 400 : 0), QTime(8, 0)));
            if (AutoBackup::IsDue(clock)) {
                QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), clock));
                ++made;
            }
            clock.pass(kHour);
        }
        QCOMPARE(made, 3); // about one a day of its running time (at 0 h, 25 h and 50 h)
    }

    // A backup that fails its check is never put in place and takes no place of the set.
    void aFailedBackupTakesNoPlace()
    {
        TestEnvironment env;
        TestClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
        QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), clock));
        const QList<qint64> before = sequences();
        // Not this program's database: the copy is refused.
        QTemporaryDir other;
        const QString foreign = other.filePath("other.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QSqlQuery(db).exec("CREATE TABLE t (x)");
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        clock.restart();
        clock.pass(25 * kHour);
        QString why;
        QVERIFY(!AutoBackup::Make(foreign, clock, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(sequences(), before);
        onlyPairsInTheFolder();
    }

    // What a killed backup can leave: all of it goes at the next start, the good pairs stay.
    void leftoversGoAtTheNextStart()
    {
        TestEnvironment env;
        TestClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
        QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), clock));
        const QString good = AutoBackup::List().constFirst().file;
        const QString folder = AppFolders::AutoBackupFolder();
        auto write = [](const QString &file, const QByteArray &bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(folder + "VantorInstallment-auto-000009-14050101-080000.bak.sha256", "VantorInstallment backup 2\n"); // orphan digest
        QVERIFY(QFile::copy(good, folder + "VantorInstallment-auto-000010-14050102-080000.bak")); // no digest
        write(folder + "VantorInstallment-auto-000011-14050103-080000.bak.part-1a2b3c4d", "partial");
        QVERIFY(QFile::copy(good, folder + "VantorInstallment-auto-000012-14050104-080000.bak"));
        QVERIFY(QFile::copy(DatabaseBackup::DigestFile(good), folder + "VantorInstallment-auto-000012-14050104-080000.bak.sha256"));
        {
            QFile cut(folder + "VantorInstallment-auto-000012-14050104-080000.bak"); // cut after its digest was made
            QVERIFY(cut.open(QIODevice::ReadWrite));
            QVERIFY(cut.resize(cut.size() - 100));
        }
        DatabaseBackup::RemoveLeftovers({folder});
        QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        all.sort();
        QCOMPARE(all, (QStringList{QFileInfo(good).fileName(), QFileInfo(good).fileName() + ".sha256"}));
    }
};

QTEST_GUILESS_MAIN(AutoBackupTest)
#include "tst_autobackup.moc"
