// The program on either engine: the SQLite file (the default) and a PostgreSQL server, started
// for the test in a folder of its own. Each case runs on both as a table of engines.
#include "EngineEnvironment.h"
#include "PgTestServer.h"
#include "TestEnvironment.h"
#include "data/AppConstants.h"
#include "data/AppFolders.h"
#include "data/ServerConnectionCheck.h"
#include "data/DatabaseSchema.h"
#include "data/DatabaseSettings.h"
#include "data/DbError.h"
#include "data/SchemaShape.h"
#include "data/ServerDatabase.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/TDM.h"
#include "data/WorkerConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QSettings>
#include <QSqlError>
#include <QtTest>

#include <future>
#include <thread>

// Runs the database layer against both engines: every case with a matching _data function runs
// once per engine row, and the cases without one need the PostgreSQL server and skip when it is
// not running. The server is started once in initTestCase and shared by all cases through
// m_server.
class TestDatabaseEngines : public QObject
{
    Q_OBJECT

    PgTestServer m_server;

    // The shape the schema description gives: every table with its columns, every index.
    static SchemaShape describedShape()
    {
        // Builds the expected shape from the schema description with every name lowered, so the
        // comparison with what is read back does not depend on case; PostgreSQL folds unquoted
        // identifiers to lower case.
        SchemaShape shape;
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
            QStringList columns;
            for (const DatabaseSchema::Column &c : t.columns)
                columns << c.name.toLower();
            shape.tables.insert(t.name.toLower(), columns);
        }
        // Search tables are entered in the same table map as ordinary tables, so the database's
        // list of tables must hold both kinds.
        for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables()) {
            QStringList columns;
            for (const QString &c : t.columns)
                columns << c.toLower();
            shape.tables.insert(t.name.toLower(), columns);
        }
        for (const DatabaseSchema::Index &i : DatabaseSchema::indexes()) {
            QStringList columns;
            for (const QString &c : i.columns)
                columns << c.toLower();
            // Each index is keyed by its lowered name and records its table, its ordered columns
            // and whether it is unique, so a difference in any of these shows up.
            shape.indexes.insert(i.name.toLower(), {i.table.toLower(), columns, i.unique});
        }
        return shape;
    }

private slots:
    void initTestCase()
    {
        // Fails the run only when the server did not start and gave no skip reason. With a reason,
        // the suite goes on, and the server-only cases skip by checking isRunning.
        if (!m_server.start() && m_server.skipReason().isEmpty())
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
    }

// Declares the local `engine` from the data row, which the case body may use afterwards. The skip
// check comes before the readiness check, so an engine that cannot be used is skipped rather than
// failed.
#define OPEN_ENGINE(env)                                                                                               \
    QFETCH(QString, engine);                                                                                           \
    EngineEnvironment env(engine, &m_server);                                                                          \
    if (env.skipped())                                                                                                 \
        QSKIP(qPrintable(env.why()));                                                                                  \
    QVERIFY2(env.ready(), qPrintable(env.why()))

    // Adds one row per engine under the column `engine` that OPEN_ENGINE fetches; the other _data
    // functions below do the same.
    void freshDatabaseHasTheDescribedSchema_data() { EngineEnvironment::addEngineRows(); }
    void freshDatabaseHasTheDescribedSchema()
    {
        OPEN_ENGINE(env);
        // The dialect must report a server exactly for the postgresql row, and a file engine for
        // the SQLite row.
        QCOMPARE(SqlDialect::of(env.db()).isServer(), engine == QLatin1String("postgresql"));
        const SchemaShape shape = SchemaShape::read(env.db());
        // differenceFrom returns empty text when the shapes match; otherwise its text becomes the
        // failure message.
        const QString difference = shape.differenceFrom(describedShape());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A second start finds the schema made and keeps the rows; a server database holding
    // another program's tables is refused, not filled.
    void reopeningKeepsTheData_data() { EngineEnvironment::addEngineRows(); }
    void reopeningKeepsTheData()
    {
        OPEN_ENGINE(env);
        // The value is non-Latin text, so the round trip also checks that the text survives
        // storage unchanged on both engines.
        Sql::run(env.db(), QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)"),
                 {QStringLiteral("kept"), QStringLiteral("نوشته")});
        // Closing and opening again goes through the same TDM::open path as a program start, so
        // that path must find the existing schema and keep its rows rather than recreate it.
        TDM::instance().close();
        QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
        QCOMPARE(Sql::scalar(TDM::instance().db(), QStringLiteral("SELECT OPT_Value FROM Options WHERE OPT_Name = ?"),
                             {QStringLiteral("kept")})
                     .toString(),
                 QStringLiteral("نوشته"));
    }

    void serverDatabaseOfAnotherProgramIsRefused()
    {
        if (!m_server.isRunning())
            QSKIP(qPrintable(m_server.skipReason()));
        TestEnvironment env(false);
        // createDatabase returns an empty name on failure, with the reason in error().
        const QString name = m_server.createDatabase(QStringLiteral("another_program"));
        QVERIFY2(!name.isEmpty(), qPrintable(m_server.error()));
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSql;
        settings.host = m_server.host();
        settings.port = m_server.port();
        settings.database = name;
        settings.user = m_server.user();
        // From here TDM::open uses these settings instead of the default SQLite file.
        DatabaseSettings::setCurrent(settings);
        {
            // The handle lives in its own block so it is destroyed before removeDatabase below; Qt
            // warns when a connection is removed while a QSqlDatabase still refers to it.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
            other.setHostName(settings.host);
            other.setPort(settings.port);
            other.setDatabaseName(name);
            other.setUserName(settings.user);
            QVERIFY(other.open());
            // A foreign table and no mark row make the database look like another program's, so
            // open must refuse it rather than add its own tables.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE accounts (id INTEGER)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const bool opened = TDM::instance().open();
        // The current settings are cleared before any check, so a failing QVERIFY, which returns
        // at once, does not leave the server settings active for later cases.
        DatabaseSettings::setCurrent(std::nullopt);
        QVERIFY(!opened);
        // A refusal must be told apart from a server that cannot be reached, since only the latter
        // is reported as unreachable.
        QVERIFY(!TDM::instance().serverUnreachable());
        QCOMPARE(TDM::instance().lastError(), ServerDatabase::notOursMessage());
    }

    // A server database a desk of schema 9 made gains the index of the rows not paid at the next
    // start, keeps its rows and is marked with the current version; the connection check calls it
    // ready meanwhile. A second start finds nothing more to do.
    void serverDatabaseOfVersionNineIsUpgraded()
    {
        if (!m_server.isRunning())
            QSKIP(qPrintable(m_server.skipReason()));
        TestEnvironment env(false);
        const QString name = m_server.createDatabase(QStringLiteral("version_nine"));
        QVERIFY2(!name.isEmpty(), qPrintable(m_server.error()));
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSql;
        settings.host = m_server.host();
        settings.port = m_server.port();
        settings.database = name;
        settings.user = m_server.user();
        {
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("nine"));
            ServerDatabase::configure(old, settings);
            QVERIFY(old.open());
            QSqlQuery q(old);
            // Creates the tables as schema version 9 described them, with the statements written
            // for PostgreSQL.
            for (const QString &statement : DatabaseSchema::creationStatements(SqlDialect(SqlDialect::Engine::PostgreSql), 9))
                QVERIFY2(q.exec(statement), qPrintable(statement + q.lastError().text()));
            // The mark row names this application with version 9, so the database reads as one of
            // its own at an older version and is upgraded rather than refused.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (application_id, version) VALUES (%2, 9)")
                               .arg(SqlDialect::markTable())
                               .arg(AppConstants::ApplicationId)));
            // One row with a status and one with NULL status; the count of 2 after the upgrade
            // shows that the upgrade kept both.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No, INSM_Status) "
                                          "VALUES (1, 1, 1, 'x'), (2, 2, 1, NULL)")));
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("nine"));
        // The connection check must accept an older marked version as ready; the upgrade itself
        // happens only at open.
        QCOMPARE(ServerConnectionCheck::check(settings).outcome, ServerConnectionCheck::Outcome::Ready);
        DatabaseSettings::setCurrent(settings);
        const bool opened = TDM::instance().open();
        DatabaseSettings::setCurrent(std::nullopt);
        QVERIFY2(opened, qPrintable(TDM::instance().lastError()));
        const QSqlDatabase db = TDM::instance().db();
        QCOMPARE(ServerDatabase::markedVersion(db), DatabaseSchema::CurrentVersion);
        const QString difference = SchemaShape::read(db).differenceFrom(describedShape());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Installments")).toInt(), 2);
        // Reads the partial index's WHERE clause back from PostgreSQL's catalog; pg_get_expr turns
        // the stored predicate into text.
        const QString predicate =
            Sql::scalar(db, QStringLiteral("SELECT pg_get_expr(ix.indpred, ix.indrelid) FROM pg_index ix JOIN pg_class c "
                                           "ON c.oid = ix.indexrelid WHERE c.relname = 'ix_installments_unpaid'"))
                .toString();
        QVERIFY2(predicate.contains(QStringLiteral("insm_status IS NULL")), qPrintable(predicate));
        // A second open of the already upgraded database must succeed and leave the mark at the
        // current version.
        TDM::instance().close();
        DatabaseSettings::setCurrent(settings);
        const bool again = TDM::instance().open();
        DatabaseSettings::setCurrent(std::nullopt);
        QVERIFY2(again, qPrintable(TDM::instance().lastError()));
        QCOMPARE(ServerDatabase::markedVersion(TDM::instance().db()), DatabaseSchema::CurrentVersion);
        TDM::instance().close();
    }

    // The rows one desk writes are what a worker of the same desk reads: on a server the worker
    // is named by the server's database and reaches the same one.
    void workerReadsTheSameDatabase_data() { EngineEnvironment::addEngineRows(); }
    void workerReadsTheSameDatabase()
    {
        OPEN_ENGINE(env);
        Sql::run(env.db(), QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)"),
                 {QStringLiteral("seen"), QStringLiteral("از پنجره")});
        // The worker is given only this name and must reach the same database with it.
        const QString name = TDM::instance().db().databaseName();
        // The lambda runs on another thread, because a Qt connection can be used only from the
        // thread that made it. get() waits for the result, and a closed worker yields a marker
        // text, so its failure shows in the comparison.
        const QString read = std::async(std::launch::async, [name] {
                                 WorkerConnection worker(name);
                                 if (!worker.isOpen())
                                     return QStringLiteral("not open");
                                 return Sql::scalar(worker.db(), QStringLiteral("SELECT OPT_Value FROM Options WHERE OPT_Name = ?"),
                                                    {QStringLiteral("seen")})
                                     .toString();
                             }).get();
        QCOMPARE(read, QStringLiteral("از پنجره"));
    }

    // Where the engines differ, the dialect's statements mean the same on both.
    void dialectStatementsMeanTheSame_data() { EngineEnvironment::addEngineRows(); }
    void dialectStatementsMeanTheSame()
    {
        OPEN_ENGINE(env);
        const SqlDialect dialect = TDM::instance().dialect();
        const QStringList columns{QStringLiteral("OPT_Name"), QStringLiteral("OPT_Value")};
        // The upsert is keyed on OPT_Name: the second call with the same key replaces the value
        // instead of adding a row.
        const QString upsert = dialect.upsert(QStringLiteral("Options"), columns, {QStringLiteral("OPT_Name")});
        Sql::run(env.db(), upsert, {QStringLiteral("Shop"), QStringLiteral("first")});
        Sql::run(env.db(), upsert, {QStringLiteral("Shop"), QStringLiteral("Second Name")});
        // Only one row exists here, which holds only when Options starts empty on a fresh
        // database.
        QCOMPARE(Sql::scalar(env.db(), QStringLiteral("SELECT count(*) FROM Options")).toInt(), 1);
        QCOMPARE(Sql::scalar(env.db(), QStringLiteral("SELECT OPT_Value FROM Options WHERE OPT_Name = ?"), {QStringLiteral("Shop")})
                     .toString(),
                 QStringLiteral("Second Name"));

        // Latin case is ignored alike; the place of a text counts from one, zero when absent.
        const QString like = QStringLiteral("SELECT count(*) FROM Options WHERE ") + dialect.likeIgnoringCase(QStringLiteral("OPT_Value"));
        // Patterns in lower and upper case both match the stored "Second Name", and an absent word
        // matches nothing.
        QCOMPARE(Sql::scalar(env.db(), like, {QStringLiteral("%second n%")}).toInt(), 1);
        QCOMPARE(Sql::scalar(env.db(), like, {QStringLiteral("%SECOND%")}).toInt(), 1);
        QCOMPARE(Sql::scalar(env.db(), like, {QStringLiteral("%third%")}).toInt(), 0);
        const QString place = QStringLiteral("SELECT ") + dialect.position(QStringLiteral("?"), QStringLiteral("OPT_Value")) +
                              QStringLiteral(" FROM Options");
        // The position counts from one: in "Second Name", "Second " takes 7 characters, so "Name"
        // starts at 8.
        QCOMPARE(Sql::scalar(env.db(), place, {QStringLiteral("Name")}).toInt(), 8);
        QCOMPARE(Sql::scalar(env.db(), place, {QStringLiteral("none")}).toInt(), 0);

        // A second row under a unique key is told as one, with the message of a number taken.
        try {
            // A plain INSERT with the same key must throw DbError; reaching QFAIL means the
            // duplicate was stored.
            Sql::run(env.db(), QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)"),
                     {QStringLiteral("Shop"), QStringLiteral("again")});
            QFAIL("a second row under a unique key was stored");
        } catch (const DbError &e) {
            QCOMPARE(e.userMessage(), Sql::duplicateMessage());
        }
    }

    // A write that another desk's lock keeps waiting past its wait fails as one to retry, on both
    // engines (SQLite busy, PostgreSQL lock not available), and is not mistaken for a duplicate.
    void waitingOnAnotherDeskIsRetryable_data() { EngineEnvironment::addEngineRows(); }
    void waitingOnAnotherDeskIsRetryable()
    {
        OPEN_ENGINE(env);
        const SqlDialect dialect = TDM::instance().dialect();
        Sql::run(env.db(), QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES ('a', '1')"));
        QSqlQuery holder(env.db());
        // The holder opens a write transaction and updates the row, keeping a write lock on it
        // until COMMIT below.
        QVERIFY(holder.exec(dialect.beginWrite()));
        QVERIFY(holder.exec(QStringLiteral("UPDATE Options SET OPT_Value = '2' WHERE OPT_Name = 'a'")));
        QSqlError refused;
        {
            // A second connection to the same database, opened on this thread, plays the other
            // desk.
            WorkerConnection other(TDM::instance().db().databaseName());
            QVERIFY(other.isOpen());
            QSqlQuery q(other.db());
            // Limits the wait to 200 ms on each engine, so the blocked write fails quickly instead
            // of waiting for the holder.
            QVERIFY(q.exec(dialect.isServer() ? QStringLiteral("SET lock_timeout = 200") : QStringLiteral("PRAGMA busy_timeout = 200")));
            // The && skips the UPDATE when beginWrite already fails; either failure counts as
            // refused.
            const bool wrote = q.exec(dialect.beginWrite()) &&
                               q.exec(QStringLiteral("UPDATE Options SET OPT_Value = '3' WHERE OPT_Name = 'a'"));
            QVERIFY(!wrote);
            // The error is taken before ROLLBACK, which would otherwise replace lastError; the
            // rollback's own result is not checked.
            refused = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
        }
        // The holder commits only after the other connection has gone, so the test itself cannot
        // deadlock.
        QVERIFY(holder.exec(QStringLiteral("COMMIT")));
        QVERIFY2(dialect.isRetryable(refused), qPrintable(refused.nativeErrorCode() + QLatin1Char(' ') + refused.text()));
        QVERIFY(!dialect.isUniqueViolation(refused));
    }

    // The desk's server settings in the INI: read back as written, the password never in the
    // clear, and one sealed under another machine's key (or typed in clear by hand) not taken.
    void settingsKeepThePasswordSealed()
    {
        TestEnvironment env(false);
        const QString file = env.folder() + QStringLiteral("Database.ini");
        // With no file present, load falls back to the SQLite engine.
        QCOMPARE(DatabaseSettings::load(file).engine, DatabaseSettings::Engine::Sqlite);

        DatabaseSettings s;
        s.engine = DatabaseSettings::Engine::PostgreSql;
        s.host = QStringLiteral("192.168.1.20");
        s.port = 6543;
        s.database = QStringLiteral("shop");
        s.user = QStringLiteral("desk");
        s.password = QStringLiteral("رمز-Secret-9");
        QString why;
        QVERIFY2(s.save(file, &why), qPrintable(why));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray text = raw.readAll();
        // The password's text must not appear in the file; only the sealed form, with its prefix,
        // is written.
        QVERIFY(!text.contains("Secret"));
        QVERIFY(text.contains("vx1:"));
        // The file must carry no group or other read permission.
        QCOMPARE(raw.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        const DatabaseSettings back = DatabaseSettings::load(file);
        QVERIFY(back.isServer());
        QCOMPARE(back.host, s.host);
        QCOMPARE(back.port, 6543);
        QCOMPARE(back.database, s.database);
        QCOMPARE(back.user, s.user);
        QCOMPARE(back.password, s.password);
        QVERIFY(!back.passwordUnreadable);

        // The same file on another machine: that machine's key does not open the password.
        {
            // A second environment stands for another machine: the host is still read, but the
            // password comes back empty and flagged as unreadable.
            TestEnvironment elsewhere(false);
            const DatabaseSettings there = DatabaseSettings::load(file);
            QVERIFY(there.passwordUnreadable);
            QVERIFY(there.password.isEmpty());
            QCOMPARE(there.host, s.host);
        }
        AppFolders::setBase(env.folder()); // the other machine's folder went with it
        {
            // The QSettings lives in its own block, so its write reaches the file when it is
            // destroyed, before load reads it.
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Database/Password"), QStringLiteral("typed-in-clear"));
        }
        // A value without the sealed form is not accepted as a password, even though it is
        // readable text.
        const DatabaseSettings typed = DatabaseSettings::load(file);
        QVERIFY(typed.passwordUnreadable);
        QVERIFY(typed.password.isEmpty());
    }

    // A server that does not answer is told as unreachable (the login window offers the
    // settings then), in Persian, without waiting long.
    void unreachableServerIsTold()
    {
        // Without the driver, open could not report an unreachable server, so the case skips.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("Qt's PostgreSQL driver QPSQL is missing (libqt6sql6-psql)");
        TestEnvironment env(false);
        // Listening on port 0 takes a free port, and closing it at once leaves a local port where
        // a connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSql;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.database = QStringLiteral("shop");
        settings.user = QStringLiteral("desk");
        DatabaseSettings::setCurrent(settings);
        QElapsedTimer clock;
        clock.start();
        const bool opened = TDM::instance().open();
        DatabaseSettings::setCurrent(std::nullopt);
        QVERIFY(!opened);
        QVERIFY(TDM::instance().serverUnreachable());
        // startsWith allows detail to follow the unreachable message.
        QVERIFY(TDM::instance().lastError().startsWith(ServerDatabase::unreachableMessage()));
        // The refused connection must be reported within 10 seconds rather than after a long
        // connect timeout.
        QVERIFY(clock.elapsed() < 10000);
    }
};

// Builds a main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseEngines)
#include "tst_databaseengines.moc"
