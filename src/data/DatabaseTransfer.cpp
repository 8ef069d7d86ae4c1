/*
 * Copies a shop's data between a SQLite file and a PostgreSQL server on connections made for the
 * single call, so that each step can run on a worker thread. Each call opens a source and a target
 * through OwnConnection and hands both to DatabaseCopy::copy with a target mode (empty server,
 * empty tables or replace). The destructors then close and remove the connections. snapshotServer
 * first builds an empty file of the current schema with createEmptyFile and then fills it, and a
 * failed snapshot removes the files it left.
 */
#include "DatabaseTransfer.h"
#include "AppConstants.h"
#include "DatabaseSchema.h"
#include "PrivateFile.h"
#include "ServerConnectionCheck.h"
#include "ServerDatabase.h"
#include "SqlDialect.h"
#include "TDM.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// A connection of this thread, removed when it goes.
class OwnConnection
{
public:
    // A fresh UUID in the name keeps the connections of separate calls and threads apart; the
    // driver is only registered here, and nothing is opened.
    explicit OwnConnection(const QString &driver)
        : m_name(QStringLiteral("vxTransfer-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase::addDatabase(driver, m_name);
    }
    ~OwnConnection()
    {
        {
            // The local handle is dropped in its own scope before removeDatabase, because Qt warns
            // when a handle to a connection being removed is still alive.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false returns the handle without trying to open it.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool openFile(const QString &file, QString *why)
    {
        QSqlDatabase d = db();
        d.setDatabaseName(file);
        // The connection is configured only once it is open; if either step fails, *why gets a
        // Persian heading followed by the driver's last error.
        if (d.open() && TDM::configureConnection(d))
            return true;
        if (why)
            *why = QStringLiteral("فایل پایگاه داده باز نشد.\n") + d.lastError().text();
        return false;
    }
    bool openServer(const DatabaseSettings &server, QString *why)
    {
        QSqlDatabase d = db();
        ServerDatabase::configure(d, server);
        if (d.open())
            return true;
        if (why)
            *why = ServerDatabase::unreachableMessage() + QLatin1Char('\n') + ServerConnectionCheck::reasonOf(d.lastError().text());
        return false;
    }

private:
    QString m_name;
};

} // namespace

bool DatabaseTransfer::createEmptyFile(const QString &file, QString *why)
{
    // An existing file is never reused or overwritten; it fails the same way as a file that could
    // not be made.
    if (QFile::exists(file) || !PrivateFile::createEmpty(file)) {
        if (why)
            *why = QStringLiteral("فایل %1 ساخته نشد.").arg(file);
        return false;
    }
    bool ok = false;
    {
        OwnConnection conn(QStringLiteral("QSQLITE"));
        QSqlDatabase db = conn.db();
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // The file gets the program's mark and CurrentVersion, and then one transaction for
            // all creation statements, so COMMIT runs only if every statement succeeded.
            ok = q.exec(QStringLiteral("PRAGMA application_id = %1").arg(AppConstants::ApplicationId)) &&
                 q.exec(QStringLiteral("PRAGMA user_version = %1").arg(DatabaseSchema::CurrentVersion)) &&
                 q.exec(QStringLiteral("BEGIN"));
            for (const QString &statement : DatabaseSchema::creationStatements(SqlDialect())) {
                // The loop stops at the first failed statement, and ok then skips COMMIT.
                if (!ok)
                    break;
                ok = q.exec(statement);
            }
            ok = ok && q.exec(QStringLiteral("COMMIT"));
            if (!ok && why)
                *why = QStringLiteral("ساختار فایل پایگاه داده ساخته نشد.\n") + q.lastError().text();
        } else if (why) {
            *why = db.lastError().text();
        }
    }
    if (!ok) {
        // On any failure the file and its rollback journal are removed. The connection scope has
        // already ended here, so the file is no longer held open.
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
    }
    return ok;
}

DatabaseCopy::Outcome DatabaseTransfer::moveFileToServer(const QString &file, const DatabaseSettings &server,
                                                         DatabaseCopy::Comparison *checked, QString *why,
                                                         const DatabaseCopy::Progress &progress,
                                                         const DatabaseCopy::Cancelled &cancelled)
{
    OwnConnection source(QStringLiteral("QSQLITE"));
    OwnConnection target(QStringLiteral("QPSQL"));
    // The file is opened first; whichever open fails leaves its reason in *why, and nothing is
    // copied.
    if (!source.openFile(file, why) || !target.openServer(server, why))
        return DatabaseCopy::Outcome::Failed;
    // EmptyServer mode: the server database must hold no table. checked is passed on to copy
    // unchanged.
    return DatabaseCopy::copy(source.db(), target.db(), DatabaseCopy::Target::EmptyServer, checked, why, progress,
                              cancelled);
}

bool DatabaseTransfer::snapshotServer(const DatabaseSettings &server, const QString &file, QString *why,
                                      const DatabaseCopy::Progress &progress, const DatabaseCopy::Cancelled &cancelled)
{
    // Because createEmptyFile refuses an existing path, a snapshot never writes over a file that
    // is already there.
    if (!createEmptyFile(file, why))
        return false;
    DatabaseCopy::Outcome outcome = DatabaseCopy::Outcome::Failed;
    {
        // Both connections are scoped so that they are closed and removed before the files below
        // are deleted or synced.
        OwnConnection source(QStringLiteral("QPSQL"));
        OwnConnection target(QStringLiteral("QSQLITE"));
        if (source.openServer(server, why) && target.openFile(file, why)) {
            outcome = DatabaseCopy::copy(source.db(), target.db(), DatabaseCopy::Target::EmptyTables, nullptr, why,
                                         progress, cancelled);
            // A single file again, as the program's backups are: the log folded in and gone.
            if (outcome == DatabaseCopy::Outcome::Done &&
                !QSqlQuery(target.db()).exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
                outcome = DatabaseCopy::Outcome::Failed;
        }
    }
    if (outcome != DatabaseCopy::Outcome::Done) {
        // The file goes together with its WAL, shared-memory and journal side files, whichever of
        // them the failed or cancelled copy left.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        return false;
    }
    // A finished copy still reports failure when PrivateFile::sync of the file fails.
    return PrivateFile::sync(file);
}

bool DatabaseTransfer::replaceServerData(const QString &file, const DatabaseSettings &server, QString *why,
                                         const DatabaseCopy::Progress &progress, const DatabaseCopy::Cancelled &cancelled)
{
    OwnConnection source(QStringLiteral("QSQLITE"));
    OwnConnection target(QStringLiteral("QPSQL"));
    if (!source.openFile(file, why) || !target.openServer(server, why))
        return false;
    // Replace mode; any outcome other than Done, a cancel included, is returned as false.
    return DatabaseCopy::copy(source.db(), target.db(), DatabaseCopy::Target::Replace, nullptr, why, progress,
                              cancelled) == DatabaseCopy::Outcome::Done;
}
