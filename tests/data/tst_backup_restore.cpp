// Restoring a backup: the data comes back whole and writable, nothing of the old file or the swap
// stays, refused or cancelled restores change nothing, and a copy is kept before each restore.

#include "BackupFixture.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "Version1File.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/HandOver.h"
#include "data/RestoreSafetyCopy.h"
#include "data/Sql.h"
#include "data/TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace BackupFixture;

class BackupRestoreTest : public QObject
{
    Q_OBJECT
private slots:
    void backupThenRestoreGivesBackTheData()
    {
        // Every case builds its own TestEnvironment and temporary backup folder, so no case sees
        // another's rows or files.
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        addInvoice(env.db(), 2, "1403/02/11");
        QString why;
        // On failure Backup puts its reason in why, and QVERIFY2 prints that reason.
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
        QVERIFY(QFileInfo::exists(backupDir.path() + "/VantorInstallment.bak"));
        QVERIFY(strayFiles(backupDir.path()).isEmpty());
        // The file that BackupFile names inside the folder must pass the same check that tells the
        // program's own database from any other SQLite file.
        QVERIFY(TDM::IsProgramDatabase(DatabaseBackup::BackupFile(backupDir.path())));

        // Later changes are undone by the restore.
        addInvoice(env.db(), 3, "1403/03/12");
        // Invoice 3 is added and invoice 1 deleted after the backup, so a correct restore has to
        // bring 1 back and drop 3.
        Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = 1");
        // The spy is made before Restore so that it counts the one databaseReplaced signal sent
        // while the restore runs.
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(replaced.count(), 1);
        QVERIFY(TDM::instance().isOpen());
        // Only the rows saved in the backup are left, so the highest invoice number is 2 and the
        // next number checked below must be 2 + 1 = 3.
        QCOMPARE(invoices(env.db()), (QStringList{"1|1403/01/10", "2|1403/02/11"}));
        // The next invoice number follows the restored file's highest.
        QCOMPARE(Sql::nextNumber(env.db(), "InvoiceList", "INVL_No"), 3);
        // Nothing of the swap is left beside the database, and the file is usable for writing.
        const QStringList left = QDir(AppFolders::DataBaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // Each file left in the database folder must start with the database file's own name,
        // which lets its -wal and -shm files pass, and must not hold ".part-", the mark of a
        // partial copy left by the swap.
        for (const QString &name : left)
            QVERIFY2(name.startsWith("VantorInstallment.accdb") && !name.contains(".part-"), qPrintable(name));
        // A new row after the restore shows the swapped-in file is writable: two restored rows
        // plus this one give 3.
        addInvoice(env.db(), 9, "1403/04/01");
        QCOMPARE(invoices(env.db()).size(), 3);
    }

    void restoreLeavesNoLogOfTheOldFile()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString dbFile = AppFolders::DatabaseFile();
        {
            // Another reader keeps its snapshot open, so what is written next stays in the
            // old file's write-ahead log and is not moved into the file by a checkpoint.
            QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
            reader.setDatabaseName(dbFile);
            QVERIFY(reader.open());
            QSqlQuery snapshot(reader);
            // SQLite starts a deferred transaction lazily, so the SELECT has to be stepped by
            // next() before the reader really holds its snapshot and blocks the checkpoint.
            QVERIFY(snapshot.exec("BEGIN"));
            QVERIFY(snapshot.exec("SELECT COUNT(*) FROM InvoiceList"));
            QVERIFY(snapshot.next());
            addInvoice(env.db(), 2, "1403/02/11");
            addInvoice(env.db(), 3, "1403/03/12");
            // This precondition proves the two new invoices sit only in the -wal file; with an
            // empty log the test would not cover a stale log at all.
            QVERIFY(QFileInfo(dbFile + "-wal").size() > 0);

            QString why;
            // The restore runs while the reader still holds the old file open with its log.
            QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
            // The restored file alone, not replayed with the old file's log.
            QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
            // integrity_check returns the single row "ok" only when the file has no damage, which
            // it would have if old log pages were replayed onto the restored pages.
            QCOMPARE(Sql::scalar(env.db(), "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            // The query and the connection are finished inside this scope so that no handle is
            // still in use when removeDatabase runs after it.
            snapshot.finish();
            reader.close();
        }
        QSqlDatabase::removeDatabase("reader");
        // Reopened from disk, the restored data is still the same.
        TDM::instance().close();
        // Closing and reopening makes the next reads come from the file on disk rather than from
        // the open connection.
        QVERIFY(TDM::instance().open());
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
        // Number 2 was written only to the old file's log, so after the restore it is free again;
        // adding it gives 1 + 1 = 2 rows.
        addInvoice(env.db(), 2, "1403/04/01");
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    void restoreFromAWriteProtectedBackupGivesAWritableDatabase()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        // A backup kept on read-only media, or marked read-only by the user.
        QVERIFY(QFile::setPermissions(bak, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // With only read and execute for the owner, nothing can be created in the backup folder
        // during the restore.
        QVERIFY(QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString why;
        const bool restored = DatabaseBackup::Restore(backupDir.path(), &why);
        // Write permission comes back before any QVERIFY can return from the slot; otherwise
        // QTemporaryDir could not remove the folder.
        QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(restored, qPrintable(why));
        // The database put in place must be writable by its owner even though the backup it came
        // from was read-only.
        QVERIFY(QFileInfo(AppFolders::DatabaseFile()).permissions().testFlag(QFileDevice::WriteOwner));
        QVERIFY(strayFiles(backupDir.path()).isEmpty());
        addInvoice(env.db(), 2, "1403/02/11");
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    void aBackupTheProgramCannotOpenLeavesTheOldDatabaseInPlace()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        {
            // Written by a later version of the program: ours, whole, but of a newer layout.
            QSqlDatabase newer = QSqlDatabase::addDatabase("QSQLITE", "newer");
            newer.setDatabaseName(DatabaseBackup::BackupFile(backupDir.path()));
            QVERIFY(newer.open());
            QSqlQuery q(newer);
            // A user_version one above SchemaVersion makes a whole, valid file look like it has a
            // later layout.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppConstants::SchemaVersion + 1)));
            newer.close();
        }
        QSqlDatabase::removeDatabase("newer");
        // Invoice 2 exists only in the live database, so it must survive the refused restore.
        addInvoice(env.db(), 2, "1403/02/11");
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QString why;
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QVERIFY(!why.isEmpty());
        // No databaseReplaced signal means the swap never happened.
        QCOMPARE(replaced.count(), 0);
        // The data as it was, and the program keeps working on it.
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(invoices(env.db()), (QStringList{"1|1403/01/10", "2|1403/02/11"}));
        addInvoice(env.db(), 3, "1403/03/12");
        // The live file still carries the program's own schema version, so the newer number did
        // not leak into it.
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        const QStringList left = QDir(AppFolders::DataBaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // Only the database and its -wal and -shm files may remain; anything else would be left
        // over from the refused restore.
        for (const QString &name : left)
            QVERIFY2(QStringList({"VantorInstallment.accdb", "VantorInstallment.accdb-wal", "VantorInstallment.accdb-shm"})
                         .contains(name),
                     qPrintable(name));
    }

    void refusedRestoresChangeNothing_data()
    {
        // kind chooses how the test function spoils the backup, and message is a fragment that the
        // refusal reason must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // These three fragments are shared by several rows below.
        const QString damaged = QStringLiteral("آسیب دیده");
        const QString schema = QStringLiteral("ساختار این فایل");
        const QString notOurs = QStringLiteral("متعلق به این برنامه نیست");
        // No branch prepares a file for "none", so the folder holds no backup at all.
        QTest::newRow("no backup file") << "none" << QStringLiteral("پیدا نشد");
        QTest::newRow("empty file") << "empty" << QStringLiteral("این برنامه نیست");
        QTest::newRow("text file under the backup name") << "text" << QStringLiteral("این برنامه نیست");
        QTest::newRow("a flipped byte") << "flipped" << damaged;
        QTest::newRow("a flipped byte in the last page") << "flippedTail" << damaged;
        QTest::newRow("a cut tail") << "cut" << damaged;
        QTest::newRow("a cut tail with a digest to match") << "cutResigned" << damaged;
        QTest::newRow("a trigger that rewrites passwords") << "trigger" << schema;
        QTest::newRow("a view") << "view" << schema;
        QTest::newRow("an extra index") << "index" << schema;
        QTest::newRow("an extra table") << "table" << schema;
        QTest::newRow("another column set") << "columns" << schema;
        QTest::newRow("a renamed column") << "renamed" << schema;
        QTest::newRow("database of another program") << "foreign" << schema;
        QTest::newRow("our tables, another application id") << "foreignMark" << notOurs;
        QTest::newRow("a newer schema version") << "newer" << QStringLiteral("نسخه جدیدتری");
        QTest::newRow("schema version -1") << "minusOne" << QStringLiteral("شناخته شده نیست");
        QTest::newRow("version 2 without its indexes") << "v2NoIndexes" << schema;
    }

    void refusedRestoresChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TestEnvironment env;
        QTemporaryDir backupDir;
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        addInvoice(env.db(), 1, "1403/01/10");
        // A user row with a password gives the trigger, view and index rows something in Users to
        // aim at.
        Sql::run(env.db(), "INSERT INTO Users (USER_No, USER_ID, USER_Password, USER_Roll) VALUES (1, 'admin', 'h', '0')");
        // A hostile file comes with a digest that matches it: the digest is no proof of origin.
        auto alter = [&](const QString &statement) {
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
            // The statement runs on the backup file itself, and the digest is then rewritten to
            // match, so only the content checks are left to catch the change.
            QVERIFY(Version1File::withConnection(bak, [&](QSqlDatabase &db) { return Version1File::exec(db, statement); }));
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        };
        // changeBytes edits raw bytes of a fresh backup without rewriting its digest, so the
        // digest no longer matches.
        auto changeBytes = [&](const std::function<void(QFile &)> &change) {
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
            QFile f(bak);
            QVERIFY(f.open(QIODevice::ReadWrite));
            change(f);
        };
        // flipAt toggles bit 0x10 of one byte, so 0x41 becomes 0x51; the second seek is needed
        // because getChar has already moved the position past that byte.
        auto flipAt = [](QFile &f, qint64 at) {
            f.seek(at);
            char c = 0;
            f.getChar(&c);
            f.seek(at);
            f.putChar(char(c ^ 0x10));
        };
        // A zero-length file and a short text note are both given a matching digest, so the
        // refusal must come from checking the content.
        if (kind == "empty" || kind == "text") {
            QFile f(bak);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "text")
                f.write("this is a note, not a database\n");
            f.close();
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        } else if (kind == "flipped") {
            // The offset is the middle of the file plus 7; for an 8192-byte file that is byte
            // 4103.
            changeBytes([&](QFile &f) { flipAt(f, f.size() / 2 + 7); });
        } else if (kind == "flippedTail") {
            // Three bytes from the end falls inside the file's last page.
            changeBytes([&](QFile &f) { flipAt(f, f.size() - 3); });
        } else if (kind == "cut" || kind == "cutResigned") {
            // Five bytes are cut off the end; "cutResigned" then rewrites the digest, so the
            // shortened file must be caught by its content alone.
            changeBytes([&](QFile &f) { QVERIFY(f.resize(f.size() - 5)); });
            if (kind == "cutResigned")
                QVERIFY(DatabaseBackup::WriteDigest(bak));
        } else if (kind == "trigger") {
            alter("CREATE TRIGGER steal AFTER INSERT ON InvoiceList BEGIN UPDATE Users SET USER_Password = 'x'; END");
        } else if (kind == "view") {
            alter("CREATE VIEW Everyone AS SELECT * FROM Users");
        } else if (kind == "index") {
            alter("CREATE INDEX IX_Extra ON Users (USER_Password)");
        } else if (kind == "table") {
            alter("CREATE TABLE Extra (x)");
        } else if (kind == "columns") {
            alter("ALTER TABLE Users ADD COLUMN USER_Note TEXT(20)");
        } else if (kind == "renamed") {
            alter("ALTER TABLE Settings RENAME COLUMN SET_Web TO SET_Website");
        } else if (kind == "foreign") {
            QVERIFY(Version1File::withConnection(bak, [](QSqlDatabase &db) {
                return Version1File::exec(db, "CREATE TABLE Notes (id INTEGER, body TEXT)");
            }));
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        } else if (kind == "foreignMark") {
            alter("PRAGMA application_id = 1234");
        } else if (kind == "newer") {
            alter(QStringLiteral("PRAGMA user_version = %1").arg(AppConstants::SchemaVersion + 1));
        } else if (kind == "minusOne") {
            alter("PRAGMA user_version = -1");
        } else if (kind == "v2NoIndexes") {
            // Dropping one index the schema expects still has to be refused as a schema mismatch.
            alter("DROP INDEX IX_Users_ID");
        }
        const QString dbFile = AppFolders::DatabaseFile();
        // wal_checkpoint(TRUNCATE) moves every logged page into the main file and empties the log,
        // so the file's hash covers all the data and can be compared afterwards.
        Sql::scalar(env.db(), "PRAGMA wal_checkpoint(TRUNCATE)");
        const QByteArray before = fileHash(dbFile);
        // The row dump of every table is a second check that does not depend on the file's bytes.
        const QStringList rows = TableRows::tables(env.db(), DatabaseSchema::tableNames());
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QString why;
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QVERIFY2(why.contains(message), qPrintable(why));
        QCOMPARE(replaced.count(), 0);
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(fileHash(dbFile), before);
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames()), rows);
        QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*"}, QDir::Files), QStringList());
        // A refused restore must also leave no pending file in the database folder.
        QVERIFY(!QFileInfo::exists(AppFolders::DataBaseFolder() + "VantorInstallment.pending"));
    }

    // A backup copied while its program had it open brings its log files along; reading it must not
    // add or change anything in the user's folder.
    void restoreTouchesNothingInTheBackupFolder()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        // Empty -wal and -shm files are created beside the backup, as if it had been copied while
        // open.
        for (const char *side : {"-wal", "-shm"}) {
            QFile f(bak + side);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Hidden is included so that dot-files created by the restore would also show up.
        const QStringList before = QDir(backupDir.path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray bytes = fileHash(bak);
        QString why;
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(QDir(backupDir.path()).entryList(QDir::Files | QDir::Hidden), before);
        // The -wal file must stay at 0 bytes, so reading the backup wrote nothing into its log.
        QCOMPARE(QFileInfo(bak + "-wal").size(), 0);
        QCOMPARE(fileHash(bak), bytes);
    }

    void cancelledRestoreLeavesNothingBehind()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        for (int no = 1; no <= 3000; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        addInvoice(env.db(), 5000, "1403/01/10");

        QString staging, why;
        int calls = 0;
        // The last argument is asked whether to cancel, and it answers yes on its first call
        // because ++calls gives 1 > 0, so PrepareRestore has to stop at its first check.
        QCOMPARE(DatabaseBackup::PrepareRestore(DatabaseBackup::BackupFile(backupDir.path()), false, &staging, &why, {},
                                                [&] { return ++calls > 0; }),
                 DatabaseBackup::Check::Cancelled);
        QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*"}, QDir::Files), QStringList());
        // 3001 is the 3000 backed-up rows plus invoice 5000 added later, so the live database was
        // not touched.
        QCOMPARE(invoices(env.db()).size(), 3001);
    }

    // A file that is not this program's database is never put in place as its backup.
    void aForeignDatabaseIsNotTakenAsABackup()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        const QByteArray good = fileHash(bak);

        // The foreign database is placed in the backup folder itself, right beside the good
        // backup.
        const QString foreign = backupDir.filePath("other.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE Notes (Text TEXT)"));
            QVERIFY(q.exec("INSERT INTO Notes VALUES ('x')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        QString why;
        // WriteBackup is asked to put a non-program database over the existing backup and has to
        // refuse, giving a reason.
        QVERIFY(!DatabaseBackup::WriteBackup(foreign, bak, &why));
        QVERIFY(!why.isEmpty());
        // The foreign file is removed first, so strayFiles reports only what WriteBackup might
        // have left behind.
        QFile::remove(foreign);
        QCOMPARE(strayFiles(backupDir.path()), QStringList());
        // The existing backup keeps its exact bytes and still verifies.
        QCOMPARE(fileHash(bak), good);
        QVERIFY(DatabaseBackup::VerifyBackup(bak, &why));
    }

    // The copies kept before restores: newest first by their moment (a second one in the same minute
    // after the first), the oldest beyond the kept few removed, each one a backup that restores.
    void copiesKeptBeforeRestores()
    {
        TestEnvironment env;
        addInvoice(env.db(), 1, "1403/01/10");
        const QDateTime morning(QDate(2025, 3, 20), QTime(9, 30));
        QStringList made;
        // The four moments are the same minute twice, one hour later, and one day earlier.
        for (const QDateTime &at : {morning, morning, morning.addSecs(3600), morning.addDays(-1)}) {
            QString why;
            made << RestoreSafetyCopy::make(AppFolders::DatabaseFile(), at, &why);
            QVERIFY2(!made.last().isEmpty(), qPrintable(why));
        }
        // The folder name is the moment's year, month, day, hour and minute, and a second copy in
        // the same minute gets "-2" appended.
        QCOMPARE(QFileInfo(made[0]).fileName(), QStringLiteral("1403-12-30-0930"));
        QCOMPARE(QFileInfo(made[1]).fileName(), QStringLiteral("1403-12-30-0930-2"));
        // folders() lists the copies newest first: the hour-later copy, then the "-2" copy, then
        // the first copy of that minute.
        QCOMPARE(RestoreSafetyCopy::folders(), (QStringList{made[2], made[1], made[0]}));
        QVERIFY(!QFileInfo::exists(made[3])); // older than the kept three: gone at once
        QString why;
        // made[2] is a folder, and BackupFile names the backup inside it; that backup must pass
        // the same check a restore uses.
        QVERIFY2(DatabaseBackup::VerifyBackup(DatabaseBackup::BackupFile(made[2]), &why), qPrintable(why));
    }
};

// QTEST_MAIN creates the application object and runs each private slot, feeding every _data slot's
// rows to the slot of the same name.
QTEST_MAIN(BackupRestoreTest)
#include "tst_backup_restore.moc"
