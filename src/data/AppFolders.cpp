#include "AppFolders.h"
#include "data/AppConstants.h"
#include "data/AppInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_base;
bool g_explicitBase = false;

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString computeAppFolder()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    return AppInfo::keepsDataBeside(programDir) ? withSlash(programDir) : AppInfo::userDataFolder();
}
} // namespace

void AppFolders::setBase(const QString &folder)
{
    g_base = withSlash(folder);
    g_explicitBase = true;
}
void AppFolders::clearBase()
{
    g_base.clear();
    g_explicitBase = false;
}

QString AppFolders::AppFolder()
{
    if (g_base.isEmpty())
        g_base = computeAppFolder();
    return g_base;
}

QString AppFolders::sub(const char *name) { return AppFolder() + QString::fromLatin1(name) + QLatin1Char('/'); }

QString AppFolders::DataBaseFolder() { return sub("DataBase"); }
QString AppFolders::ImagesFolder() { return sub("Images"); }
QString AppFolders::ExportFolder() { return sub("Export"); }
QString AppFolders::DownloadFolder() { return sub("DWN"); }
QString AppFolders::TempFolder() { return sub("Temp"); }
QString AppFolders::UserInfoFolder() { return sub("UserInfo"); }
QString AppFolders::FileDataFolder() { return sub("FileData"); }
QString AppFolders::KeyFolder()
{
    // A folder given by hand (tests, the renderer) keeps its key inside it.
    if (g_explicitBase || AppFolder().isEmpty())
        return sub("Keys");
    // Otherwise the key lives in the user's private configuration, away from the data folders: a
    // copy of the program folder (database, backups) does not carry the key that opens its secrets.
    // One key folder per program folder, as before.
    static QString folder;
    if (folder.isEmpty()) {
        QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (config.isEmpty())
            config = QDir::homePath() + QStringLiteral("/.config/") + QString::fromLatin1(AppConstants::ProgramName);
        const QByteArray tag = QCryptographicHash::hash(AppFolder().toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
        folder = withSlash(config + QStringLiteral("/Keys-") + QString::fromLatin1(tag));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A key kept beside the data by an earlier version moves over once.
        const QString old = sub("Keys");
        for (const QString &name : QDir(old).entryList(QDir::Files | QDir::Hidden))
            if (!QFileInfo::exists(folder + name) && QFile::copy(old + name, folder + name)) {
                QFile::setPermissions(folder + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                QFile::remove(old + name);
            }
        QDir().rmdir(old);
    }
    return folder;
}

bool AppFolders::PrepareFolders()
{
    bool all = true;
    const QString folders[] = {DataBaseFolder(), ImagesFolder(), ExportFolder(), DownloadFolder(),
                               TempFolder(), UserInfoFolder(), FileDataFolder()};
    for (const QString &f : folders) {
        QDir dir(f);
        if (!dir.exists() && !QDir().mkdir(f))
            all = false;
    }
    return all;
}

QString AppFolders::AutoBackupFolder() { return sub("Backup"); }

QString AppFolders::DatabaseFile()
{
    return DataBaseFolder() + QString::fromLatin1(AppConstants::DatabaseBaseName) + QStringLiteral(".accdb");
}
