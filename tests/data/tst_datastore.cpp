#include "TestEnvironment.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/DatabaseSchema.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class DataStoreTest : public QObject
{
    Q_OBJECT

    static QStringList folderNames() { return {"DataBase", "Images", "Export", "DWN", "Temp", "UserInfo", "FileData"}; }

private slots:
    void firstStartCreatesFoldersAndEmptyTables()
    {
        TestEnvironment env(false);
        QVERIFY(TDM::instance().open());
        QVERIFY(TDM::newDatabaseCreated());
        for (const QString &f : folderNames())
            QVERIFY2(QDir(env.folder() + f).exists(), qPrintable(f));
        QVERIFY(QFileInfo::exists(env.folder() + "DataBase/VantorInstallment.accdb"));

        // The schema's tables, each with its columns in order, all empty.
        QSqlDatabase db = env.db();
        // The search indexes are tables too, with the tables SQLite keeps for each of them.
        QStringList searchTables;
        for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
            searchTables << t.name;
        // Each table in sqlite_master is counted once, as search when its name equals a search
        // index's name or starts with that name plus an underscore (for index X, both X and X_data
        // count), and as plain otherwise.
        int plain = 0, search = 0;
        QSqlQuery all = Sql::run(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (all.next()) {
            const QString name = all.value(0).toString();
            const bool ofSearch = std::any_of(searchTables.cbegin(), searchTables.cend(),
                                              [&](const QString &t) { return name == t || name.startsWith(t + '_'); });
            ++(ofSearch ? search : plain);
        }
        // Counting plain tables catches a stray table that the per-table column loop below would
        // never visit.
        QCOMPARE(plain, int(DatabaseSchema::tables().size()));
        QCOMPARE(search, int(searchTables.size()) * 6); // the index and its data, idx, content, docsize, config
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
            QSqlQuery q = Sql::run(db, QStringLiteral("PRAGMA table_info(%1)").arg(t.name));
            int i = 0;
            while (q.next()) {
                QVERIFY(i < t.columns.size());
                QCOMPARE(q.value("name").toString(), t.columns[i].name);
                QCOMPARE(q.value("type").toString(), t.columns[i].type);
                ++i;
            }
            // Catches the opposite case, a table with fewer columns than the schema lists.
            QCOMPARE(i, t.columns.size());
            QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toInt(), 0);
        }
        QCOMPARE(Sql::scalar(db, "PRAGMA application_id").toInt(), AppConstants::ApplicationId);
        QCOMPARE(Sql::scalar(db, "PRAGMA user_version").toInt(), AppConstants::SchemaVersion);
        QCOMPARE(Sql::scalar(db, "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        QCOMPARE(Sql::scalar(db, "PRAGMA synchronous").toInt(), 2); // FULL
        // A successful open leaves nothing behind at the .creating name that creation builds the
        // file under.
        QVERIFY(!QFileInfo::exists(AppFolders::DatabaseFile() + ".creating"));
    }

    void secondStartCreatesNothingAndKeepsData()
    {
        TestEnvironment env(false);
        QVERIFY(TDM::instance().open());
        Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (?, ?)", {1, QStringLiteral("گوشی")});
        TDM::instance().close();
        // Clears the flag the first open set, so the check after the second open sees only what
        // that open reports.
        TDM::setNewDatabaseCreated(false);
        // Removing a folder shows that a reopen makes missing folders again, even though it makes
        // no new database.
        QDir(env.folder() + "Temp").removeRecursively();

        QVERIFY(TDM::instance().open());
        QVERIFY(!TDM::newDatabaseCreated());
        QVERIFY(QDir(env.folder() + "Temp").exists()); // a deleted folder comes back
        QCOMPARE(Sql::scalar(env.db(), "SELECT ARTG_Name FROM ArticleGroups").toString(), QStringLiteral("گوشی"));
    }

    void openingAgainKeepsTheConnectionOfOpenLists()
    {
        TestEnvironment env;
        for (int i = 1; i <= 3; ++i)
            Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code) VALUES (?)", {i});
        // The query is left positioned on row 1 across the reopen; if open replaced the
        // connection, the next fetch would not give row 2.
        QSqlQuery list(env.db());
        QVERIFY(list.exec("SELECT ARTG_Code FROM ArticleGroups ORDER BY ARTG_Code"));
        QVERIFY(list.next());
        QVERIFY(TDM::instance().open()); // the login dialog after a log-out
        QVERIFY(list.next());
        QCOMPARE(list.value(0).toInt(), 2);
    }

    void fileThatIsNotADatabaseIsRefusedAndKept()
    {
        TestEnvironment env(false);
        // The folders must exist before the junk can be written at the database path.
        AppFolders::PrepareFolders();
        const QByteArray junk = "this is a text file, not a database\n";
        {
            QFile f(AppFolders::DatabaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        QVERIFY(!TDM::instance().open());
        QVERIFY(TDM::instance().lastError().contains(QStringLiteral("معتبر نیست")));
        QVERIFY(!TDM::newDatabaseCreated());
        QFile f(AppFolders::DatabaseFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk); // never overwritten
    }

    void folderThatCannotBeMadeGivesPersianError()
    {
        TestEnvironment env(false);
        // A plain file where the program folder should be: no folder can be made under it, even by root.
        QFile blocker(env.folder() + "blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Any path under a plain file cannot be made as a folder, so PrepareFolders fails and open
        // reports it.
        AppFolders::setBase(env.folder() + "blocker/app");
        QVERIFY(!AppFolders::PrepareFolders());
        QVERIFY(!TDM::instance().open());
        QVERIFY(TDM::instance().lastError().contains(QStringLiteral("پوشه")));
        QVERIFY(!TDM::newDatabaseCreated());
    }

    void failedCreationLeavesNoFile()
    {
        TestEnvironment env(false);
        AppFolders::PrepareFolders();
        // A folder in the way of the file being built makes creation fail.
        QVERIFY(QDir().mkpath(AppFolders::DatabaseFile() + ".creating/blocker"));
        QString why;
        QVERIFY(!TDM::CreateDatabase(AppFolders::DatabaseFile(), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFileInfo::exists(AppFolders::DatabaseFile()));
        QVERIFY(!TDM::newDatabaseCreated());
    }

    void recognisesItsOwnDatabases()
    {
        TestEnvironment env;
        QVERIFY(TDM::IsProgramDatabase(AppFolders::DatabaseFile()));

        const QString text = env.folder() + "text.bak";
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("hello");
        t.close();
        QVERIFY(!TDM::IsProgramDatabase(text));

        const QString other = env.folder() + "other.db";
        {
            QSqlDatabase o = QSqlDatabase::addDatabase("QSQLITE", "other");
            o.setDatabaseName(other);
            QVERIFY(o.open());
            // A real SQLite file with an unrelated table: readable, but still not one of the
            // program's databases.
            QSqlQuery(o).exec("CREATE TABLE Notes (id INTEGER)");
            o.close();
        }
        // The connection is removed only after the block's QSqlDatabase has gone out of scope, as
        // Qt needs when no handle to it remains.
        QSqlDatabase::removeDatabase("other");
        QString why;
        QVERIFY(!TDM::IsProgramDatabase(other, &why));
        QVERIFY(!why.isEmpty());
    }

    void nextNumberFollowsTheLargestValue()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        // An empty table starts numbering at 1.
        QCOMPARE(Sql::nextNumber(db, "InvoiceList", "INVL_No"), 1);
        for (int no : {1, 2, 7})
            Sql::run(db, "INSERT INTO InvoiceList (INVL_No) VALUES (?)", {no});
        // The largest value 7 gives 8, whatever gaps lie below it.
        QCOMPARE(Sql::nextNumber(db, "InvoiceList", "INVL_No"), 8);
        Sql::run(db, "DELETE FROM InvoiceList WHERE INVL_No = ?", {7});
        // After deleting 7 the largest is 2, so the next number is 3.
        QCOMPARE(Sql::nextNumber(db, "InvoiceList", "INVL_No"), 3); // a deleted last number is handed out again
        Sql::run(db, "INSERT INTO Stocks (STOK_DOC_No, STOK_DOC_Type) VALUES (5, 'BUY'), (2, 'FIRST')");
        // Only rows whose type is FIRST count: the largest there is 2, so 3, and the BUY row's 5
        // is ignored.
        QCOMPARE(Sql::nextNumber(db, "Stocks", "STOK_DOC_No", "STOK_DOC_Type", QStringLiteral("FIRST")), 3);
        // A table name that is not a plain identifier throws before any SQL runs, so nothing is
        // dropped.
        QVERIFY_THROWS_EXCEPTION(DbError, Sql::nextNumber(db, "Stocks; DROP TABLE Users", "STOK_ID"));
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        Sql::run(db, "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (1, 'old')");
        try {
            // The failing insert throws before commit, so tx is destroyed uncommitted and rolls
            // back the earlier DELETE.
            SqlTransaction tx(db);
            Sql::run(db, "DELETE FROM ArticleGroups");
            Sql::run(db, "INSERT INTO NoSuchTable VALUES (1)");
            tx.commit();
            QFAIL("the failing statement should have thrown");
        } catch (const DbError &e) {
            QVERIFY(!e.userMessage().isEmpty());
        }
        // The row deleted inside the transaction is back, which shows that the rollback took
        // place.
        QCOMPARE(Sql::scalar(db, "SELECT ARTG_Name FROM ArticleGroups").toString(), QStringLiteral("old"));
    }

    void valuesAreBoundNotSpliced()
    {
        TestEnvironment env;
        const QString evil = QStringLiteral("x'); DROP TABLE Users; --");
        Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (?, ?)", {1, evil});
        QCOMPARE(Sql::scalar(env.db(), "SELECT ARTG_Name FROM ArticleGroups WHERE ARTG_Name = ?", {evil}).toString(), evil);
        // The table named in the bound text still exists, so the value was stored as text and not
        // run as SQL.
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Users'").toInt(), 1);
    }

    void textOfStoredValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        // A double with no fraction is written without a decimal point.
        QTest::newRow("whole double") << QVariant(1250000.0) << "1250000";
        QTest::newRow("fraction") << QVariant(12.5) << "12.5";
        QTest::newRow("text") << QVariant(QStringLiteral("آقا")) << QStringLiteral("آقا");
        // A byte array is turned into its text as it is.
        QTest::newRow("bytes") << QVariant(QByteArray("pic.png")) << "pic.png";
    }
    void textOfStoredValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(Sql::text(value), text);
    }
};

// The tests run without a GUI application, since only the database and files are exercised.
QTEST_GUILESS_MAIN(DataStoreTest)
#include "tst_datastore.moc"
