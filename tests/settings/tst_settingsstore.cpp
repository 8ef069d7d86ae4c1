/*
 * Exercises SettingsStore against a throwaway database from TestEnvironment: each case saves or
 * hand-inserts a Settings row, reads it back through the store, and also inspects the raw columns
 * with Sql queries. filled() supplies a record with every field set, and storedRows() snapshots
 * the whole table so that two saves can be compared column for column. fileShows() scans database
 * and backup files for a text in UTF-8 or UTF-16. The SMS password cases tie SettingsStore to
 * SecretBox and SecretKeyStore: the stored column must be sealed, opened again on load, left empty
 * when blank, and never written when no key can be kept.
 */
#include "FailingWrite.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/DbError.h"
#include "data/SecretBox.h"
#include "data/SecretKeyStore.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {
SettingsRecord filled()
{
    // Starts from defaults so that any field not set below keeps its default value, which is what
    // load must give back for it.
    SettingsRecord r = SettingsStore::defaults();
    // The leading and trailing spaces are deliberate: the round-trip case expects the company name
    // to come back trimmed.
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
    // The explicit length makes the array hold raw binary bytes, including the control bytes, so
    // the logo column must keep bytes rather than text.
    r.logo = QByteArray("\x89PNG\r\n\x1a\n-bytes-", 16);
    r.logoFileName = "logo.png";
    r.rules = QStringLiteral("بند ۱\nبند ۲");
    // The formulas use bracketed names and operators; the store only has to give these texts back
    // unchanged.
    r.prepaymentFormula = "[KALAFEE]*0.3";
    r.installmentFormula = "([KALAFEE]-[PISH])*1.2/[GESTQTY]";
    r.chequeFormula = "[TASHILAT]*1.5";
    r.delayFormula = "[INSMFEE]*[DLYDAY]*0.001";
    r.smsUser = "aria";
    // A space, an apostrophe and a double quote check that the password survives sealing, saving
    // and loading with no character lost or escaped.
    r.smsPassword = "p@ss word'\"";
    r.smsNo = "3000123";
    r.useSms = true;
    r.scheduleSms = true;
    // Non-default numbers next to a false flag let the round trip catch swapped or defaulted
    // columns; the later raw query expects 3 and 5 in the stored row.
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

// Every column of the stored rows, as text, row by row. The sealed SMS password differs at every
// save (fresh nonce), so it is given opened with this folder's key.
QList<QStringList> storedRows(const QSqlDatabase &db)
{
    QList<QStringList> rows;
    QSqlQuery q = Sql::run(db, "SELECT * FROM Settings");
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            if (q.record().fieldName(i) == QLatin1String("rowid"))
                continue; // a server's own row key, renumbered by every save
            // NULL is written as a marker distinct from an empty string, so a column that changes
            // between NULL and empty shows as a difference.
            QString text = q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString();
            // Only a sealed value in the password column is opened, so the snapshot compares
            // plaintext across saves; an unsealed value is compared as stored, and one the key
            // cannot open shows as <unreadable>.
            if (q.record().fieldName(i).compare(QLatin1String("SET_SMS_Password"), Qt::CaseInsensitive) == 0 && SecretBox::isSealed(text))
                text = QStringLiteral("sealed:") + SecretBox::open(text, SecretKeyStore::key(false)).value_or("<unreadable>");
            row << text;
        }
        rows << row;
    }
    return rows;
}

// Reads the password from whichever row the query returns first; the cases use it where the table
// holds one row.
QString storedPassword(const QSqlDatabase &db) { return Sql::scalar(db, "SELECT SET_SMS_Password FROM Settings").toString(); }

// The file's bytes as they would show to `strings`: UTF-8 and UTF-16 forms of the text.
bool fileShows(const QString &path, const QString &text)
{
    QFile f(path);
    // A file that cannot be opened counts as not showing the text.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // The string's own 16-bit units taken as bytes, in the host's byte order; each character gives
    // 2 bytes, so "ab" gives 4.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}
} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); } // also when run outside ctest

    void freshDatabaseGivesDefaults()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        QVERIFY(!store.load());
        // Preset to true so that the false checked below must come from loadOrDefaults itself,
        // matching the empty optional from load().
        bool found = true;
        const SettingsRecord r = store.loadOrDefaults(&found);
        QVERIFY(!found);
        // The default schedule text has seven lines; only the first and last are pinned here.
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
        // The company name is the only field expected to change on the round trip: it is stored
        // trimmed, every other field comes back as given.
        SettingsRecord expected = original;
        expected.coName = expected.coName.trimmed();
        QCOMPARE(*loaded, expected);
        QCOMPARE(loaded->smsPassword, QStringLiteral("p@ss word'\"")); // opened as typed: the panel needs it

        // A second save of the loaded record must give the same row column for column; storedRows
        // opens the sealed password, so the fresh nonce does not make the rows differ.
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

    void smsPasswordIsStoredSealedAndComesBackAsTyped()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        SettingsRecord r = filled();
        // The surrounding spaces are dropped on save, as the comparison after load shows.
        r.smsPassword = QStringLiteral("  Sms-Secret-1403 ");
        store.save(r);
        const QString stored = storedPassword(env.db());
        QVERIFY(SecretBox::isSealed(stored));
        // No part of the plaintext may appear inside the sealed column.
        QVERIFY(!stored.contains(QStringLiteral("Sms-Secret")));
        const SettingsRecord loaded = store.loadOrDefaults();
        QCOMPARE(loaded.smsPassword, QStringLiteral("Sms-Secret-1403"));
        QVERIFY(!loaded.smsPasswordUnreadable);

        // A fresh nonce each save: the same password is never stored the same way twice.
        store.save(loaded);
        QVERIFY(storedPassword(env.db()) != stored);
        QCOMPARE(store.load()->smsPassword, QStringLiteral("Sms-Secret-1403"));
    }

    void emptySmsPasswordNeedsNoKey()
    {
        TestEnvironment env;
        SettingsRecord r = filled();
        // A password of only spaces counts as empty: nothing is sealed, the column holds an empty
        // string, and no key file is created.
        r.smsPassword = QStringLiteral("   ");
        SettingsStore(env.db()).save(r);
        QCOMPARE(storedPassword(env.db()), QString());
        QVERIFY(!QFile::exists(SecretKeyStore::keyFile()));
        // An empty column is not flagged as unreadable on load.
        QVERIFY(!SettingsStore(env.db()).load()->smsPasswordUnreadable);
    }

    void passwordStoredInClearByTheEarlierVersionIsSealedOnTheNextSave()
    {
        TestEnvironment env;
        // A row inserted directly, with the password in plain text; the store must read it as it
        // is and seal it on the next save.
        Sql::run(env.db(), "INSERT INTO Settings (SET_SMS_User, SET_SMS_Password, SET_USE_SMS) VALUES ('shop', 'old-clear', 'TRUE')");
        SettingsStore store(env.db());
        SettingsRecord r = store.loadOrDefaults();
        QCOMPARE(r.smsPassword, QStringLiteral("old-clear")); // read as it is until then
        QVERIFY(!r.smsPasswordUnreadable);
        store.save(r);
        QVERIFY(SecretBox::isSealed(storedPassword(env.db())));
        QVERIFY(!storedPassword(env.db()).contains(QStringLiteral("old-clear")));
        QCOMPARE(store.load()->smsPassword, QStringLiteral("old-clear"));
        if (TestEnvironment::onServer())
            return; // the rest reads the file's bytes; a server was never given a password in clear
        // Nor does the old clear text linger in the freed space of the file.
        Sql::run(env.db(), "PRAGMA wal_checkpoint(TRUNCATE)");
        QVERIFY(!fileShows(AppFolders::DatabaseFile(), QStringLiteral("old-clear")));
    }

    void backupDoesNotShowThePasswordAndAnotherMachineAsksForItAgain()
    {
        if (TestEnvironment::onServer())
            QSKIP("this case reads the bytes of a backup of the SQLite file");
        const QString password = QStringLiteral("Hidden-Pw-98765");
        // The backup folder outlives the first environment so that a second environment can
        // restore from it.
        QTemporaryDir backupDir;
        {
            TestEnvironment env;
            SettingsRecord r = filled();
            r.smsPassword = password;
            SettingsStore(env.db()).save(r);
            QString why;
            QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
            const QString backup = DatabaseBackup::BackupFile(backupDir.path());
            QVERIFY(QFile::exists(backup));
            QVERIFY(fileShows(backup, r.smsUser)); // the check does see texts that are there
            QVERIFY(!fileShows(backup, password));
            QVERIFY(!fileShows(AppFolders::DatabaseFile(), password));
            QVERIFY(!fileShows(AppFolders::DatabaseFile() + QStringLiteral("-wal"), password));

            // Restored on the same machine, the password opens again.
            QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
            QCOMPARE(SettingsStore(env.db()).load()->smsPassword, password);
        }

        // Another machine: its own key does not open the value. No garbage, an empty field instead.
        // Nor does it know the key of the backup's digest: the restore goes on only once the user
        // has agreed to an unsigned backup.
        TestEnvironment elsewhere;
        QString why;
        // Plain Restore is refused here; RestoreFile with true goes ahead with the unsigned
        // backup.
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QVERIFY2(DatabaseBackup::RestoreFile(DatabaseBackup::BackupFile(backupDir.path()), true, &why), qPrintable(why));
        SettingsStore store(elsewhere.db());
        const SettingsRecord r = store.loadOrDefaults();
        QVERIFY(r.smsPasswordUnreadable);
        QCOMPARE(r.smsPassword, QString());
        QCOMPARE(r.smsUser, filled().smsUser); // the rest of the row is intact

        // Typed again and saved, it is sealed under this machine's key.
        SettingsRecord retyped = r;
        retyped.smsPassword = QStringLiteral("typed-again");
        store.save(retyped);
        const SettingsRecord after = store.loadOrDefaults();
        QCOMPARE(after.smsPassword, QStringLiteral("typed-again"));
        QVERIFY(!after.smsPasswordUnreadable);
    }

    void withoutAKeyNothingIsStoredInClear()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        SettingsRecord before = filled();
        // The first save has no password, so it needs no key and succeeds before the key folder is
        // blocked.
        before.smsPassword.clear();
        store.save(before);
        // A plain file where the key folder should be: no key can be kept.
        QFile blocker(env.folder() + QStringLiteral("Keys"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsRecord r = filled();
        r.coName = QStringLiteral("other");
        // With a password to seal and no key available, save must throw DbError carrying the
        // store's own message rather than write the row.
        try {
            store.save(r);
            QFAIL("saved without a key");
        } catch (const DbError &e) {
            QCOMPARE(e.userMessage(), SettingsStore::unsealedPasswordMessage());
        }
        // The column still holds the empty value of the first save.
        QCOMPARE(storedPassword(env.db()), QString());
        QCOMPARE(store.load()->coName, filled().coName.trimmed()); // the old row stays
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
        // Fields left at their defaults overwrite the hand-written values rather than being merged
        // with them.
        QVERIFY(Sql::scalar(env.db(), "SELECT SET_Tel FROM Settings").toString().isEmpty());
        QVERIFY(Sql::scalar(env.db(), "SELECT SET_Logo FROM Settings").isNull()); // no logo: both columns empty
    }

    void failedSaveKeepsTheOldRow()
    {
        TestEnvironment env;
        SettingsStore store(env.db());
        store.save(filled());
        // Make the insert fail after the delete has run inside the transaction.
        FailingWrite refuse(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Settings"));
        SettingsRecord other = filled();
        other.coName = "other";
        // The DbError must reach the caller; the count of 1 and the old name below show the delete
        // was undone together with the failed insert.
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(other));
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Settings").toInt(), 1);
        QCOMPARE(store.load()->coName, filled().coName.trimmed());
    }

    void storedValuesAreReadLeniently_data()
    {
        // Each row pairs a stored SET_USE_SMS text with the flag it must load as, and a stored
        // schedule text with whether the default text must replace it.
        QTest::addColumn<QString>("useSms");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("scheduleText");
        QTest::addColumn<bool>("defaultText");
        QTest::newRow("FALSE unchecks") << "FALSE" << false << "" << true;
        // A schedule text of only whitespace counts as empty and gets the default text.
        QTest::newRow("empty unchecks") << "" << false << "  \n " << true;
        // Any text other than FALSE or empty, even "1", reads as checked; a nonblank schedule text
        // is kept but trimmed.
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
        // Every row stores day 12 and a NULL count, yet 7 and 1 come back; 1 is also the default
        // count seen in the fresh-database case.
        QCOMPARE(r.scheduleDay, 7);
        QCOMPARE(r.happyBirthdayCount, 1);
    }
};

QTEST_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
