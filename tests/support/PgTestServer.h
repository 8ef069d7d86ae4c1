#pragma once
#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL cluster for one test program: initdb into a temporary folder, the server
// on a free port of 127.0.0.1 with its socket in that folder, stopped and removed at the end.
// initdb refuses root, so under root (as CI runs) the cluster belongs to the "postgres" account
// and every server command runs through runuser.
// A test program that crashes leaves no server behind: a small watcher stops it when the program
// is gone.
// When the machine has no PostgreSQL binaries (or no such account under root) the server does not
// start and skipReason() tells why: tests then QSKIP with it, they neither fail nor pass silently.
class PgTestServer
{
public:
    PgTestServer();
    ~PgTestServer();
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;

    // Starts the cluster; false with skipReason() (binaries missing) or error() (they failed).
    bool start();
    bool isRunning() const { return m_running; }
    QString skipReason() const { return m_skipReason; }
    QString error() const { return m_error; }

    // Makes a new empty database owned by user(); empty answer (and error()) on failure.
    // Names are the test's own: lower-case letters, digits and underscores only.
    QString createDatabase(const QString &name);
    // The same with the texts ordered by ICU's rules for `icuLocale` (e.g. "fa-IR") by default, as
    // a shop's server may have been set up, instead of the cluster's byte order.
    QString createDatabase(const QString &name, const QString &icuLocale);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("vantor_test"); }

    // The binaries' folder (the newest /usr/lib/postgresql/N/bin, else initdb on the PATH); empty
    // when none is installed.
    static QString binFolder();

private:
    bool run(const QString &program, const QStringList &arguments, int timeoutMs);
    void stop();
    void watchTestProgram();

    QTemporaryDir m_dir;
    QString m_cluster;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    bool m_asPostgres = false;
    QString m_skipReason;
    QString m_error;
};
