#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/DatabaseBackup.h"
#include "data/Sql.h"

#include <QCalendar>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// A copy of a real automatic backup under the name it would have had at `made`.
void placeBackupMadeAt(const QString &model, const QDateTime &made)
{
    const QCalendar jalali(QCalendar::System::Jalali);
    const auto d = jalali.partsFromDate(made.date());
    const QString name = QStringLiteral("VantorInstallment-auto-%1%2%3-%4.bak")
                             .arg(d.year, 4, 10, QLatin1Char('0'))
                             .arg(d.month, 2, 10, QLatin1Char('0'))
                             .arg(d.day, 2, 10, QLatin1Char('0'))
                             .arg(made.time().toString("HHmmss"));
    const QString file = AppFolders::AutoBackupFolder() + name;
    QFile::remove(file);
    QVERIFY(QFile::copy(model, file));
    QVERIFY(QFile::copy(DatabaseBackup::DigestFile(model), DatabaseBackup::DigestFile(file)) ||
            QFile::exists(DatabaseBackup::DigestFile(file)));
}

QList<QDateTime> kept()
{
    QList<QDateTime> out;
    for (const AutoBackup::Entry &e : AutoBackup::List())
        out << e.made;
    return out;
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
        QVERIFY(AutoBackup::IsDue(morning));
        QString why;
        QVERIFY2(AutoBackup::Make(AppFolders::DatabaseFile(), morning, &why), qPrintable(why));
        QVERIFY(!AutoBackup::IsDue(morning.addSecs(3600)));
        QVERIFY(AutoBackup::IsDue(morning.addDays(1)));

        const QList<AutoBackup::Entry> list = AutoBackup::List();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().made, morning);
        QCOMPARE(QFileInfo(list.first().file).fileName(), QStringLiteral("VantorInstallment-auto-14031230-090000.bak"));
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
        QVERIFY(AutoBackup::Make(AppFolders::DatabaseFile(), first));
        const QString model = AutoBackup::List().first().file;
        // Forty days, one backup each, and a second, later one on the last day.
        for (int day = 1; day < 40; ++day)
            placeBackupMadeAt(model, first.addDays(day));
        const QDateTime last = first.addDays(39);
        placeBackupMadeAt(model, last.addSecs(3600));
        AutoBackup::Prune();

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
        const QStringList digests = QDir(AppFolders::AutoBackupFolder()).entryList({"*.sha256"}, QDir::Files);
        QCOMPARE(digests.size(), expected.size());
    }
};

QTEST_GUILESS_MAIN(AutoBackupTest)
#include "tst_autobackup.moc"
