#include "DatabaseBackup.h"
#include "AppConstants.h"
#include "AppFolders.h"
#include "HandOver.h"
#include "TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Forces a file's bytes to the disk before it is renamed into place.
bool syncFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(f.handle()) == 0;
#else
    return f.flush();
#endif
}

// Makes a rename inside the folder durable.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Replaces `to` by `from` in one step (also over an existing file).
bool replaceFile(const QString &from, const QString &to, QString *why)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec && why)
        *why = QString::fromStdString(ec.message());
    return !ec;
}

// SQLite's side files of a database that is closed: none may outlive the file they belong to.
void removeLogsOf(const QString &file)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// Removes a database file that was never put in place, with the side files SQLite may have made.
void removeWithSideFiles(const QString &file)
{
    QFile::remove(file);
    removeLogsOf(file);
}

// Gives `file` a second name: a hard link where the disk allows it, a synced copy otherwise.
bool keepSecondName(const QString &file, const QString &secondName)
{
    std::error_code ec;
    std::filesystem::create_hard_link(std::filesystem::path(QFile::encodeName(file).toStdString()),
                                      std::filesystem::path(QFile::encodeName(secondName).toStdString()), ec);
    if (!ec)
        return true;
    QFile::remove(secondName);
    if (QFile::copy(file, secondName) && syncFile(secondName))
        return true;
    QFile::remove(secondName);
    return false;
}

QString stagingName(const QString &folder, const QString &base)
{
    return QDir(folder).filePath(base + QStringLiteral(".part-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
}

} // namespace

QString DatabaseBackup::BackupFileName() { return QString::fromLatin1(AppConstants::DatabaseBaseName) + QStringLiteral(".bak"); }

QString DatabaseBackup::BackupFile(const QString &folder) { return QDir(folder).filePath(BackupFileName()); }

bool DatabaseBackup::Backup(const QSqlDatabase &db, const QString &folder, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("پوشه پشتیبان پیدا نشد."));
    if (!db.isOpen())
        return fail(QStringLiteral("پایگاه داده باز نیست."));

    // A plain copy of the file could miss transactions still in the write-ahead log;
    // VACUUM INTO writes a consistent snapshot of the live database. It runs on a connection of its
    // own: SQLite refuses it on a connection whose lists still have statements open, and in WAL mode
    // a second reader sees every committed transaction.
    const QString staging = stagingName(folder, BackupFileName());
    const QString file = db.databaseName();
    const bool ownConnection = QFileInfo(file).isFile();
    const QString name = QStringLiteral("vxBackup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    {
        QSqlDatabase snapshot = db;
        if (ownConnection) {
            snapshot = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            snapshot.setDatabaseName(file);
            snapshot.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
            if (!snapshot.open())
                why = snapshot.lastError().text();
        }
        if (why.isEmpty()) {
            QSqlQuery q(snapshot);
            if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
                why = q.lastError().text();
            } else {
                q.addBindValue(QDir::toNativeSeparators(staging));
                if (!q.exec())
                    why = q.lastError().text();
            }
        }
        if (ownConnection)
            snapshot.close();
    }
    if (ownConnection)
        QSqlDatabase::removeDatabase(name);
    if (!why.isEmpty()) {
        removeWithSideFiles(staging);
        return fail(why);
    }
    if (!syncFile(staging) || !replaceFile(staging, BackupFile(folder), &why)) {
        removeWithSideFiles(staging);
        return fail(why.isEmpty() ? QStringLiteral("نوشتن فایل پشتیبان انجام نشد.") : why);
    }
    syncFolder(folder);
    return true;
}

bool DatabaseBackup::Restore(const QString &folder, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString source = BackupFile(folder);
    QString why;
    if (!TDM::IsProgramDatabase(source, &why))
        return fail(why);

    // The copy is made beside the database, checked again (the source could have changed
    // meanwhile) and only then put in place.
    const QString dbFile = AppFolders::DatabaseFile();
    const QString dbFolder = QFileInfo(dbFile).absolutePath();
    const QString staging = stagingName(dbFolder, QFileInfo(dbFile).fileName());
    removeWithSideFiles(staging);
    // A copy takes the permissions of its source: a read-only backup must not become a read-only database.
    const QFileDevice::Permissions writable =
        (QFileInfo::exists(dbFile) ? QFile::permissions(dbFile) : QFileDevice::Permissions()) | QFileDevice::ReadOwner |
        QFileDevice::WriteOwner;
    if (!QFile::copy(source, staging) || !QFile::setPermissions(staging, writable) || !syncFile(staging)) {
        removeWithSideFiles(staging);
        return fail(QStringLiteral("رونوشت فایل پشتیبان در کنار پایگاه داده نوشته نشد."));
    }
    const bool sound = TDM::IsProgramDatabase(staging, &why);
    // Checking may leave SQLite's side files of the copy; they belong to no database in place.
    removeLogsOf(staging);
    if (!sound) {
        removeWithSideFiles(staging);
        return fail(why);
    }

    // Bring every committed transaction into the old file and let go of it.
    if (TDM::instance().isOpen()) {
        QSqlQuery checkpoint(TDM::instance().db());
        checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    TDM::instance().close();

    // A log of the old file must not survive next to the new one: SQLite would replay it into
    // the new file. Removed before the swap, so that at any moment the file in place is whole.
    removeLogsOf(dbFile);
    // The old file stays reachable under a second name until the program has opened the new one:
    // a restored file it cannot open (one of a later version, say) is then taken back.
    const QString previous = stagingName(dbFolder, QFileInfo(dbFile).fileName() + QStringLiteral(".previous"));
    const bool hadFile = QFileInfo::exists(dbFile);
    if (hadFile && !keepSecondName(dbFile, previous)) {
        removeWithSideFiles(staging);
        TDM::instance().open();
        return fail(QStringLiteral("رونوشت پایگاه داده فعلی نگه داشته نشد."));
    }
    if (!replaceFile(staging, dbFile, &why)) {
        removeWithSideFiles(staging);
        QFile::remove(previous);
        TDM::instance().open();
        return fail(why);
    }
    syncFolder(dbFolder);

    if (!TDM::instance().open()) {
        why = TDM::instance().lastError();
        TDM::instance().close();
        removeLogsOf(dbFile);
        QString back;
        if (!hadFile)
            return fail(why);
        if (!replaceFile(previous, dbFile, &back))
            return fail(why + QLatin1Char('\n') + back);
        syncFolder(dbFolder);
        TDM::instance().open();
        return fail(why);
    }
    QFile::remove(previous);
    emit HandOver::instance().databaseReplaced();
    return true;
}
