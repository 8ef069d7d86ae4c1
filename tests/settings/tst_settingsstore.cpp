#include "TestEnvironment.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
SettingsRecord filled()
{
    SettingsRecord r = SettingsStore::defaults();
    r.coName = QStringLiteral("  فروشگاه لوازم خانگی آریا ");
    r.agencyCode = "A-12";
    r.managName = QStringLiteral("رضا آریا");
    r.ecoCode = "411111111111";
    r.coNo = "12345";
    r.state = QStringLiteral("تهران");
    r.city = QStringLiteral("تهران");
    r.post = "1234567890";
    r.address = QStringLiteral("خیابان انقلاب، پلاک ۱۲");
    r.tel = "021-66000000";
    r.fax = "021-66000001";
    r.mobile = "09120000000";
    r.telegram = "@aria_shop";
    r.email = "info@aria.ir";
    r.web = "aria.ir";
    r.comment = QStringLiteral("کالای فروخته شده پس گرفته نمی شود.");
    r.logo = QByteArray("\x89PNG\r\n\x1a\n-bytes-", 16);
    r.logoFileName = "logo.png";
    r.rules = QStringLiteral("بند ۱\nبند ۲");
    r.prepaymentFormula = "[KALAFEE]*0.3";
    r.installmentFormula = "([KALAFEE]-[PISH])*1.2/[GESTQTY]";
    r.chequeFormula = "[TASHILAT]*1.5";
    r.delayFormula = "[INSMFEE]*[DLYDAY]*0.001";
    r.smsUser = "aria";
    r.smsPassword = "p@ss word'\"";
    r.smsNo = "3000123";
    r.useSms = true;
    r.scheduleSms = true;
    r.scheduleDay = 3;
    r.scheduleText = QStringLiteral("قسط [INSMNO] شما در [INSMDATE]");
    r.happyBirthdaySms = false;
    r.happyBirthdayCount = 5;
    r.happyBirthdayText = QStringLiteral("تولدتان مبارک [NAME]");
    r.bankName = QStringLiteral("ملت");
    r.bankAccName = QStringLiteral("رضا آریا");
    r.bankAccNo = "123-456";
    r.bankAccCard = "6104330000000000";
    r.bankAccShaba = "IR000000000000000000000000";
    r.fileSavePath = "/data/docs";
    return r;
}

// Every column of the stored rows, as text, row by row.
QList<QStringList> storedRows(const QSqlDatabase &db)
{
    QList<QStringList> rows;
    QSqlQuery q = Sql::run(db, "SELECT * FROM Settings");
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << row;
    }
    return rows;
}
} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void freshDatabaseGivesDefaults()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        QVERIFY(!store.load());
        bool found = true;
        const SettingsRecord r = store.loadOrDefaults(&found);
        QVERIFY(!found);
        QCOMPARE(r.scheduleText.split('\n').size(), 7);
        QCOMPARE(r.scheduleText.split('\n').first(), QStringLiteral("جناب [SEX] [NAME]"));
        QCOMPARE(r.scheduleText.split('\n').last(), QStringLiteral("باتشکر"));
        QCOMPARE(r.happyBirthdayText, QStringLiteral("جناب [SEX] [NAME] زادروزتان خجسته باد."));
        QCOMPARE(r.happyBirthdayCount, 1);
        QCOMPARE(r.scheduleDay, 0);
        QVERIFY(!r.useSms && !r.scheduleSms && !r.happyBirthdaySms);
        QVERIFY(r.coName.isEmpty() && r.logo.isEmpty() && r.installmentFormula.isEmpty());
    }

    void savedReloadedAndSavedAgainGiveOneIdenticalRow()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        const SettingsRecord original = filled();
        store.save(original);
        const QList<QStringList> first = storedRows(env.db());
        QCOMPARE(first.size(), 1);

        const std::optional<SettingsRecord> loaded = store.load();
        QVERIFY(loaded);
        SettingsRecord expected = original;
        expected.coName = expected.coName.trimmed();
        QCOMPARE(*loaded, expected);
        QCOMPARE(loaded->smsPassword, QStringLiteral("p@ss word'\"")); // kept as typed: the panel needs it

        store.save(*loaded);
        QCOMPARE(storedRows(env.db()), first);

        // Flags as texts, numbers as numbers, the unused percentage empty.
        QSqlQuery q = Sql::run(env.db(), "SELECT SET_USE_SMS, SET_HappyBirthday_SMS, SET_Schedule_Day, "
                                         "SET_HappyBirthday_Count, SET_Installment_Precent FROM Settings");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("TRUE"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("FALSE"));
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toInt(), 5);
        QVERIFY(q.value(4).isNull());
    }

    void aRowWrittenByHandIsReplaced()
    {
        TestEnvironment env;
        // Two rows from an older program: the save leaves exactly one.
        Sql::run(env.db(), "INSERT INTO Settings (SET_Co_Name, SET_Tel) VALUES ('old 1', '1')");
        Sql::run(env.db(), "INSERT INTO Settings (SET_Co_Name, SET_Tel) VALUES ('old 2', '2')");
        SettingsRecord r = SettingsStore::defaults();
        r.coName = "new";
        SettingsStore(env.db()).save(r);
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Settings").toInt(), 1);
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Co_Name FROM Settings").toString(), QStringLiteral("new"));
        QVERIFY(Sql::scalar(env.db(), "SELECT SET_Tel FROM Settings").toString().isEmpty());
        QVERIFY(Sql::scalar(env.db(), "SELECT SET_Logo FROM Settings").isNull()); // no logo: both columns empty
    }

    void failedSaveKeepsTheOldRow()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        store.save(filled());
        // Make the insert fail after the delete has run inside the transaction.
        Sql::run(env.db(), "CREATE TRIGGER refuse BEFORE INSERT ON Settings BEGIN SELECT RAISE(ABORT, 'no'); END");
        SettingsRecord other = filled();
        other.coName = "other";
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(other));
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Settings").toInt(), 1);
        QCOMPARE(store.load()->coName, filled().coName.trimmed());
    }

    void storedValuesAreReadLeniently_data()
    {
        QTest::addColumn<QString>("useSms");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("scheduleText");
        QTest::addColumn<bool>("defaultText");
        QTest::newRow("FALSE unchecks") << "FALSE" << false << "" << true;
        QTest::newRow("empty unchecks") << "" << false << "  \n " << true;
        QTest::newRow("any other text checks") << "1" << true << QStringLiteral(" متن من ") << false;
        QTest::newRow("TRUE checks") << "TRUE" << true << "x" << false;
    }
    void storedValuesAreReadLeniently()
    {
        QFETCH(QString, useSms);
        QFETCH(bool, checked);
        QFETCH(QString, scheduleText);
        QFETCH(bool, defaultText);
        TestEnvironment env;
        Sql::run(env.db(), "INSERT INTO Settings (SET_USE_SMS, SET_Schedule_Text, SET_Schedule_Day, SET_HappyBirthday_Count) "
                           "VALUES (?, ?, 12, NULL)", {useSms, scheduleText});
        const SettingsRecord r = SettingsStore(env.db()).loadOrDefaults();
        QCOMPARE(r.useSms, checked);
        QCOMPARE(r.scheduleText, defaultText ? SettingsStore::defaultScheduleText() : scheduleText.trimmed());
        QCOMPARE(r.scheduleDay, 7);
        QCOMPARE(r.happyBirthdayCount, 1);
    }
};

QTEST_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
