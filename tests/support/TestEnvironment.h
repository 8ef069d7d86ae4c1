#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder with its own database for one test (or one test case).
// Resets the session and hand-over values; the folder is removed afterwards.
// With VANTOR_TEST_ENGINE=postgresql the database is a fresh one on a PostgreSQL server the
// test program starts once (PgTestServer): the core's store tests run on both engines so.
class TestEnvironment
{
public:
    // open: prepare the folders and open (creating) the database at once.
    explicit TestEnvironment(bool open = true);
    ~TestEnvironment();

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QSqlDatabase db() const;
    bool isValid() const { return m_dir.isValid(); }

    // Logs a session in without the login dialog.
    static void setSession(const QString &userId, const QString &name, int role);
    // No session, and no database created by this run.
    static void resetProcessState();

    // On the server: the databases made from now on order texts by ICU's rules for this locale
    // (empty: by bytes, the test cluster's own order).
    static void setServerTextOrder(const QString &icuLocale);

    // Whether this run keeps its databases on the test server.
    static bool onServer();
    // The exit code of a server run on a machine without PostgreSQL: ctest counts it as skipped.
    static constexpr int SkipExitCode = 77;

private:
    QTemporaryDir m_dir;
};
