#include "SchemaUpgrade.h"
#include "DatabaseSchema.h"
#include "TDM.h"
#include "WorkerConnection.h"

#include <QFileInfo>

bool SchemaUpgrade::needed(const QString &file)
{
    // A server database is made at the current version and checked when it is opened.
    if (DatabaseSettings::current().isServer() || !QFileInfo::exists(file))
        return false;
    WorkerConnection connection(file);
    if (!connection.isOpen())
        return false; // opening the file for the login tells what is wrong with it
    const int version = TDM::schemaVersionOf(connection.db());
    return version >= DatabaseSchema::FirstVersion && version < DatabaseSchema::CurrentVersion;
}

bool SchemaUpgrade::run(const QString &file, const DatabaseBackup::Progress &progress,
                        const std::function<void()> &waiting, const DatabaseBackup::Cancelled &cancelled, QString *why)
{
    WorkerConnection connection(file);
    if (!connection.isOpen()) {
        if (why)
            *why = QStringLiteral("پایگاه داده باز نیست.");
        return false;
    }
    QSqlDatabase db = connection.db();
    for (;;) {
        bool busy = false;
        if (TDM::migrate(db, why, progress, &busy))
            return true;
        // The write lock is held past the busy timeout: another start is upgrading the same file.
        if (!busy || (cancelled && cancelled()))
            return false;
        if (waiting)
            waiting();
    }
}
