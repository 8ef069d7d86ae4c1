// The program on either engine: the SQLite file (the default) and a PostgreSQL server, started
// for the test in a folder of its own. Each case runs on both as a table of engines.
#include "EngineEnvironment.h"
#include "PgTestServer.h"
#include "TestEnvironment.h"
#include "data/DatabaseSchema.h"
#include "data/DatabaseSettings.h"
#include "data/SchemaShape.h"
#include "data/ServerDatabase.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/TDM.h"
#include "data/WorkerConnection.h"

#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QtTest>

#include <future>
#include <thread>

class TestDatabaseEngines : public QObject
{
    Q_OBJECT

    PgTestServer m_server;

    // The shape the schema description gives: every table with its columns, every index.
    static SchemaShape describedShape()
    {
        SchemaShape shape;
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
            QStringList columns;
            for (const DatabaseSchema::Column &c : t.columns)
                columns << c.name.toLower();
            shape.tables.insert(t.name.toLower(), columns);
        }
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
            shape.indexes.insert(i.name.toLower(), {i.table.toLower(), columns, i.unique});
        }
        return shape;
    }

private slots:
    void initTestCase()
    {
        if (!m_server.start() && m_server.skipReason().isEmpty())
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
    }

#define OPEN_ENGINE(env)                                                                                               \
    QFETCH(QString, engine);                                                                                           \
    EngineEnvironment env(engine, &m_server);                                                                          \
    if (env.skipped())                                                                                                 \
        QSKIP(qPrintable(env.why()));                                                                                  \
    QVERIFY2(env.ready(), qPrintable(env.why()))

    void freshDatabaseHasTheDescribedSchema_data() { EngineEnvironment::addEngineRows(); }
    void freshDatabaseHasTheDescribedSchema()
    {
        OPEN_ENGINE(env);
        QCOMPARE(SqlDialect::of(env.db()).isServer(), engine == QLatin1String("postgresql"));
        const SchemaShape shape = SchemaShape::read(env.db());
        const QString difference = shape.differenceFrom(describedShape());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A second start finds the schema made and keeps the rows; a server database holding
    // another program's tables is refused, not filled.
    void reopeningKeepsTheData_data() { EngineEnvironment::addEngineRows(); }
    void reopeningKeepsTheData()
    {
        OPEN_ENGINE(env);
        Sql::run(env.db(), QStringLiteral("INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)"),
                 {QStringLiteral("kept"), QStringLiteral("نوشته")});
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
        const QString name = m_server.createDatabase(QStringLiteral("another_program"));
        QVERIFY2(!name.isEmpty(), qPrintable(m_server.error()));
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSql;
        settings.host = m_server.host();
        settings.port = m_server.port();
        settings.database = name;
        settings.user = m_server.user();
        DatabaseSettings::setCurrent(settings);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
            other.setHostName(settings.host);
            other.setPort(settings.port);
            other.setDatabaseName(name);
            other.setUserName(settings.user);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE accounts (id INTEGER)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const bool opened = TDM::instance().open();
        DatabaseSettings::setCurrent(std::nullopt);
        QVERIFY(!opened);
        QVERIFY(!TDM::instance().serverUnreachable());
        QCOMPARE(TDM::instance().lastError(), ServerDatabase::notOursMessage());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseEngines)
#include "tst_databaseengines.moc"
