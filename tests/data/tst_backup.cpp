/*
 * Qt Test cases that run the program's database backup and restore path end to end and check what
 * is left on disk afterwards. Each test builds its own TestEnvironment, which supplies the open
 * database that TDM manages, and fills it with rows through the helpers below. The test then
 * drives DatabaseBackup in one of two ways: Backup writes a backup file and its digest into a
 * temporary folder, or PrepareRestore checks a backup and yields a staging copy that FinishRestore
 * or Restore swaps in, announced by HandOver's databaseReplaced signal. Many tests spoil the
 * backup's bytes, schema, digest or folder permissions, then assert that the live file hash, rows,
 * open state and data folder stay exactly as they were. RestoreSafetyCopy, progress reporting and
 * cancellation callbacks are checked the same way.
 */
#include "TableRows.h"
#include "TestEnvironment.h"
#include "Version1File.h"
#include "data/DatabaseSchema.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/HandOver.h"
#include "data/RestoreSafetyCopy.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/TDM.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Inserts a minimal InvoiceList row with the given number and date and the installment flag set to
// 'FALSE'; the columns it does not name get their table defaults.
void addInvoice(const QSqlDatabase &db, int no, const QString &date)
{
    Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Installmented) VALUES (?, ?, 'FALSE')", {no, date});
}

// Returns each invoice as "number|date", ordered by number, so comparisons with expected lists do
// not depend on insertion order; an empty table gives an empty list.
QStringList invoices(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT INVL_No, INVL_Date FROM InvoiceList ORDER BY INVL_No");
    while (q.next())
        out << Sql::text(q.value(0)) + "|" + Sql::text(q.value(1));
    return out;
}

// SHA-256 of the whole file; returns an empty array when the file cannot be opened, so two missing
// files would compare equal and a hash comparison only means something when the file exists.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Everything in a folder except the backup file itself.
QStringList strayFiles(const QString &folder)
{
    // Hidden is included so that hidden leftovers are counted as strays too.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(DatabaseBackup::BackupFileName());
    // DigestFile derives the digest path from the backup name; only its file name is removed,
    // because entryList yields bare names.
    names.removeAll(QFileInfo(DatabaseBackup::DigestFile(DatabaseBackup::BackupFileName())).fileName());
    return names;
}
} // namespace

// Every slot sets up its own TestEnvironment and QTemporaryDir, so the backup folder and the
// database it works on belong to that one test.
class BackupTest : public QObject
{
    Q_OBJECT
private slots:
    // Two rows are backed up, then the live data is changed both ways (one row added, one
    // deleted), and restore must give back exactly the two backed-up rows.
    void backupThenRestoreGivesBackTheData()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        addInvoice(env.db(), 2, "1403/02/11");
        QString why;
        // QVERIFY2 prints the reason that Backup writes into why if it fails.
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
        // The backup lands under a fixed file name inside the chosen folder.
        QVERIFY(QFileInfo::exists(backupDir.path() + "/VantorInstallment.bak"));
        // Only the backup and its digest may remain; any temporary file left over from writing
        // would show up here.
        QVERIFY(strayFiles(backupDir.path()).isEmpty());
        // The written backup must itself pass the program's own test for being its database.
        QVERIFY(TDM::IsProgramDatabase(DatabaseBackup::BackupFile(backupDir.path())));

        // Later changes are undone by the restore.
        addInvoice(env.db(), 3, "1403/03/12");
        Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = 1");
        // The spy is set up before Restore so that it counts the databaseReplaced emission raised
        // during the swap.
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(replaced.count(), 1);
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(invoices(env.db()), (QStringList{"1|1403/01/10", "2|1403/02/11"}));
        // The next invoice number follows the restored file's highest.
        QCOMPARE(Sql::nextNumber(env.db(), "InvoiceList", "INVL_No"), 3);
        // Nothing of the swap is left beside the database, and the file is usable for writing.
        const QStringList left = QDir(AppFolders::DataBaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // Only the database file and its side files, whose names start with the database name, may
        // remain; a name containing ".part-" would be a staging leftover.
        for (const QString &name : left)
            QVERIFY2(name.startsWith("VantorInstallment.accdb") && !name.contains(".part-"), qPrintable(name));
        // Writing after the restore shows that the swapped-in file is open for writing; 2 restored
        // rows plus this one make 3.
        addInvoice(env.db(), 9, "1403/04/01");
        QCOMPARE(invoices(env.db()).size(), 3);
    }

    // Sets up a write-ahead log that still holds the old file's newer rows, and checks that a
    // restore never replays it over the restored file.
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
            // BEGIN followed by a read opens an SQLite read transaction, and in WAL mode that pins
            // a snapshot, so checkpoints cannot move later commits into the main file.
            QVERIFY(snapshot.exec("BEGIN"));
            QVERIFY(snapshot.exec("SELECT COUNT(*) FROM InvoiceList"));
            QVERIFY(snapshot.next());
            addInvoice(env.db(), 2, "1403/02/11");
            addInvoice(env.db(), 3, "1403/03/12");
            // A non-empty -wal confirms the setup: rows 2 and 3 exist only in the log.
            QVERIFY(QFileInfo(dbFile + "-wal").size() > 0);

            QString why;
            // If the old -wal were applied to the new file, rows 2 and 3 would come back or the
            // file would fail the integrity check; both are checked next.
            QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
            // The restored file alone, not replayed with the old file's log.
            QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
            QCOMPARE(Sql::scalar(env.db(), "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            // finish and close release the snapshot before removeDatabase, which expects no open
            // queries on the connection.
            snapshot.finish();
            reader.close();
        }
        QSqlDatabase::removeDatabase("reader");
        // Reopened from disk, the restored data is still the same.
        TDM::instance().close();
        QVERIFY(TDM::instance().open());
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
        // Number 2 is free again, since the restored file holds only row 1.
        addInvoice(env.db(), 2, "1403/04/01");
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    // A backup whose file is read-only and whose folder forbids writing must still restore into a
    // database the program can write to.
    void restoreFromAWriteProtectedBackupGivesAWritableDatabase()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        // A backup kept on read-only media, or marked read-only by the user.
        QVERIFY(QFile::setPermissions(bak, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // The folder is left with owner read and execute only, so the restore cannot create or
        // rename anything beside the backup.
        QVERIFY(QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString why;
        const bool restored = DatabaseBackup::Restore(backupDir.path(), &why);
        // Write permission is restored before any check can fail, so that QTemporaryDir can still
        // delete the folder when the test ends.
        QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(restored, qPrintable(why));
        // The restored database file must carry owner write permission even though its source did
        // not.
        QVERIFY(QFileInfo(AppFolders::DatabaseFile()).permissions().testFlag(QFileDevice::WriteOwner));
        QVERIFY(strayFiles(backupDir.path()).isEmpty());
        addInvoice(env.db(), 2, "1403/02/11");
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    // A whole backup of this program, but marked with a newer schema version, must be refused
    // while the live database stays open and unchanged.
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
            // A user_version one above the program's SchemaVersion marks the file as newer than
            // this program understands.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppConstants::SchemaVersion + 1)));
            newer.close();
        }
        QSqlDatabase::removeDatabase("newer");
        // This row exists only in the live file, so finding it after the failed restore shows
        // nothing was replaced.
        addInvoice(env.db(), 2, "1403/02/11");
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QString why;
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(replaced.count(), 0);
        // The data as it was, and the program keeps working on it.
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(invoices(env.db()), (QStringList{"1|1403/01/10", "2|1403/02/11"}));
        addInvoice(env.db(), 3, "1403/03/12");
        // The live file keeps the program's own schema version, not the backup's higher one.
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        // Only the database, its WAL and its shared-memory file may be in the data folder; any
        // other file would be a leftover of the refused restore.
        const QStringList left = QDir(AppFolders::DataBaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(QStringList({"VantorInstallment.accdb", "VantorInstallment.accdb-wal", "VantorInstallment.accdb-shm"})
                         .contains(name),
                     qPrintable(name));
    }

    // A statement that is part way through its rows must not stop a backup, and must be able to
    // read on afterwards.
    void backupWhileAListIsHalfReadStillWorks()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        // 300 rows, so the statement still has rows left after reading the first.
        for (int no = 1; no <= 300; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        // An open screen's list has read its first rows and keeps its statement open for the rest.
        QSqlQuery list(env.db());
        QVERIFY(list.exec("SELECT INVL_No FROM InvoiceList ORDER BY INVL_No"));
        // After one next() the statement is mid-step and keeps a read open on the connection.
        QVERIFY(list.next());
        QString why;
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
        // The open statement survives the backup and moves on to row 2.
        QVERIFY(list.next()); // the list reads on
        QCOMPARE(list.value(0).toInt(), 2);
        // finish releases the statement so that the DELETE and the restore's swap are not held up
        // by it.
        list.finish();
        Sql::run(env.db(), "DELETE FROM InvoiceList");
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        // All 300 rows come back, so the backup was complete despite the open read.
        QCOMPARE(invoices(env.db()).size(), 300);
    }

    // A second backup into the same folder replaces the first instead of keeping numbered copies.
    void backingUpTwiceKeepsOneNewerFile()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        addInvoice(env.db(), 2, "1403/01/11");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        // Exactly the backup and its .sha256 digest remain, in name order; no renamed older copy
        // is kept.
        QCOMPARE(QDir(backupDir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 (QStringList{DatabaseBackup::BackupFileName(), DatabaseBackup::BackupFileName() + ".sha256"}));
        Sql::run(env.db(), "DELETE FROM InvoiceList");
        QVERIFY(DatabaseBackup::Restore(backupDir.path()));
        // Two rows show that the newer backup is the one that remained.
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    // kind selects how the backup is spoiled, and message is a fragment the refusal reason must
    // contain.
    void refusedRestoresChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Expected fragments shared by several rows below.
        const QString damaged = QStringLiteral("آسیب دیده");
        const QString schema = QStringLiteral("ساختار این فایل");
        const QString notOurs = QStringLiteral("متعلق به این برنامه نیست");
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
    // Whatever is wrong with the backup, a refused restore must leave the live file byte for byte
    // as it was, emit no databaseReplaced, and leave no staging or pending file.
    void refusedRestoresChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TestEnvironment env;
        QTemporaryDir backupDir;
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        addInvoice(env.db(), 1, "1403/01/10");
        // Users gets a row so that the backup holds data in the table that several of the
        // tampering statements refer to.
        Sql::run(env.db(), "INSERT INTO Users (USER_No, USER_ID, USER_Password, USER_Roll) VALUES (1, 'admin', 'h', '0')");
        // A hostile file comes with a digest that matches it: the digest is no proof of origin.
        auto alter = [&](const QString &statement) {
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
            QVERIFY(Version1File::withConnection(bak, [&](QSqlDatabase &db) { return Version1File::exec(db, statement); }));
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        };
        // changeBytes makes a fresh backup and opens it for in-place byte edits without writing a
        // new digest; f closes when the lambda returns, before cutResigned writes a digest over
        // the changed bytes.
        auto changeBytes = [&](const std::function<void(QFile &)> &change) {
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
            QFile f(bak);
            QVERIFY(f.open(QIODevice::ReadWrite));
            change(f);
        };
        // Reads the byte at the offset and writes it back XORed with 0x10, which changes exactly
        // one bit; the second seek is needed because getChar moved the position forward.
        auto flipAt = [](QFile &f, qint64 at) {
            f.seek(at);
            char c = 0;
            f.getChar(&c);
            f.seek(at);
            f.putChar(char(c ^ 0x10));
        };
        // Empty and text files both get a matching digest, so the refusal must come from the file
        // not being this program's database.
        if (kind == "empty" || kind == "text") {
            QFile f(bak);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "text")
                f.write("this is a note, not a database\n");
            f.close();
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        } else if (kind == "flipped") {
            // Middle of the file plus 7; for a 40960-byte file that is offset 20487.
            changeBytes([&](QFile &f) { flipAt(f, f.size() / 2 + 7); });
        } else if (kind == "flippedTail") {
            // Three bytes before the end falls in the last page, so damage there must be detected
            // as well.
            changeBytes([&](QFile &f) { flipAt(f, f.size() - 3); });
        } else if (kind == "cut" || kind == "cutResigned") {
            // Five bytes off the end leaves the file shorter than it was written.
            changeBytes([&](QFile &f) { QVERIFY(f.resize(f.size() - 5)); });
            // The digest rewritten over the cut file matches it, so the damage must be found by a
            // check other than the digest.
            if (kind == "cutResigned")
                QVERIFY(DatabaseBackup::WriteDigest(bak));
        } else if (kind == "trigger") {
            // Adds a trigger that would overwrite every password on each new invoice; the schema
            // check must reject any trigger the expected schema lacks.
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
            // A renamed column keeps the column count the same, so the check must compare names as
            // well as counts.
            alter("ALTER TABLE Settings RENAME COLUMN SET_Web TO SET_Website");
        } else if (kind == "foreign") {
            // Unlike alter, this makes no backup first; the file at the backup path holds only
            // what this statement creates, then gets a matching digest.
            QVERIFY(Version1File::withConnection(bak, [](QSqlDatabase &db) {
                return Version1File::exec(db, "CREATE TABLE Notes (id INTEGER, body TEXT)");
            }));
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        } else if (kind == "foreignMark") {
            // The tables stay as they are and only application_id changes, so the refusal must be
            // about the file's mark, not its schema.
            alter("PRAGMA application_id = 1234");
        } else if (kind == "newer") {
            alter(QStringLiteral("PRAGMA user_version = %1").arg(AppConstants::SchemaVersion + 1));
        } else if (kind == "minusOne") {
            // A negative user_version is not a version the program knows.
            alter("PRAGMA user_version = -1");
        } else if (kind == "v2NoIndexes") {
            // Drops one index from an otherwise complete backup; the expected message is the
            // schema one.
            alter("DROP INDEX IX_Users_ID");
        }
        const QString dbFile = AppFolders::DatabaseFile();
        // A TRUNCATE checkpoint moves the log into the main file and empties it, so the hash taken
        // next covers all live data and any write during the restore attempt would change it.
        Sql::scalar(env.db(), "PRAGMA wal_checkpoint(TRUNCATE)");
        const QByteArray before = fileHash(dbFile);
        const QStringList rows = TableRows::tables(env.db(), DatabaseSchema::tableNames());
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QString why;
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QVERIFY2(why.contains(message), qPrintable(why));
        QCOMPARE(replaced.count(), 0);
        QVERIFY(TDM::instance().isOpen());
        // The live file is byte-identical after the refusal.
        QCOMPARE(fileHash(dbFile), before);
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames()), rows);
        // No staging part file, named with ".part-", is left in the data folder.
        QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*"}, QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(AppFolders::DataBaseFolder() + "VantorInstallment.pending"));
    }

    // A backup of the schema before the name indexes, with its digest, comes back upgraded.
    void versionTwoBackupIsRestoredAndUpgraded()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 5, "1403/02/02");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        // Turns the backup into a version-2 file: current indexes dropped, version-2 indexes
        // created, search tables and tables first added after version 2 dropped, user_version set
        // to 2, and the result checked against the version-2 schema.
        QVERIFY(Version1File::withConnection(bak, [](QSqlDatabase &db) {
            for (const DatabaseSchema::Index &i : DatabaseSchema::indexes())
                if (!Version1File::exec(db, QStringLiteral("DROP INDEX ") + i.name))
                    return false;
            for (const DatabaseSchema::Index &i : DatabaseSchema::indexes(2))
                if (!Version1File::exec(db, DatabaseSchema::createIndexStatement(i)))
                    return false;
            for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
                if (!Version1File::exec(db, QStringLiteral("DROP TABLE ") + t.name))
                    return false;
            for (const DatabaseSchema::Table &t : DatabaseSchema::tables())
                if (t.firstVersion > 2 && !Version1File::exec(db, QStringLiteral("DROP TABLE ") + t.name))
                    return false;
            return Version1File::exec(db, "PRAGMA user_version = 2") && DatabaseSchema::matches(db, 2);
        }));
        // A digest over the downgraded bytes lets the restore treat it as a signed backup rather
        // than an unsigned one.
        QVERIFY(DatabaseBackup::WriteDigest(bak));
        // Row 6 exists only in the live file; its absence after the restore shows the backup's
        // data took its place.
        addInvoice(env.db(), 6, "1403/03/03");

        QString why;
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(invoices(env.db()), QStringList{"5|1403/02/02"});
        // The restore brings the file up to the program's SchemaVersion and its full schema.
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), AppConstants::SchemaVersion));
    }

    // The digest is keyed: whoever changes a backup cannot write a digest that passes for this
    // computer's. A digest written without the key asks the user like a backup without one; a
    // keyed digest changed afterwards is refused; another computer's backup asks first.
    void keyedDigests_data()
    {
        // check holds the PrepareRestore result expected when the caller gives no consent to
        // unsigned backups.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("check"); // without consent
        // Check values are stored as int, the column's type, and compared as int below.
        QTest::newRow("rows changed, plain SHA-256 digest written by hand") << "plainDigest" << int(DatabaseBackup::Check::Unsigned);
        QTest::newRow("rows changed, the keyed digest's content line edited") << "editedLine" << int(DatabaseBackup::Check::Refused);
        QTest::newRow("made on another computer") << "otherComputer" << int(DatabaseBackup::Check::Unsigned);
        QTest::newRow("made here") << "here" << int(DatabaseBackup::Check::Sound);
    }
    void keyedDigests()
    {
        QFETCH(QString, kind);
        QFETCH(int, check);
        QTemporaryDir backupDir;
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        const QString digestFile = DatabaseBackup::DigestFile(bak);
        // Returns an empty array when the file cannot be opened.
        auto readAll = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto writeAll = [](const QString &file, const QByteArray &bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        // The other computer's backup comes from a TestEnvironment that is created and destroyed
        // inside this block, before env exists, so the digest is written with that environment's
        // key.
        if (kind == "otherComputer") {
            TestEnvironment elsewhere; // a program folder of its own: another key
            addInvoice(elsewhere.db(), 9, "1403/09/09");
            QVERIFY(DatabaseBackup::Backup(elsewhere.db(), backupDir.path()));
        }
        TestEnvironment env;
        addInvoice(env.db(), 1, "1403/01/10");
        // Otherwise the backup comes from env itself.
        if (kind != "otherComputer")
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        if (kind == "plainDigest" || kind == "editedLine") {
            const QByteArray before = readAll(bak);
            // Changing a column rewrites pages, so the file's bytes no longer agree with the keyed
            // digest written at backup time.
            QVERIFY(Version1File::withConnection(bak, [](QSqlDatabase &db) {
                return Version1File::exec(db, "UPDATE InvoiceList SET INVL_Total_Price = 1");
            }));
            const QByteArray after = readAll(bak);
            QVERIFY(after != before);
            const QByteArray sha = QCryptographicHash::hash(after, QCryptographicHash::Sha256).toHex();
            if (kind == "plainDigest") {
                // SQLite keeps the page size big-endian at header bytes 16 and 17, and the value 1
                // stands for 65536; bytes 0x10 0x00 give 4096.
                int pageSize = (quint8(after[16]) << 8) | quint8(after[17]);
                if (pageSize == 1)
                    pageSize = 65536;
                // Whole pages, e.g. a 40960-byte file with 4096-byte pages gives 10.
                const qint64 pages = after.size() / pageSize;
                // A digest in plain form, holding hash, size and pages but nothing keyed, must be
                // treated like a backup with no digest at all.
                writeAll(digestFile, "VantorInstallment backup\nsha256 " + sha + "\nbytes " + QByteArray::number(after.size()) +
                                         "\npages " + QByteArray::number(pages) + "\n");
            } else {
                // Finds the content line and overwrites the 64 hex characters after "content " (8
                // characters, hence +8) with the new plain hash, leaving the rest of the keyed
                // digest untouched.
                QByteArray text = readAll(digestFile);
                const qsizetype at = text.indexOf("content ") + 8;
                text.replace(at, 64, sha);
                writeAll(digestFile, text);
            }
        }
        const QStringList rows = TableRows::tables(env.db(), DatabaseSchema::tableNames());
        QString staging, why;
        // false gives no consent to unsigned backups; on Sound, staging receives the path of the
        // checked copy.
        const DatabaseBackup::Check got = DatabaseBackup::PrepareRestore(bak, false, &staging, &why);
        QCOMPARE(int(got), check);
        if (got == DatabaseBackup::Check::Sound) {
            QVERIFY2(DatabaseBackup::FinishRestore(staging, &why), qPrintable(why));
            QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
            return;
        }
        // Any result other than Sound leaves no staging path and the live rows unchanged.
        QVERIFY(staging.isEmpty());
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames()), rows);
        if (got == DatabaseBackup::Check::Refused)
            QVERIFY2(why.contains(QStringLiteral("آسیب دیده")), qPrintable(why));
        // The user's consent to an unsigned backup still leaves every other check in force.
        if (got == DatabaseBackup::Check::Unsigned) {
            // With consent, an Unsigned backup passes every other check; the staging copy is then
            // discarded so no part file remains.
            QCOMPARE(DatabaseBackup::PrepareRestore(bak, true, &staging, &why), DatabaseBackup::Check::Sound);
            DatabaseBackup::DiscardStaging(staging);
        }
    }

    // A backup made by the earlier version has no digest: restored only when the caller accepts
    // that (after asking the user), then upgraded to the current schema.
    void backupWithoutDigestNeedsConsent()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 7, "1403/05/05");
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        // Version1File::create writes a file in the first schema version at the backup path, with
        // no digest beside it.
        QVERIFY(Version1File::create(bak));
        QStringList expected;
        Version1File::withConnection(bak, [&](QSqlDatabase &db) {
            // Rows of the version-1 tables, to compare with the restored data after the upgrade.
            expected = TableRows::tables(db, DatabaseSchema::tableNames(1));
            return true;
        });

        QString staging, why;
        // Without consent the answer is Unsigned and no staging copy is made.
        QCOMPARE(DatabaseBackup::PrepareRestore(bak, false, &staging, &why), DatabaseBackup::Check::Unsigned);
        QVERIFY(staging.isEmpty());
        // Restore by folder fails as well, and the live row 7 stays.
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QCOMPARE(invoices(env.db()), QStringList{"7|1403/05/05"});

        QCOMPARE(DatabaseBackup::PrepareRestore(bak, true, &staging, &why), DatabaseBackup::Check::Sound);
        // Upgraded on the checking thread already, so the swap itself has nothing slow left to do.
        Version1File::withConnection(staging, [](QSqlDatabase &db) {
            // The immediately called lambda lets QCOMPARE, which returns from a void function on
            // failure, be used inside a callback that must return bool.
            [&] { QCOMPARE(Sql::scalar(db, "PRAGMA user_version").toInt(), AppConstants::SchemaVersion); }();
            return true;
        });
        QVERIFY2(DatabaseBackup::FinishRestore(staging, &why), qPrintable(why));
        // The version-1 rows survive the upgrade unchanged.
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames(1)), expected);
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), AppConstants::SchemaVersion));
        // Consent skips only the digest, never the other checks.
        QFile f(bak);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting 100 bytes damages the file; the restore with consent must still refuse it.
        QVERIFY(f.resize(f.size() - 100));
        f.close();
        QVERIFY(!DatabaseBackup::RestoreFile(bak, true, &why));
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
        // Empty -wal and -shm files beside the backup stand for a copy taken while its program had
        // it open.
        for (const char *side : {"-wal", "-shm"}) {
            QFile f(bak + side);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList before = QDir(backupDir.path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray bytes = fileHash(bak);
        QString why;
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        // The folder holds the same names afterwards, the -wal is still empty, and the backup's
        // bytes are unchanged.
        QCOMPARE(QDir(backupDir.path()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(QFileInfo(bak + "-wal").size(), 0);
        QCOMPARE(fileHash(bak), bytes);
    }

    void backupsAreReadableByTheirOwnerOnly()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        // Whatever permissions the folder carries, the files checked below must not grant group or
        // others read or write access.
        QVERIFY(QFile::setPermissions(backupDir.path(), QFileDevice::Permissions(0x7777)));
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        QVERIFY(DatabaseBackup::Restore(backupDir.path()));
        // Group and other read and write bits; none may be set on any file checked.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther;
        // Checked on the backup, its digest, and the live database after the restore.
        for (const QString &f : {bak, DatabaseBackup::DigestFile(bak), AppFolders::DatabaseFile()})
            QVERIFY2(!(QFile::permissions(f) & others), qPrintable(f));
    }

    // Cancelled before the first page is copied, or once every page is copied and the copy is
    // being hashed and synced: nothing of the new copy may stay, and the older backup stays whole.
    void cancelledBackupKeepsTheOlderOne_data()
    {
        // Selects whether the cancel callback first answers yes before any page is copied or only
        // once every page is copied.
        QTest::addColumn<bool>("afterTheLastPage");
        QTest::newRow("before the first page") << false;
        QTest::newRow("while the complete copy is hashed") << true;
    }
    void cancelledBackupKeepsTheOlderOne()
    {
        QFETCH(bool, afterTheLastPage);
        TestEnvironment env;
        QTemporaryDir backupDir;
        // 3000 rows so that the copy takes several steps.
        for (int no = 1; no <= 3000; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        // Hashes of the good backup and its digest, to compare after the cancelled attempt.
        const QByteArray good = fileHash(DatabaseBackup::BackupFile(backupDir.path()));
        const QByteArray goodDigest = fileHash(DatabaseBackup::DigestFile(DatabaseBackup::BackupFile(backupDir.path())));
        // A change after the good backup, so a completed new backup would differ from it.
        addInvoice(env.db(), 5000, "1403/01/10");

        bool allCopied = false, askedAfterCopy = false;
        // allCopied turns true when a progress report has done equal to total.
        auto progress = [&](qint64 done, qint64 total) { allCopied = done == total; };
        // In the first case it answers true at its first call; in the second it answers false
        // until allCopied is set, and records that it was asked after the copy was complete.
        auto cancelled = [&] {
            askedAfterCopy = askedAfterCopy || allCopied;
            return !afterTheLastPage || allCopied;
        };
        QString why;
        QVERIFY(!DatabaseBackup::Backup(env.db(), backupDir.path(), &why, progress, cancelled));
        QVERIFY(why.contains(QStringLiteral("متوقف")));
        // True only in the second case, showing the cancel came after every page was copied; the
        // first case never reached that point.
        QCOMPARE(askedAfterCopy, afterTheLastPage);
        QCOMPARE(strayFiles(backupDir.path()), QStringList());
        QCOMPARE(fileHash(DatabaseBackup::BackupFile(backupDir.path())), good);
        QCOMPARE(fileHash(DatabaseBackup::DigestFile(DatabaseBackup::BackupFile(backupDir.path()))), goodDigest);
        QVERIFY(!QFileInfo::exists(AppFolders::DataBaseFolder() + "VantorInstallment.pending"));

        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        // The older backup restores whole: 3000 rows, without row 5000.
        QCOMPARE(invoices(env.db()).size(), 3000);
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
        // The cancel callback returns true at its first call, since ++calls is then 1, so
        // preparation stops at once; {} passes no progress callback.
        QCOMPARE(DatabaseBackup::PrepareRestore(DatabaseBackup::BackupFile(backupDir.path()), false, &staging, &why, {},
                                                [&] { return ++calls > 0; }),
                 DatabaseBackup::Check::Cancelled);
        QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*"}, QDir::Files), QStringList());
        // 3001 rows: the live data, including row 5000, is untouched.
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
        // Writing a foreign database into the backup path must fail before it replaces the
        // existing backup.
        QVERIFY(!DatabaseBackup::WriteBackup(foreign, bak, &why));
        QVERIFY(!why.isEmpty());
        // Removed first, so that strayFiles sees only leftovers of the failed write.
        QFile::remove(foreign);
        QCOMPARE(strayFiles(backupDir.path()), QStringList());
        QCOMPARE(fileHash(bak), good);
        // The earlier backup still verifies against its digest.
        QVERIFY(DatabaseBackup::VerifyBackup(bak, &why));
    }

    // The window keeps writing while the worker copies: the backup is the moment it started, whole,
    // and its digest is that of the file as written. Also while another reader keeps part of the
    // write-ahead log out of the database file (the copy then goes page by page through SQLite).
    void writesDuringABackupDoNotEnterIt_data()
    {
        QTest::addColumn<bool>("olderReader");
        QTest::newRow("quiet log") << false;
        QTest::newRow("a reader holds an older snapshot") << true;
    }
    // Rows are deleted and added from the progress callback while the backup runs, and none of
    // those changes may reach the backup or its digest.
    void writesDuringABackupDoNotEnterIt()
    {
        QFETCH(bool, olderReader);
        TestEnvironment env;
        QTemporaryDir backupDir;
        {
            // One transaction around the 3500 inserts commits them together.
            SqlTransaction tx(env.db());
            for (int no = 1; no <= 2000; ++no)
                addInvoice(env.db(), no, "1403/01/10");
            // Long descriptions: a file of many backup steps.
            for (int code = 1; code <= 1500; ++code)
                Sql::run(env.db(), "INSERT INTO Articles (ART_Code, ART_Description) VALUES (?, ?)",
                         {code, QString(3000, QLatin1Char('x'))});
            tx.commit();
        }
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "older reader");
            reader.setDatabaseName(env.db().databaseName());
            QVERIFY(reader.open());
            QSqlQuery pin(reader);
            // With olderReader, a read transaction pins a snapshot taken before invoice 3000 is
            // committed.
            if (olderReader) {
                QVERIFY(reader.transaction());
                QVERIFY(pin.exec("SELECT COUNT(*) FROM InvoiceList") && pin.next());
                // Committed after the reader's snapshot: this part of the log cannot reach the file.
                addInvoice(env.db(), 3000, "1403/02/02");
            }
            // The rows as the backup starts: what the restore must give back.
            const QStringList before = invoices(env.db());
            int steps = 0;
            QString why;
            QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why,
                                            [&](qint64 done, qint64 total) {
                                                // At each step before the last, deletes invoice
                                                // number steps and adds 100000 plus steps, then asks
                                                // for a passive checkpoint; step 1 deletes row 1 and
                                                // adds 100001.
                                                if (done < total) {
                                                    ++steps;
                                                    Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = ?", {steps});
                                                    addInvoice(env.db(), 100000 + steps, "1403/09/09");
                                                    // A checkpoint now must not reach the pages being copied.
                                                    QSqlQuery(env.db()).exec("PRAGMA wal_checkpoint(PASSIVE)");
                                                }
                                            }),
                     qPrintable(why));
            // More than one step shows that writes really happened while the copy was running.
            QVERIFY(steps > 1);
            // The reader's snapshot is released before its connection is closed.
            pin.finish();
            reader.commit();
            reader.close();

            const QString bak = DatabaseBackup::BackupFile(backupDir.path());
            QFile digest(DatabaseBackup::DigestFile(bak));
            QVERIFY(digest.open(QIODevice::ReadOnly));
            const QByteArray text = digest.readAll();
            // The digest lists the file as written: its SHA-256 and its size.
            QVERIFY2(text.contains("\ncontent " + fileHash(bak).toHex() + ' ' + QByteArray::number(QFileInfo(bak).size()) + ' '),
                     text.constData());
            QVERIFY2(DatabaseBackup::VerifyBackup(bak, &why), qPrintable(why));
            QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
            // The restored rows equal those at the start: none of the deletes or inserts made
            // during the backup got in.
            QCOMPARE(invoices(env.db()), before);
        }
        QSqlDatabase::removeDatabase("older reader");
    }

    void progressIsReportedUpToTheWhole()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        for (int no = 1; no <= 3000; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        QList<QPair<qint64, qint64>> seen;
        auto record = [&](qint64 done, qint64 total) { seen << qMakePair(done, total); };
        // nullptr: no reason string is requested.
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path(), nullptr, record));
        QVERIFY(!seen.isEmpty());
        // The last report has done equal to total.
        QCOMPARE(seen.last().first, seen.last().second);
        seen.clear();
        QString staging;
        QCOMPARE(DatabaseBackup::PrepareRestore(DatabaseBackup::BackupFile(backupDir.path()), false, &staging, nullptr, record),
                 DatabaseBackup::Check::Sound);
        // During restore preparation the last done value equals the backup file's byte size.
        QCOMPARE(seen.last().first, QFileInfo(DatabaseBackup::BackupFile(backupDir.path())).size());
        // After the staging copy is discarded, no part file remains.
        DatabaseBackup::DiscardStaging(staging);
        QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*"}, QDir::Files), QStringList());
    }

    // The copies kept before restores: newest first by their moment (a second one in the same minute
    // after the first), the oldest beyond the kept few removed, each one a backup that restores.
    void copiesKeptBeforeRestores()
    {
        TestEnvironment env;
        addInvoice(env.db(), 1, "1403/01/10");
        // The moment is fixed so that the folder names are predictable; the loop uses it twice,
        // then one hour later, then one day earlier.
        const QDateTime morning(QDate(2025, 3, 20), QTime(9, 30));
        QStringList made;
        for (const QDateTime &at : {morning, morning, morning.addSecs(3600), morning.addDays(-1)}) {
            QString why;
            // Each make copies the live database into a new folder named from the moment and
            // returns that folder's path, or an empty string with a reason.
            made << RestoreSafetyCopy::make(AppFolders::DatabaseFile(), at, &why);
            QVERIFY2(!made.last().isEmpty(), qPrintable(why));
        }
        // The folder name is built from the moment, and a second copy in the same minute gets a
        // "-2" suffix.
        QCOMPARE(QFileInfo(made[0]).fileName(), QStringLiteral("1403-12-30-0930"));
        QCOMPARE(QFileInfo(made[1]).fileName(), QStringLiteral("1403-12-30-0930-2"));
        // folders lists newest first: the later hour, then the second and first copies of the same
        // minute.
        QCOMPARE(RestoreSafetyCopy::folders(), (QStringList{made[2], made[1], made[0]}));
        // The copy from a day earlier is older than the three kept, so it is removed as soon as it
        // is made.
        QVERIFY(!QFileInfo::exists(made[3])); // older than the kept three: gone at once
        QString why;
        // The newest folder holds a backup under the usual file name, and it verifies.
        QVERIFY2(DatabaseBackup::VerifyBackup(DatabaseBackup::BackupFile(made[2]), &why), qPrintable(why));
    }

    void backupIntoAnUnusableFolderFailsCleanly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder missing") << "missing";
        QTest::newRow("a folder holds the backup name") << "dirInTheWay";
        QTest::newRow("write-protected folder") << "readonly";
    }
    void backupIntoAnUnusableFolderFailsCleanly()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        QTemporaryDir backupDir;
        QString folder = backupDir.path();
        addInvoice(env.db(), 1, "1403/01/10");
        if (kind == "missing") {
            // A subfolder that does not exist.
            folder += "/not-there";
        } else if (kind == "dirInTheWay") {
            // mkpath creates a directory at the backup's file name, with a child directory inside
            // it.
            QVERIFY(QDir(folder).mkpath(DatabaseBackup::BackupFileName() + "/inside"));
        } else {
            // The folder is left with owner read and execute only, so creating files in it should
            // fail.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(folder + "/probe");
            if (probe.open(QIODevice::WriteOnly)) { // running as root: permissions do not hold
                probe.close();
                probe.remove();
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                folder = "/proc"; // exists, and nobody may create files in it
            }
        }
        QString why;
        QVERIFY(!DatabaseBackup::Backup(env.db(), folder, &why));
        QVERIFY(!why.isEmpty());
        // Strays are checked only in a folder that exists and belongs to the test; /proc is
        // skipped.
        if (QFileInfo(folder).isDir() && folder != "/proc")
            QVERIFY(strayFiles(folder).isEmpty());
        // Write permission is restored so that QTemporaryDir can delete the folder.
        QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(TDM::instance().isOpen());
        // The failed backup leaves the live database open and its rows as they were.
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include provides the Q_OBJECT code
// for this class, which is declared in a .cpp file.
QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
