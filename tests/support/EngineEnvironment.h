#pragma once
#include "TestEnvironment.h"
#include "data/DatabaseSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class PgTestServer;

// A test's program folder with the program's database open on one engine: a fresh SQLite file,
// or a fresh database on the test's PostgreSQL server chosen through DatabaseSettings, as a shop
// with a server has it. Tests run a table of engines through it:
//   QTest::addColumn<QString>("engine"); QTest::newRow("sqlite") << "sqlite"; ...postgresql
// and in the test: EngineEnvironment env(engine, server()); if (!env.ready()) QSKIP(...).
class EngineEnvironment
{
public:
    EngineEnvironment(const QString &engine, PgTestServer *server);
    ~EngineEnvironment();

    // False when the engine could not be had; why() says (the server's skip reason, or the failure).
    bool ready() const { return m_ready; }
    // True when not ready because PostgreSQL is not installed: the test skips rather than fails.
    bool skipped() const { return m_skipped; }
    QString why() const { return m_why; }

    QSqlDatabase db() const { return m_env.db(); }
    QString folder() const { return m_env.folder(); }
    bool isServer() const { return m_settings.isServer(); }
    // The settings this environment opened the server with (none for SQLite).
    DatabaseSettings settings() const { return m_settings; }

    // The rows of the engines: "sqlite" and "postgresql".
    static void addEngineRows();

private:
    TestEnvironment m_env{false};
    DatabaseSettings m_settings;
    bool m_ready = false;
    bool m_skipped = false;
    QString m_why;
};
