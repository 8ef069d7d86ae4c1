/*
 * Makes the settings for the engine named by a data row current and opens TDM on them, recording
 * readiness or the reason it failed; the destructor closes TDM and clears the shared current
 * settings.
 */
#include "EngineEnvironment.h"
#include "PgTestServer.h"
#include "data/TDM.h"

#include <QTest>
#include <QUuid>

EngineEnvironment::EngineEnvironment(const QString &engine, PgTestServer *server)
{
    if (engine == QLatin1String("postgresql")) {
        if (!server || !server->isRunning()) {
            // Skipped only when a server exists and gives a skip reason; no server, or a server
            // that failed to start, fails the test instead.
            m_skipped = server && !server->skipReason().isEmpty();
            m_why = !server ? QStringLiteral("no server") : m_skipped ? server->skipReason() : server->error();
            return;
        }
        // A database of its own per test case, so that no case sees another's rows.
        const QString name = server->createDatabase(
            QStringLiteral("vx_") + QUuid::createUuid().toString(QUuid::Id128).left(20));
        // Empty when the server refused; the 23-character name fits the server's name rule.
        if (name.isEmpty()) {
            m_why = server->error();
            return;
        }
        m_settings.engine = DatabaseSettings::Engine::PostgreSql;
        m_settings.host = server->host();
        m_settings.port = server->port();
        m_settings.database = name;
        m_settings.user = server->user();
        DatabaseSettings::setCurrent(m_settings);
    } else {
        DatabaseSettings::setCurrent(m_settings);
    }
    m_ready = TDM::instance().open();
    if (!m_ready)
        m_why = TDM::instance().lastError();
}

EngineEnvironment::~EngineEnvironment()
{
    TDM::instance().close();
    DatabaseSettings::setCurrent(std::nullopt);
}

void EngineEnvironment::addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}
