#include "TestEnvironment.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/DatabaseBackup.h"
#include "data/HandOver.h"
#include "data/Sql.h"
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
void addInvoice(const QSqlDatabase &db, int no, const QString &date)
{
    Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Installmented) VALUES (?, ?, 'FALSE')", {no, date});
}

QStringList invoices(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT INVL_No, INVL_Date FROM InvoiceList ORDER BY INVL_No");
    while (q.next())
        out << Sql::text(q.value(0)) + "|" + Sql::text(q.value(1));
    return out;
}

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
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(DatabaseBackup::BackupFileName());
    return names;
}
} // namespace

class BackupTest : public QObject
{
    Q_OBJECT
private slots:
    void backupThenRestoreGivesBackTheData()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 1, "1403/01/10");
        addInvoice(env.db(), 2, "1403/02/11");
        QString why;
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
        QVERIFY(QFileInfo::exists(backupDir.path() + "/VantorInstallment.bak"));
        QVERIFY(strayFiles(backupDir.path()).isEmpty());
        QVERIFY(TDM::IsProgramDatabase(DatabaseBackup::BackupFile(backupDir.path())));

        // Later changes are undone by the restore.
        addInvoice(env.db(), 3, "1403/03/12");
        Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = 1");
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(replaced.count(), 1);
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(invoices(env.db()), (QStringList{"1|1403/01/10", "2|1403/02/11"}));
        // The next invoice number follows the restored file's highest.
        QCOMPARE(Sql::nextNumber(env.db(), "InvoiceList", "INVL_No"), 3);
        // Nothing of the swap is left beside the database, and the file is usable for writing.
        const QStringList left = QDir(AppFolders::DataBaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(name.startsWith("VantorInstallment.accdb") && !name.contains(".part-"), qPrintable(name));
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
            QVERIFY(snapshot.exec("BEGIN"));
            QVERIFY(snapshot.exec("SELECT COUNT(*) FROM InvoiceList"));
            QVERIFY(snapshot.next());
            addInvoice(env.db(), 2, "1403/02/11");
            addInvoice(env.db(), 3, "1403/03/12");
            QVERIFY(QFileInfo(dbFile + "-wal").size() > 0);

            QString why;
            QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
            // The restored file alone, not replayed with the old file's log.
            QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
            QCOMPARE(Sql::scalar(env.db(), "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            snapshot.finish();
            reader.close();
        }
        QSqlDatabase::removeDatabase("reader");
        // Reopened from disk, the restored data is still the same.
        TDM::instance().close();
        QVERIFY(TDM::instance().open());
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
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
        QVERIFY(QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString why;
        const bool restored = DatabaseBackup::Restore(backupDir.path(), &why);
        QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(restored, qPrintable(why));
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
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppConstants::SchemaVersion + 1)));
            newer.close();
        }
        QSqlDatabase::removeDatabase("newer");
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
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        const QStringList left = QDir(AppFolders::DataBaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(QStringList({"VantorInstallment.accdb", "VantorInstallment.accdb-wal", "VantorInstallment.accdb-shm"})
                         .contains(name),
                     qPrintable(name));
    }

    void backupWhileAListIsHalfReadStillWorks()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        for (int no = 1; no <= 300; ++no)
            addInvoice(env.db(), no, "1403/01/10");
        // An open screen's list has read its first rows and keeps its statement open for the rest.
        QSqlQuery list(env.db());
        QVERIFY(list.exec("SELECT INVL_No FROM InvoiceList ORDER BY INVL_No"));
        QVERIFY(list.next());
        QString why;
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why), qPrintable(why));
        QVERIFY(list.next()); // the list reads on
        QCOMPARE(list.value(0).toInt(), 2);
        list.finish();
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
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        QCOMPARE(QDir(backupDir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{DatabaseBackup::BackupFileName()});
        Sql::run(env.db(), "DELETE FROM InvoiceList");
        QVERIFY(DatabaseBackup::Restore(backupDir.path()));
        QCOMPARE(invoices(env.db()).size(), 2);
    }

    void refusedRestoresChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no backup file") << "none";
        QTest::newRow("text file under the backup name") << "text";
        QTest::newRow("database of another program") << "foreign";
        QTest::newRow("our tables without our mark") << "foreignMark";
        QTest::newRow("truncated copy of a backup") << "truncated";
    }
    void refusedRestoresChangeNothing()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        QTemporaryDir backupDir;
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        addInvoice(env.db(), 1, "1403/01/10");
        if (kind == "text") {
            QFile f(bak);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is a note, not a database\n");
        } else if (kind == "foreign" || kind == "foreignMark") {
            const QString name = "foreign-" + kind;
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
                other.setDatabaseName(bak);
                QVERIFY(other.open());
                QSqlQuery q(other);
                if (kind == "foreign") {
                    QVERIFY(q.exec("CREATE TABLE Notes (id INTEGER, body TEXT)"));
                } else {
                    // Every table of ours, but marked as another program's file.
                    QVERIFY(q.exec("PRAGMA application_id = 1234"));
                    for (const QString &t : {"ArticleGroups", "Articles", "Cheques", "Customers", "Files", "Installments",
                                             "InvoiceData", "InvoiceList", "Settings", "SMSList", "Stocks", "Users"})
                        QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (x)").arg(t)));
                }
                other.close();
            }
            QSqlDatabase::removeDatabase(name);
        } else if (kind == "truncated") {
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
            QFile f(bak);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        }
        const QString dbFile = AppFolders::DatabaseFile();
        Sql::scalar(env.db(), "PRAGMA wal_checkpoint(TRUNCATE)");
        const QByteArray before = fileHash(dbFile);
        QSignalSpy replaced(&HandOver::instance(), &HandOver::databaseReplaced);
        QString why;
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(replaced.count(), 0);
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(fileHash(dbFile), before);
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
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
            folder += "/not-there";
        } else if (kind == "dirInTheWay") {
            QVERIFY(QDir(folder).mkpath(DatabaseBackup::BackupFileName() + "/inside"));
        } else {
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
        if (QFileInfo(folder).isDir() && folder != "/proc")
            QVERIFY(strayFiles(folder).isEmpty());
        QFile::setPermissions(backupDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
    }
};

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
