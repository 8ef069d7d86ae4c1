/*
 * Runs a PostgreSQL cluster that lasts one test program. start() finds the server binaries,
 * initialises a cluster in a temporary folder, starts it on a free local port, and launches a
 * shell watcher that stops the cluster if the program dies. createDatabase() makes databases in it
 * over QPSQL, and stop() or the destructor shuts it down. When run as root, every program runs as
 * the postgres account, which owns the cluster folder.
 */
#include "PgTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUuid>
#include <QRegularExpression>

#include <algorithm>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {
// A port no one listens on now; the server takes it a moment later.
int freePort()
{
    // Port 0 lets the system choose a free local port; the probe stops listening when it goes out
    // of scope, freeing the port again.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
} // namespace

QString PgTestServer::binFolder()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Newest version first, by number: "16" comes before "9"; a folder name that is not a number
    // counts as 0 and goes last.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    // Otherwise initdb and pg_ctl from the PATH, with initdb's folder taken as the binary folder.
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!initdb.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pg_ctl")).isEmpty())
        return QFileInfo(initdb).absolutePath();
    return QString();
}

PgTestServer::PgTestServer() = default;

PgTestServer::~PgTestServer() { stop(); }

bool PgTestServer::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString exe = m_bin + QLatin1Char('/') + program;
    // As root, each program runs as postgres through runuser.
    if (m_asPostgres)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), exe} + arguments);
    else
        p.start(exe, arguments);
    // A timeout, a crash and a non-zero exit code all count as failure; the merged output becomes
    // the error text.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // A process still running after the timeout is killed, so it does not outlive this call.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
        m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

bool PgTestServer::start()
{
    if (m_running)
        return true;
    m_bin = binFolder();
    // A missing installation or driver sets the skip reason, which EngineEnvironment reports as a
    // skip; other failures set the error instead.
    if (m_bin.isEmpty()) {
        m_skipReason = QStringLiteral("PostgreSQL is not installed (no initdb/pg_ctl under /usr/lib/postgresql or on "
                                      "the PATH): run scripts/setup");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_skipReason = QStringLiteral("Qt's PostgreSQL driver QPSQL is missing (libqt6sql6-psql): run scripts/setup");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_cluster = m_dir.filePath(QStringLiteral("cluster"));
    // PostgreSQL refuses to run as root, so a root test run hands the cluster to the postgres
    // account.
    m_asPostgres = ::geteuid() == 0;
    if (m_asPostgres) {
        const passwd *pw = ::getpwnam("postgres");
        if (!pw) {
            m_skipReason = QStringLiteral("running as root and there is no \"postgres\" account to run initdb as");
            return false;
        }
        // The temporary folder is root's and private: the cluster's account must reach into it.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther);
        // initdb, run as postgres, gets a cluster folder that already exists and is owned by that
        // account.
        if (!QDir().mkdir(m_cluster) || ::chown(QFile::encodeName(m_cluster).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cluster folder not made for postgres: ") + m_cluster;
            return false;
        }
    }
    // No fsync: the cluster lives for one test run, and waiting on the disk only slows the tests.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_cluster, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), user(),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync"), QStringLiteral("--locale=C"),
              // Texts ordered by their bytes, as SQLite orders them; letters of every script known as
              // letters, as the trigram index needs to take Persian words apart.
              QStringLiteral("--lc-ctype=C.UTF-8")},
             120000))
        return false;
    // Another program may take the port between the probe and the start: try a few.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = freePort();
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(m_port)
                                    .arg(m_cluster);
        // -w makes pg_ctl wait until the server accepts connections, for up to 60 seconds; the
        // process itself is killed after 90.
        m_running = run(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), m_cluster, QStringLiteral("-o"), options, QStringLiteral("-l"),
                         m_cluster + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
                         QStringLiteral("60"), QStringLiteral("start")},
                        90000);
    }
    if (m_running)
        watchTestProgram();
    return m_running;
}

void PgTestServer::watchTestProgram()
{
    // A test that crashes (an uncaught exception, qFatal) runs no destructor: a watcher of its own
    // stops the cluster and removes its folder once the test program is gone.
    const QString asPostgres = m_asPostgres ? QStringLiteral("runuser -u postgres -- ") : QString();
    // kill -0 only tests whether the test program's process still exists; once it is gone, the
    // script stops the cluster at once and deletes the whole temporary folder.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                          "%2'%3/pg_ctl' -D '%4' -m immediate -w stop >/dev/null 2>&1; rm -rf '%5'")
                               .arg(QCoreApplication::applicationPid())
                               .arg(asPostgres, m_bin, m_cluster, m_dir.path());
    // Detached, so the watcher outlives the test program.
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
}

void PgTestServer::stop()
{
    if (!m_running)
        return;
    // Immediate: the cluster's data is thrown away with its folder.
    run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_cluster, QStringLiteral("-m"), QStringLiteral("immediate"),
                                   QStringLiteral("-w"), QStringLiteral("stop")},
        60000);
    // Cleared even when pg_ctl fails; run() keeps the failure in m_error.
    m_running = false;
}

QString PgTestServer::createDatabase(const QString &name) { return createDatabase(name, QString()); }

QString PgTestServer::createDatabase(const QString &name, const QString &icuLocale)
{
    // A language code with optional hyphenated parts: "fa-IR" passes, while "fa_IR" and anything
    // holding a quote fail, since the locale is written into the statement as text.
    static const QRegularExpression safeLocale(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$"));
    if (!icuLocale.isEmpty() && !safeLocale.match(icuLocale).hasMatch()) {
        m_error = QStringLiteral("not a locale name: ") + icuLocale;
        return QString();
    }
    // Lowercase letters, digits and underscores, not starting with a digit, at most 63 characters
    // in all.
    static const QRegularExpression safe(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!m_running || !safe.match(name).hasMatch()) {
        m_error = QStringLiteral("cannot create database ") + name;
        return QString();
    }
    // A unique connection name, so this temporary connection never replaces another connection of
    // the program.
    const QString connection = QStringLiteral("pgtest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(host());
        db.setPort(m_port);
        db.setUserName(user());
        // Connects to the postgres maintenance database that initdb creates.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            // Names are checked above: neither can be a bound value.
            ok = q.exec(icuLocale.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(name)
                                            : QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 LOCALE_PROVIDER icu "
                                                             "ICU_LOCALE '%2'")
                                                  .arg(name, icuLocale));
            if (!ok)
                m_error = q.lastError().text();
            db.close();
        } else {
            m_error = db.lastError().text();
        }
    }
    // Removed only after the block has ended and the QSqlDatabase object is gone, so no handle to
    // the connection remains.
    QSqlDatabase::removeDatabase(connection);
    return ok ? name : QString();
}
