/*
 * Checks the schema upgrade that runs when TDM opens a database file, and the checks it makes
 * before opening. A new file must carry the current version and exactly the index set
 * DatabaseSchema lists. Older files are built first: at version 1 by Version1File, at version 2 by
 * adding that version's indexes, and at version 9 by editing a fresh file. They must then reach
 * the current version with every row kept. Other tests read SQLite query plans to prove lookups
 * run through an index, break an upgrade half-way, and give unknown versions or a foreign
 * application_id, which must fail the open and leave the file's bytes untouched.
 */
#include "TableRows.h"
#include "TestEnvironment.h"
#include "Version1File.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/DatabaseSchema.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/TDM.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The rows of the tables every version has; the ledger of version 5 is checked by the payment tests.
QStringList allRows(const QSqlDatabase &db) { return TableRows::tables(db, DatabaseSchema::tableNames(1)); }

// Reads through Version1File's own connection, not TDM, so rows can be taken before an upgrade and
// after a failed one. The list stays empty unless the callback runs.
QStringList rowsOfFile(const QString &path)
{
    QStringList rows;
    Version1File::withConnection(path, [&](QSqlDatabase &db) {
        rows = allRows(db);
        return true;
    });
    return rows;
}

QStringList indexNames(const QSqlDatabase &db)
{
    QStringList names;
    // sqlite_master also lists the indexes SQLite makes for UNIQUE constraints. An exact
    // comparison with ourIndexNames therefore also fails if such an index exists.
    QSqlQuery q = Sql::run(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList ourIndexNames()
{
    QStringList names;
    for (const DatabaseSchema::Index &i : DatabaseSchema::indexes())
        names << i.name;
    // Sorted so the comparison does not depend on the order in which DatabaseSchema lists the
    // indexes; for ASCII names this order agrees with SQLite's ORDER BY name.
    names.sort();
    return names;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields empty bytes. Callers compare these bytes before and
    // after, so the file must exist for the check to mean anything.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A version-1 file where the program looks for its database; empty when it could not be made.
QString versionOneDatabase()
{
    // The folders are made first so the file can be created. The empty result on failure is what
    // callers check with QVERIFY.
    AppFolders::PrepareFolders();
    const QString file = AppFolders::DatabaseFile();
    return Version1File::create(file) ? file : QString();
}

// What a lookup runs on: the plan of a statement as one text.
QString planOf(const QSqlDatabase &db, const QString &statement)
{
    QStringList steps;
    // Each EXPLAIN QUERY PLAN row holds its detail text, such as "SEARCH ... USING INDEX ...", in
    // column 3. The steps are joined with ';' so a plan of several steps becomes one string for
    // contains checks.
    QSqlQuery q = Sql::run(db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(QLatin1Char(';'));
}
} // namespace

class MigrationTest : public QObject
{
    Q_OBJECT
private slots:
    void newFileHasTheCurrentSchemaWithItsIndexes()
    {
        TestEnvironment env;
        // The version lives in SQLite's user_version, and a fresh file is made directly at the
        // current version.
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), DatabaseSchema::CurrentVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
        QCOMPARE(indexNames(env.db()), ourIndexNames());
    }

    // Every index names columns that exist in its table (a typo would only show as a slow program).
    void indexesNameRealColumns()
    {
        for (const DatabaseSchema::Index &i : DatabaseSchema::indexes()) {
            const auto &tables = DatabaseSchema::tables();
            // The index's table is found in the schema description, not in a file, so this test
            // needs no database. A table name with no match fails and reports the index's name.
            const auto t = std::find_if(tables.begin(), tables.end(), [&](const auto &x) { return x.name == i.table; });
            QVERIFY2(t != tables.end(), qPrintable(i.name));
            for (const QString &c : i.columns)
                QVERIFY2(std::any_of(t->columns.begin(), t->columns.end(), [&](const auto &col) { return col.name == c; }),
                         qPrintable(i.name + " " + c));
        }
    }

    void lookupsUseAnIndex_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("customer by kind and code") << "SELECT * FROM Customers WHERE CUST_Code = 1 AND CUST_Type = 'CUSTOMER'";
        QTest::newRow("customer list page") << "SELECT rowid FROM Customers WHERE CUST_Type = 'CUSTOMER' AND CUST_Code > 5 ORDER BY CUST_Code LIMIT 50";
        QTest::newRow("guarantors") << "SELECT * FROM Customers WHERE CUST_CUST_Sponser_Code = 1 AND CUST_Type = 'SPONSOR'";
        QTest::newRow("customer files") << "DELETE FROM Files WHERE FILE_CUST_Code = 1 AND FILE_Use_Path = 'CUSTOMER'";
        QTest::newRow("invoice lines") << "SELECT * FROM InvoiceData WHERE INVD_INVL_No = 3";
        QTest::newRow("article sold") << "SELECT 1 FROM InvoiceData WHERE INVD_ART_Code = 3 LIMIT 1";
        QTest::newRow("schedule") << "SELECT * FROM Installments WHERE INSM_INVL_No = 3 ORDER BY INSM_Row";
        // Status plus a date range: the plan must use an index for at least the status equality.
        QTest::newRow("arrears") << "SELECT * FROM Installments WHERE INSM_Status = 'x' AND INSM_TDate <= '1403/01/01'";
        // MAX over an indexed column can be read from one end of the index, so even this passes
        // only if INVL_No is indexed.
        QTest::newRow("next invoice number") << "SELECT MAX(INVL_No) FROM InvoiceList";
        QTest::newRow("stock document") << "SELECT * FROM Stocks WHERE STOK_DOC_Type = 'BUY' AND STOK_DOC_No = 2";
        QTest::newRow("deliveries") << "SELECT * FROM Stocks WHERE STOK_CUST_Code = 1 AND STOK_DOC_Type = 'DELIVERY'";
        QTest::newRow("unsent sms") << "SELECT * FROM SMSList WHERE SMS_Sended = 'FALSE'";
        QTest::newRow("login") << "SELECT * FROM Users WHERE USER_ID = 'admin'";
        QTest::newRow("cheques") << "DELETE FROM Cheques WHERE CHEQ_INVL_No = 4";
    }
    void lookupsUseAnIndex()
    {
        QFETCH(QString, statement);
        TestEnvironment env;
        const QString plan = planOf(env.db(), statement);
        // Either form passes. A plan that only scans the table fails and prints the plan.
        QVERIFY2(plan.contains("USING INDEX") || plan.contains("USING COVERING INDEX"), qPrintable(plan));
    }

    // The picker opened on a common name weighs thousands of namesakes: from the index alone,
    // never by reading each one's row (nor by walking every customer).
    void pickerNameLookupsReadOnlyAnIndex_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("first name") << "SELECT rowid, CUST_Code FROM Customers WHERE CUST_Type = 'CUSTOMER' AND CUST_Name = 'x'";
        QTest::newRow("family name") << "SELECT rowid, CUST_Code FROM Customers WHERE CUST_Type = 'CUSTOMER' AND CUST_Family = 'x'";
    }
    void pickerNameLookupsReadOnlyAnIndex()
    {
        QFETCH(QString, statement);
        TestEnvironment env;
        const QString plan = planOf(env.db(), statement);
        // Requires a covering index and rejects any plan through IX_Customers_Type_Code. A plan
        // that finds customers by type and code and then reads each row to test the name therefore
        // fails.
        QVERIFY2(plan.contains("USING COVERING INDEX") && !plan.contains("IX_Customers_Type_Code"), qPrintable(plan));
    }

    void versionOneFileIsUpgradedKeepingEveryRow()
    {
        TestEnvironment env(false);
        const QString file = versionOneDatabase();
        QVERIFY(!file.isEmpty());
        // Indexes a user made by hand: one under our name with another definition, one under another name.
        QVERIFY(Version1File::withConnection(file, [](QSqlDatabase &db) {
            // These are hand-made indexes, one under a name the schema uses but on another column.
            // After the upgrade the names must equal ourIndexNames exactly, so a name the schema
            // does not list, such as my_invoice_index, must be gone.
            return Version1File::exec(db, "CREATE INDEX IX_Users_ID ON Users (USER_Name)") &&
                   Version1File::exec(db, "CREATE INDEX my_invoice_index ON InvoiceList (INVL_No)") &&
                   Version1File::exec(db, "CREATE INDEX IX_Articles_Code ON Articles (ART_Code)");
        }));
        const QStringList before = rowsOfFile(file);
        // More than ten rows, so the before-and-after comparison covers real data and not just
        // empty tables.
        QVERIFY(before.size() > 10);

        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        // The existing file was found and upgraded, not replaced by a newly created database.
        QVERIFY(!TDM::newDatabaseCreated());
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), DatabaseSchema::CurrentVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
        QCOMPARE(indexNames(env.db()), ourIndexNames());
        QCOMPARE(allRows(env.db()), before);
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA integrity_check").toString(), QStringLiteral("ok"));

        // Opening again changes nothing.
        TDM::instance().close();
        // The second open finds the file already at the current version, and its rows must come
        // back unchanged.
        QVERIFY(TDM::instance().open());
        QCOMPARE(allRows(env.db()), before);
    }

    // A file of version 2 loses the index that version 3 replaced and gains the new ones.
    void versionTwoFileIsUpgradedKeepingEveryRow()
    {
        TestEnvironment env(false);
        const QString file = versionOneDatabase();
        QVERIFY(!file.isEmpty());
        QVERIFY(Version1File::withConnection(file, [](QSqlDatabase &db) {
            // Builds a version-2 file: version 2's index set is added to the version-1 file and
            // user_version is set to 2. matches(db, 2) confirms this setup before the upgrade is
            // tested.
            for (const DatabaseSchema::Index &i : DatabaseSchema::indexes(2))
                if (!Version1File::exec(db, DatabaseSchema::createIndexStatement(i)))
                    return false;
            return Version1File::exec(db, "PRAGMA user_version = 2") && DatabaseSchema::matches(db, 2);
        }));
        const QStringList before = rowsOfFile(file);

        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), DatabaseSchema::CurrentVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
        QVERIFY(!DatabaseSchema::matches(env.db(), 2));
        QCOMPARE(indexNames(env.db()), ourIndexNames());
        // IX_Customers_Name is the index that the comment above says version 3 replaced, so it
        // must not survive.
        QVERIFY(!indexNames(env.db()).contains(QStringLiteral("IX_Customers_Name")));
        QCOMPARE(allRows(env.db()), before);
    }

    // An older file that holds a number twice still opens: its key stays a plain index (the file
    // passes the schema check, so its backups restore), every other key becomes unique, and a new
    // row under a number taken is refused with the duplicate message.
    void olderFileWithDuplicateNumbersKeepsItsRows()
    {
        TestEnvironment env(false);
        const QString file = versionOneDatabase();
        QVERIFY(!file.isEmpty());
        QVERIFY(Version1File::withConnection(file, [](QSqlDatabase &db) {
            // A second invoice under number 2 makes the file hold that number twice, so a unique
            // index on INVL_No cannot be built.
            return Version1File::exec(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_CUST_Code) "
                                          "VALUES (2, '1403/02/12', 1234567891)");
        }));
        const QStringList before = rowsOfFile(file);

        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), DatabaseSchema::CurrentVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
        QCOMPARE(indexNames(env.db()), ourIndexNames());
        QCOMPARE(allRows(env.db()), before);
        const QString invoiceKey = "SELECT sql FROM sqlite_master WHERE name = 'UX_InvoiceList_No'";
        // The invoice key keeps its UX_ name, so the name list still matches, but it is a plain
        // index because a unique one would not build over the duplicate.
        QCOMPARE(Sql::scalar(env.db(), invoiceKey).toString(), QStringLiteral("CREATE INDEX UX_InvoiceList_No ON InvoiceList (INVL_No)"));
        QVERIFY(Sql::scalar(env.db(), "SELECT sql FROM sqlite_master WHERE name = 'UX_Installments_ID'")
                    .toString()
                    .startsWith(QStringLiteral("CREATE UNIQUE INDEX")));
        // The installment key did become unique, so Sql::run must throw DbError with the duplicate
        // message. QFAIL is reached only if the insert was stored.
        try {
            Sql::run(env.db(), "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No) VALUES (2, 5, 9)");
            QFAIL("a second row under installment id 2 was stored");
        } catch (const DbError &e) {
            QCOMPARE(e.userMessage(), Sql::duplicateMessage());
        }
        // One row under id 2 proves the refused insert left nothing behind.
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Installments WHERE INSM_ID = 2").toInt(), 1);
    }

    // A file of version 9 (the current schema without the index of the rows not paid) gains that
    // index, keeps its rows, and the arrears list's rows are then read through it.
    void versionNineFileGainsTheIndexOfRowsNotPaid()
    {
        TestEnvironment env;
        // A fresh file at the current version does not match version 9. The lines below make one
        // that does by dropping the unpaid index and setting user_version to 9.
        QVERIFY(!DatabaseSchema::matches(env.db(), 9));
        // Three installments: one with the first status text, one with NULL, one with the second.
        // The expected ids "2,3" mean only the first counts as paid under notPaidCondition.
        Sql::run(env.db(), "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No, INSM_Status) VALUES (1, 1, 1, ?), "
                           "(2, 2, 1, NULL), (3, 3, 1, ?)",
                 {QStringLiteral("پرداخت شد"), QStringLiteral("پرداخت نشده")});
        Sql::run(env.db(), "DROP INDEX IX_Installments_Unpaid");
        Sql::run(env.db(), "PRAGMA user_version = 9");
        QVERIFY(DatabaseSchema::matches(env.db(), 9));
        const QStringList before = allRows(env.db());
        TDM::instance().close();

        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        QCOMPARE(Sql::scalar(env.db(), "PRAGMA user_version").toInt(), DatabaseSchema::CurrentVersion);
        QVERIFY(DatabaseSchema::matches(env.db(), DatabaseSchema::CurrentVersion));
        QCOMPARE(indexNames(env.db()), ourIndexNames());
        QCOMPARE(allRows(env.db()), before);
        QString rowsNotPaid = QStringLiteral("SELECT rowid FROM Installments s WHERE ") +
                                    DatabaseSchema::notPaidCondition(QStringLiteral("s")) +
                                    QStringLiteral(" ORDER BY s.INSM_ID LIMIT 40");
        // The whole plan must be this one step. A separate sort, a table scan or another index
        // would fail the exact comparison.
        QCOMPARE(planOf(env.db(), rowsNotPaid), QStringLiteral("SCAN s USING INDEX IX_Installments_Unpaid"));
        // QString::replace changes rowsNotPaid in place, so the subquery selects installment ids
        // instead of rowids. group_concat then joins them, expecting ids 2 and 3.
        QCOMPARE(Sql::scalar(env.db(), "SELECT group_concat(INSM_ID) FROM (" + rowsNotPaid.replace("SELECT rowid", "SELECT INSM_ID") + ")")
                     .toString(),
                 QStringLiteral("2,3"));
    }

    // A step that fails half-way leaves the file exactly as the earlier version left it.
    void failedUpgradeLeavesTheFileAtTheOldVersion()
    {
        TestEnvironment env(false);
        const QString file = versionOneDatabase();
        QVERIFY(!file.isEmpty());
        // A table in the way of the last index: every index before it is made, then the step fails.
        QVERIFY(Version1File::withConnection(file, [](QSqlDatabase &db) {
            // Tables and indexes share one namespace in SQLite. A table named like the last listed
            // index makes that CREATE INDEX fail after the earlier ones in the step have run.
            return Version1File::exec(db, QStringLiteral("CREATE TABLE %1 (x)").arg(DatabaseSchema::indexes().last().name));
        }));
        const QStringList before = rowsOfFile(file);

        // The open fails, and lastError must hold the upgrade-failure text checked on the next
        // line.
        QVERIFY(!TDM::instance().open());
        QVERIFY(TDM::instance().lastError().contains(QStringLiteral("به روزرسانی ساختار")));
        Version1File::withConnection(file, [&](QSqlDatabase &db) {
            // QCOMPARE and QVERIFY leave the enclosing function with a plain return on failure.
            // The void inner lambda lets them run inside a callback that must return bool, and the
            // outer callback still returns true.
            [&] {
                QCOMPARE(Sql::scalar(db, "PRAGMA user_version").toInt(), 1);
                // No index at all means every index made before the failure was undone with the
                // step, and user_version stayed at 1.
                QVERIFY(indexNames(db).isEmpty());
            }();
            return true;
        });
        QCOMPARE(rowsOfFile(file), before);
    }

    void unknownVersionsAreRefusedAndKept_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("message");
        // SchemaVersion + 1 is one past the version this build knows. Negative and zero versions
        // expect the other message.
        QTest::newRow("newer") << AppConstants::SchemaVersion + 1 << QStringLiteral("نسخه جدیدتری");
        QTest::newRow("much newer") << 1000 << QStringLiteral("نسخه جدیدتری");
        QTest::newRow("minus one") << -1 << QStringLiteral("شناخته شده نیست");
        QTest::newRow("zero with our mark") << 0 << QStringLiteral("شناخته شده نیست");
    }
    void unknownVersionsAreRefusedAndKept()
    {
        QFETCH(int, version);
        QFETCH(QString, message);
        TestEnvironment env(false);
        const QString file = versionOneDatabase();
        QVERIFY(!file.isEmpty());
        QVERIFY(Version1File::withConnection(file, [&](QSqlDatabase &db) {
            return Version1File::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version)) &&
                   Version1File::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        }));
        const QByteArray bytes = fileBytes(file);

        QVERIFY(!TDM::instance().open());
        QVERIFY2(TDM::instance().lastError().contains(message), qPrintable(TDM::instance().lastError()));
        QVERIFY(!TDM::instance().isOpen());
        // The refused open must not have written to the file at all, byte for byte.
        QCOMPARE(fileBytes(file), bytes);
    }

    void anotherProgramsDatabaseIsRefused()
    {
        TestEnvironment env(false);
        const QString file = versionOneDatabase();
        QVERIFY(!file.isEmpty());
        QVERIFY(Version1File::withConnection(file, [](QSqlDatabase &db) {
            // A different application_id marks the file as another program's, whatever its version
            // and rows.
            return Version1File::exec(db, "PRAGMA application_id = 1234");
        }));
        QVERIFY(!TDM::instance().open());
        QVERIFY(TDM::instance().lastError().contains(QStringLiteral("متعلق به این برنامه نیست")));
    }

    void databaseIsPrivateToItsOwner_data()
    {
        QTest::addColumn<bool>("madeBefore");
        QTest::newRow("new file") << false;
        QTest::newRow("file of the earlier version, readable by all") << true;
    }
    void databaseIsPrivateToItsOwner()
    {
        QFETCH(bool, madeBefore);
        TestEnvironment env(false);
        AppFolders::PrepareFolders();
        if (madeBefore) {
            QVERIFY(Version1File::create(AppFolders::DatabaseFile()));
            // In Qt's permission flags this is read-write for owner and user and read for group
            // and others, matching the row named readable by all.
            QVERIFY(QFile::setPermissions(AppFolders::DatabaseFile(), QFileDevice::Permissions(0x6644)));
        }
        QVERIFY(TDM::instance().open());
        // A write after opening makes SQLite use the file. It may create the -wal and -shm side
        // files checked below.
        Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code) VALUES (1)");
        const QFileDevice::Permissions p = QFile::permissions(AppFolders::DatabaseFile());
        QVERIFY(p & QFileDevice::ReadOwner);
        // The owner can read, and neither group nor others may read or write, whether the file was
        // made new or existed with wider permissions.
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        for (const char *side : {"-wal", "-shm"}) {
            const QString f = AppFolders::DatabaseFile() + side;
            // Side files are checked only when present, and only for read access by group and
            // others.
            if (QFile::exists(f))
                QVERIFY2(!(QFile::permissions(f) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), side);
        }
    }
};

QTEST_GUILESS_MAIN(MigrationTest)
#include "tst_migration.moc"
