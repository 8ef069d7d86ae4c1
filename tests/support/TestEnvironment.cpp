#include "TestEnvironment.h"
#include "PgTestServer.h"
#include "data/AppFolders.h"
#include "data/DatabaseSettings.h"
#include "data/TDM.h"
#include "reports/ReportTemplate.h"
#include "shell/Session.h"

#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace {
// The server of a test program run on PostgreSQL, started at its first environment and stopped
// when the program ends. Missing binaries end the program as skipped (ctest's SKIP_RETURN_CODE).
PgTestServer &engineServer()
{
    static PgTestServer server;
    if (!server.isRunning() && !server.start()) {
        if (!server.skipReason().isEmpty()) {
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(server.skipReason()));
            std::fflush(stderr);
            std::_Exit(TestEnvironment::SkipExitCode);
        }
        qFatal("the PostgreSQL test server did not start: %s", qPrintable(server.error()));
    }
    return server;
}
QString &serverTextOrder()
{
    static QString locale;
    return locale;
}
} // namespace

void TestEnvironment::setServerTextOrder(const QString &icuLocale) { serverTextOrder() = icuLocale; }

bool TestEnvironment::onServer()
{
    return qEnvironmentVariable("VANTOR_TEST_ENGINE") == QLatin1String("postgresql");
}

TestEnvironment::TestEnvironment(bool open)
{
    resetProcessState();
    AppFolders::setBase(m_dir.path());
    // Printing reads the templates the build wrote beside the program, not the test's folder.
    ReportTemplate::setFolder(QStringLiteral(VX_REPORT_TEMPLATE_DIR));
    if (onServer()) {
        // A database of its own for each environment, as a fresh file is.
        PgTestServer &server = engineServer();
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSql;
        settings.host = server.host();
        settings.port = server.port();
        settings.user = server.user();
        settings.database = server.createDatabase(QStringLiteral("vx_") + QUuid::createUuid().toString(QUuid::Id128).left(20),
                                                  serverTextOrder());
        if (settings.database.isEmpty())
            qFatal("test database not made on the server: %s", qPrintable(server.error()));
        DatabaseSettings::setCurrent(settings);
        // Written as a shop's desk keeps it, so that a second desk started on this folder (another
        // process) opens the same server database.
        if (!settings.save(DatabaseSettings::iniPath()))
            qFatal("server settings not written into the test folder");
    }
    if (open && !TDM::instance().open())
        qFatal("test database could not be opened: %s", qPrintable(TDM::instance().lastError()));
}

TestEnvironment::~TestEnvironment()
{
    TDM::instance().close();
    if (onServer())
        DatabaseSettings::setCurrent(std::nullopt);
    AppFolders::clearBase();
    ReportTemplate::setFolder(QString());
    resetProcessState();
}

QSqlDatabase TestEnvironment::db() const { return TDM::instance().db(); }

void TestEnvironment::setSession(const QString &userId, const QString &name, int role)
{
    Session::current().start(userId, name, role);
}

void TestEnvironment::resetProcessState()
{
    Session::current().end();
    TDM::setNewDatabaseCreated(false);
}
