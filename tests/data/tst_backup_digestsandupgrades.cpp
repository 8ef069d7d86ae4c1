// A backup's digest and its age: keyed digests, backups without one that need the user's consent,
// and backups of an earlier schema that come back upgraded.

#include "BackupFixture.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "Version1File.h"
#include "data/AppConstants.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/Sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace BackupFixture;

class BackupDigestsAndUpgradesTest : public QObject
{
    Q_OBJECT
private slots:
    // A backup of the schema before the name indexes, with its digest, comes back upgraded.
    void versionTwoBackupIsRestoredAndUpgraded()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        addInvoice(env.db(), 5, "1403/02/02");
        QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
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
        QVERIFY(DatabaseBackup::WriteDigest(bak));
        addInvoice(env.db(), 6, "1403/03/03");

        QString why;
        QVERIFY2(DatabaseBackup::Restore(backupDir.path(), &why), qPrintable(why));
        QCOMPARE(invoices(env.db()), QStringList{"5|1403/02/02"});
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), AppConstants::SchemaVersion));
    }

    // The digest is keyed: whoever changes a backup cannot write a digest that passes for this
    // computer's. A digest written without the key asks the user like a backup without one; a
    // keyed digest changed afterwards is refused; another computer's backup asks first.
    void keyedDigests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("check"); // without consent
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
        auto readAll = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto writeAll = [](const QString &file, const QByteArray &bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (kind == "otherComputer") {
            TestEnvironment elsewhere; // a program folder of its own: another key
            addInvoice(elsewhere.db(), 9, "1403/09/09");
            QVERIFY(DatabaseBackup::Backup(elsewhere.db(), backupDir.path()));
        }
        TestEnvironment env;
        addInvoice(env.db(), 1, "1403/01/10");
        if (kind != "otherComputer")
            QVERIFY(DatabaseBackup::Backup(env.db(), backupDir.path()));
        if (kind == "plainDigest" || kind == "editedLine") {
            const QByteArray before = readAll(bak);
            QVERIFY(Version1File::withConnection(bak, [](QSqlDatabase &db) {
                return Version1File::exec(db, "UPDATE InvoiceList SET INVL_Total_Price = 1");
            }));
            const QByteArray after = readAll(bak);
            QVERIFY(after != before);
            const QByteArray sha = QCryptographicHash::hash(after, QCryptographicHash::Sha256).toHex();
            if (kind == "plainDigest") {
                int pageSize = (quint8(after[16]) << 8) | quint8(after[17]);
                if (pageSize == 1)
                    pageSize = 65536;
                const qint64 pages = after.size() / pageSize;
                writeAll(digestFile, "VantorInstallment backup\nsha256 " + sha + "\nbytes " + QByteArray::number(after.size()) +
                                         "\npages " + QByteArray::number(pages) + "\n");
            } else {
                QByteArray text = readAll(digestFile);
                const qsizetype at = text.indexOf("content ") + 8;
                text.replace(at, 64, sha);
                writeAll(digestFile, text);
            }
        }
        const QStringList rows = TableRows::tables(env.db(), DatabaseSchema::tableNames());
        QString staging, why;
        const DatabaseBackup::Check got = DatabaseBackup::PrepareRestore(bak, false, &staging, &why);
        QCOMPARE(int(got), check);
        if (got == DatabaseBackup::Check::Sound) {
            QVERIFY2(DatabaseBackup::FinishRestore(staging, &why), qPrintable(why));
            QCOMPARE(invoices(env.db()), QStringList{"1|1403/01/10"});
            return;
        }
        QVERIFY(staging.isEmpty());
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames()), rows);
        if (got == DatabaseBackup::Check::Refused)
            QVERIFY2(why.contains(QStringLiteral("آسیب دیده")), qPrintable(why));
        // The user's consent to an unsigned backup still leaves every other check in force.
        if (got == DatabaseBackup::Check::Unsigned) {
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
        QVERIFY(Version1File::create(bak));
        QStringList expected;
        Version1File::withConnection(bak, [&](QSqlDatabase &db) {
            expected = TableRows::tables(db, DatabaseSchema::tableNames(1));
            return true;
        });

        QString staging, why;
        QCOMPARE(DatabaseBackup::PrepareRestore(bak, false, &staging, &why), DatabaseBackup::Check::Unsigned);
        QVERIFY(staging.isEmpty());
        QVERIFY(!DatabaseBackup::Restore(backupDir.path(), &why));
        QCOMPARE(invoices(env.db()), QStringList{"7|1403/05/05"});

        QCOMPARE(DatabaseBackup::PrepareRestore(bak, true, &staging, &why), DatabaseBackup::Check::Sound);
        // Upgraded on the checking thread already, so the swap itself has nothing slow left to do.
        Version1File::withConnection(staging, [](QSqlDatabase &db) {
            [&] { QCOMPARE(Sql::scalar(db, "PRAGMA user_version").toInt(), AppConstants::SchemaVersion); }();
            return true;
        });
        QVERIFY2(DatabaseBackup::FinishRestore(staging, &why), qPrintable(why));
        QCOMPARE(TableRows::tables(env.db(), DatabaseSchema::tableNames(1)), expected);
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), AppConstants::SchemaVersion));
        // Consent skips only the digest, never the other checks.
        QFile f(bak);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() - 100));
        f.close();
        QVERIFY(!DatabaseBackup::RestoreFile(bak, true, &why));
    }
};

QTEST_MAIN(BackupDigestsAndUpgradesTest)
#include "tst_backup_digestsandupgrades.moc"
