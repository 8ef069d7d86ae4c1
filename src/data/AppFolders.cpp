#include "AppFolders.h"
#include "data/AppConstants.h"
#include "data/AppInfo.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_base;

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

void AppFolders::setBase(const QString &folder) { g_base = withSlash(folder); }
void AppFolders::clearBase() { g_base.clear(); }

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
QString AppFolders::KeyFolder() { return sub("Keys"); }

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
