// Making a backup: one whole file of the moment it started, kept from other users, written while
// the window goes on, reported as it goes, and cancelled or failed without harm to the older one.

#include "BackupFixture.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace BackupFixture;

// Each slot builds its own TestEnvironment and temporary backup folder, so every test starts from
// a fresh database and no backup files carry over from one slot to the next.
class BackupMakingTest : public QObject
{
    Q_OBJECT
private slots:
    void backupWhileAListIsHalfReadStillWorks()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        // Three hundred rows leave the open list below with rows still to read once the backup is
        // done.
        for (int no = 1; no <= 300; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        // An open screen's list has read its first rows and keeps its statement open for the rest.
        QSqlQuery list(env.db());
        QVERIFY(list.exec("SELECT INVL_No FROM InvoiceList ORDER BY INVL_No"));
        QVERIFY(list.next());
        QString why;
        // The backup runs while the statement above is still stepping, and it must succeed without
        // ending that read.
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
        QVERIFY(list.next()); // the list reads on
        // The rows went in as numbers 1 to 300 and the first next() took row 1, so the list
        // resuming on 2 shows its cursor survived the backup.
        QCOMPARE(list.value(0).toInt(), 2);
        list.finish();
        // Emptying the table first means the count of 300 after the restore can only come from the
        // backup file.
        Sql::run(env.db(), "DELETE FROM InvoiceList");
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(invoices(env.db()).size(), 300);
    }

    void backingUpTwiceKeepsOneNewerFile()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        addInvoice(env.db(), 2, "1403/01/11");
        // The second backup replaces the first instead of being added beside it.
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        // Exactly two files remain: the backup and its digest, named with a .sha256 suffix;
        // entryList sorts by name, so the backup comes first.
        QCOMPARE(QDir(backupDir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 (QStringList{DatabaseBackup::BackupFileName(), DatabaseBackup::BackupFileName() + ".sha256"}));
        Sql::run(env.db(), "DELETE FROM InvoiceList");
        QVERIFY(DatabaseBackup::Restore(backupDir.path()));
        // Two rows show that the file kept is the newer backup, not the first one.
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    void backupsAreReadableByTheirOwnerOnly()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        // The folder is given broad permissions so that any restriction on the files must come
        // from the backup code, not from the folder.
        QVERIFY(QFile::setPermissions(backupDir.path(), QFileDevice::Permissions(0x7777)));
        addInvoice(env.db(), 1, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        // The restore is run so that the live database file it writes is checked along with the
        // backup.
        QVERIFY(DatabaseBackup::Restore(backupDir.path()));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther;
        // The backup, its digest and the live database are each checked for any group or other
        // read or write bit.
        for (const QString &f : {bak, DatabaseBackup::DigestFile(bak), AppFolders::DatabaseFile()})
            QVERIFY2(!(QFile::permissions(f) & others), qPrintable(f));
    }

    // Cancelled before the first page is copied, or once every page is copied and the copy is
    // being hashed and synced: nothing of the new copy may stay, and the older backup stays whole.
    void cancelledBackupKeepsTheOlderOne_data()
    {
        QTest::addColumn<bool>("afterTheLastPage");
        QTest::newRow("before the first page") << false;
        QTest::newRow("while the complete copy is hashed") << true;
    }

    void cancelledBackupKeepsTheOlderOne()
    {
        QFETCH(bool, afterTheLastPage);
        TestEnvironment env;
        QTemporaryDir backupDir;
        // Three thousand rows give the backup enough pages to report progress more than once
        // before it finishes.
        for (int no = 1; no <= 3000; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        // The older backup and its digest are hashed now so they can be compared byte for byte
        // after the failed attempt.
        const QByteArray good = fileHash(DatabaseBackup::BackupFile(backupDir.path()));
        const QByteArray goodDigest = fileHash(DatabaseBackup::DigestFile(DatabaseBackup::BackupFile(backupDir.path())));
        // This row is never in any backup, so a restore that shows 3000 rows proves the older file
        // was the one restored.
        addInvoice(env.db(), 5000, "1403/01/10");

        bool allCopied = false, askedAfterCopy = false;
        // allCopied turns true only on the report where done equals total, that is, once every
        // page is copied.
        auto progress = [&](qint64 done, qint64 total) { allCopied = done == total; };
        // In the first row this returns true at its very first call; in the second row it returns
        // true only once allCopied is set, and askedAfterCopy records that the check was reached
        // at that point.
        auto cancelled = [&] {
            askedAfterCopy = askedAfterCopy || allCopied;
            return !afterTheLastPage || allCopied;
        };
        QString why;
        QVERIFY(!DatabaseBackup::Backup(env.db(), backupDir.path(), &why, progress, cancelled));
        QVERIFY(why.contains(QStringLiteral("متوقف")));
        // The second row passes only if the backup asks about cancelling after its last page,
        // while it hashes and syncs the copy.
        QCOMPARE(askedAfterCopy, afterTheLastPage);
        // No partial or temporary file of the cancelled copy may stay in the backup folder.
        QCOMPARE(strayFiles(backupDir.path()), QStringList());
        QCOMPARE(fileHash(DatabaseBackup::BackupFile(backupDir.path())), good);
        QCOMPARE(fileHash(DatabaseBackup::DigestFile(DatabaseBackup::BackupFile(backupDir.path()))), goodDigest);
        // The pending file in the data folder must be gone as well.
        QVERIFY(!QFileInfo::exists(AppFolders::DataBaseFolder() + "VantorInstallment.pending"));

        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(invoices(env.db()).size(), 3000);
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

    void writesDuringABackupDoNotEnterIt()
    {
        QFETCH(bool, olderReader);
        TestEnvironment env;
        QTemporaryDir backupDir;
        {
            // One transaction wraps the thousands of inserts so that they commit together.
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
            // A second connection to the same database file, able to hold a snapshot older than
            // the writes that follow.
            QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "older reader");
            reader.setDatabaseName(env.db().databaseName());
            QVERIFY(reader.open());
            QSqlQuery pin(reader);
            if (olderReader) {
                QVERIFY(reader.transaction());
                QVERIFY(pin.exec("SELECT COUNT(*) FROM InvoiceList") && pin.next());
                // Committed after the reader's snapshot: this part of the log cannot reach the file.
                addInvoice(env.db(), 3000, "1403/02/02");
            }
            // The expected rows are taken before the backup starts; none of the writes made during
            // it may show up after the restore.
            const QStringList before = invoices(env.db());
            int steps = 0;
            QString why;
            QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why,
                                            [&](qint64 done, qint64 total) {
                                                // Each report before the last deletes invoice number
                                                // steps and adds 100000 plus steps; on the third
                                                // step, for example, invoice 3 goes and 100003 comes
                                                // in.
                                                if (done < total) {
                                                    ++steps;
                                                    Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = ?", {steps});
                                                    addInvoice(env.db(), 100000 + steps, "1403/09/09");
                                                    // A checkpoint now must not reach the pages being copied.
                                                    QSqlQuery(env.db()).exec("PRAGMA wal_checkpoint(PASSIVE)");
                                                }
                                            }),
                     qPrintable(why));
            // More than one step shows that the copy really was interleaved with these writes.
            QVERIFY(steps > 1);
            pin.finish();
            // The reader's snapshot is released and its connection closed inside this block, so
            // removeDatabase below runs with no QSqlDatabase for it still in use.
            reader.commit();
            reader.close();

            const QString bak = DatabaseBackup::BackupFile(backupDir.path());
            QFile digest(DatabaseBackup::DigestFile(bak));
            QVERIFY(digest.open(QIODevice::ReadOnly));
            const QByteArray text = digest.readAll();
            // The digest lists the file as written: its SHA-256 and its size.
            QVERIFY2(text.contains("\ncontent " + fileHash(bak).toHex() + ' ' + QByteArray::number(QFileInfo(bak).size()) + ' '),
                     text.constData());
            // VerifyBackup checks the file against its digest on its own, without restoring
            // anything.
            QVERIFY2(DatabaseBackup::VerifyBackup(bak, &why), qPrintable(why));
            QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
            // Matching the list taken before the backup proves that none of the deletes or inserts
            // made during the copy entered it.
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
        // No reason string is needed here, so nullptr is passed in place of why.
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path(), nullptr, record));
        QVERIFY(!seen.isEmpty());
        // The last report shows done equal to total.
        QCOMPARE(seen.last().first, seen.last().second);
        seen.clear();
        QString staging;
        QCOMPARE(DatabaseBackup::PrepareRestore(DatabaseBackup::BackupFile(backupDir.path()), false, &staging, nullptr, record),
                 DatabaseBackup::Check::Sound);
        // The restore check counts its progress in bytes of the backup file, so its last report
        // equals the file's size.
        QCOMPARE(seen.last().first, QFileInfo(DatabaseBackup::BackupFile(backupDir.path())).size());
        DatabaseBackup::DiscardStaging(staging);
        // Discarding the staging copy leaves no partial "*.part-*" file in the data folder.
        QCOMPARE(QDir(AppFolders::DataBaseFolder()).entryList({"*.part-*"}, QDir::Files), QStringList());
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
            // A subfolder that was never created.
            folder += "/not-there";
        } else if (kind == "dirInTheWay") {
            // mkpath makes a directory under the backup's file name, with a child inside, so the
            // backup cannot be written there.
            QVERIFY(QDir(folder).mkpath(DatabaseBackup::BackupFileName() + "/inside"));
        } else {
            // Owner read and execute only, with no write permission.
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
        // A failure always comes with a reason for the user.
        QVERIFY(!why.isEmpty());
        // There is no folder to search when it is missing, and /proc is not checked.
        if (QFileInfo(folder).isDir() && folder != "/proc")
            QVERIFY(strayFiles(folder).isEmpty());
        // Write permission is given back so that QTemporaryDir can delete the folder.
        QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A failed backup leaves the live database open with its rows unchanged.
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
    }
};

QTEST_MAIN(BackupMakingTest)
#include "tst_backup_making.moc"
