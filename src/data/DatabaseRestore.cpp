#include "DatabaseBackup.h"
#include "AppFolders.h"
#include "BackupDigest.h"
#include "BackupFiles.h"
#include "DatabaseTransfer.h"
#include "HandOver.h"
#include "PartialCopy.h"
#include "PrivateFile.h"
#include "Sha256.h"
#include "TDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

using namespace BackupDigest;
using namespace BackupFiles;
using namespace PendingCopies;

namespace {

// Copies into the database file whatever its write-ahead log holds, through a connection of its
// own, so that the checkpoint made when the file is swapped finds little left to do. Never waits
// for the window's readers or writers: what it cannot copy now is copied then.
void checkpointAhead(const QString &databaseFile)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close_v2(db);
}

// Gives `file` a second name: a hard link where the disk allows it, a synced private copy otherwise.
bool keepSecondName(const QString &file, const QString &secondName)
{
    std::error_code ec;
    std::filesystem::create_hard_link(std::filesystem::path(QFile::encodeName(file).toStdString()),
                                      std::filesystem::path(QFile::encodeName(secondName).toStdString()), ec);
    if (!ec)
        return true;
    QFile::remove(secondName);
    if (PrivateFile::createEmpty(secondName)) {
        QFile in(file), out(secondName);
        bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            ok = out.write(chunk) == chunk.size();
        }
        out.close();
        if (ok && PrivateFile::sync(secondName))
            return true;
    }
    QFile::remove(secondName);
    return false;
}

// Runs the schema upgrade on a checked copy through a connection of its own.
bool upgradeCopy(const QString &file, QString *why)
{
    const QString name = QStringLiteral("vxUpgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open() && TDM::migrate(db, why);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

DatabaseBackup::Check DatabaseBackup::PrepareRestore(const QString &backupFile, bool acceptUnsigned, QString *staging,
                                                     QString *error, const Progress &progress, const Cancelled &cancelled)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return Check::Refused;
    };
    if (!QFileInfo(backupFile).isFile())
        return refuse(QStringLiteral("فایل پشتیبان پیدا نشد."));
    const QByteArray header = headerOf(backupFile);
    qint64 pageSize = 0;
    const qint64 headerPageCount = headerPages(header, &pageSize);
    if (headerPageCount < 0)
        return refuse(QStringLiteral("فایل پشتیبان، پایگاه داده این برنامه نیست."));
    DigestRecord expected;
    const bool hasDigest = QFileInfo::exists(DigestFile(backupFile));
    if (hasDigest)
        readDigest(DigestFile(backupFile), &expected);
    // A digest keyed here but changed since proves the backup was tampered with.
    const Trust trust = hasDigest ? trustOf(expected) : Trust::Unsigned;
    if (trust == Trust::Forged)
        return refuse(damagedBackup());
    if (trust == Trust::Unsigned && !acceptUnsigned)
        return Check::Unsigned;

    // Everything is checked on the copy that will be put in place, never on the user's file, which
    // could change meanwhile and where opening it would leave SQLite's side files.
    const QString dbFile = AppFolders::DatabaseFile();
    PartialCopy copy(dbFile);
    if (!PrivateFile::createEmpty(copy.path()))
        return refuse(QStringLiteral("رونوشت فایل پشتیبان در کنار پایگاه داده نوشته نشد."));
    Sha256 hash;
    qint64 bytes = 0;
    bool wasCancelled = false;
    {
        QFile out(copy.path());
        const bool copied = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                            hashFile(backupFile, hash, &out, &bytes, progress, cancelled, &wasCancelled);
        out.close();
        if (wasCancelled) {
            if (error)
                *error = cancelledText();
            return Check::Cancelled;
        }
        if (!copied || !PrivateFile::sync(copy.path()))
            return refuse(QStringLiteral("رونوشت فایل پشتیبان در کنار پایگاه داده نوشته نشد."));
    }
    if (hasDigest) {
        const qint64 copiedPages = headerPages(headerOf(copy.path()), &pageSize);
        if (!listsContent(expected, hash.hexResult(), bytes, copiedPages) || bytes != copiedPages * pageSize)
            return refuse(damagedBackup());
    }
    QString why;
    bool sound = TDM::IsProgramDatabase(copy.path(), &why);
    // An older schema is brought up to date here, off the window's thread, so that putting the
    // copy in place stays quick.
    if (sound)
        sound = upgradeCopy(copy.path(), &why);
    // Checking may leave SQLite's side files of the copy; they belong to no database in place.
    removeLogsOf(copy.path());
    if (!sound)
        return refuse(why);
    if (!PrivateFile::sync(copy.path()))
        return refuse(QStringLiteral("رونوشت فایل پشتیبان در کنار پایگاه داده نوشته نشد."));
    if (QFileInfo::exists(dbFile))
        checkpointAhead(dbFile);
    if (staging)
        *staging = copy.release();
    return Check::Sound;
}

void DatabaseBackup::DiscardStaging(const QString &staging)
{
    if (staging.isEmpty())
        return;
    removeWithSideFiles(staging);
    dropPending(staging);
}

bool DatabaseBackup::FinishRestore(const QString &staging, QString *error)
{
    auto fail = [&](const QString &why) {
        DiscardStaging(staging);
        if (error)
            *error = why;
        return false;
    };
    if (staging.isEmpty() || !QFileInfo(staging).isFile())
        return fail(QStringLiteral("رونوشت بررسی شده پیدا نشد."));
    // On a server the checked copy's rows replace the server's in one transaction; the server's
    // connection stays as it is.
    if (const std::optional<DatabaseSettings> server = TDM::openServer()) {
        QString why;
        if (!DatabaseTransfer::replaceServerData(staging, *server, &why))
            return fail(why);
        DiscardStaging(staging);
        emit HandOver::instance().databaseReplaced();
        return true;
    }
    const QString dbFile = AppFolders::DatabaseFile();
    const QString dbFolder = QFileInfo(dbFile).absolutePath();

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
    // a restored file it cannot open is then taken back.
    PartialCopy previous(dbFile + QStringLiteral(".previous"));
    const bool hadFile = QFileInfo::exists(dbFile);
    if (hadFile && !keepSecondName(dbFile, previous.path())) {
        TDM::instance().open();
        return fail(QStringLiteral("رونوشت پایگاه داده فعلی نگه داشته نشد."));
    }
    QString why;
    if (!replaceFile(staging, dbFile, &why)) {
        TDM::instance().open();
        return fail(why);
    }
    dropPending(staging);
    PrivateFile::syncFolder(dbFolder);

    if (!TDM::instance().open()) {
        why = TDM::instance().lastError();
        TDM::instance().close();
        removeLogsOf(dbFile);
        if (!hadFile)
            return fail(why);
        QString back;
        if (!replaceFile(previous.path(), dbFile, &back))
            return fail(why + QLatin1Char('\n') + back);
        previous.keep();
        PrivateFile::syncFolder(dbFolder);
        TDM::instance().open();
        return fail(why);
    }
    if (hadFile)
        removeLargeFile(previous.path());
    previous.discard();
    emit HandOver::instance().databaseReplaced();
    return true;
}

bool DatabaseBackup::RestoreFile(const QString &backupFile, bool acceptUnsigned, QString *error)
{
    QString staging;
    switch (PrepareRestore(backupFile, acceptUnsigned, &staging, error)) {
    case Check::Sound:
        return FinishRestore(staging, error);
    case Check::Unsigned:
        if (error)
            *error = QStringLiteral("فایل پشتیبان اثر انگشت ندارد.");
        return false;
    default:
        return false;
    }
}

bool DatabaseBackup::Restore(const QString &folder, QString *error) { return RestoreFile(BackupFile(folder), false, error); }
