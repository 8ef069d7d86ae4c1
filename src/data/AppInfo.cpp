/*
 * Tells the program where it lives. installedShareFolder treats a program folder named "bin" that
 * has a sibling share/<shareFolderName> folder as an installed copy. The other methods build on
 * that answer to decide on an installed or portable copy, the resource folder and whether data may
 * sit beside the program. The version comes from the VX_VERSION build definition, and the file
 * refuses to compile without it.
 */
#include "AppInfo.h"
#include "data/AppConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef VX_VERSION
#error "VX_VERSION comes from the project's version (CMakeLists.txt)"
#endif

namespace {
QString withSlash(QString path)
{
    // An empty path stays empty, so callers can still test the result with isEmpty.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool isWritableFolder(const QString &folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Writability is tested by actually creating a temporary file, which QTemporaryFile deletes
    // again when the probe goes out of scope.
    QTemporaryFile probe(dir.filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}
} // namespace

QString AppInfo::version() { return QStringLiteral(VX_VERSION); }

QString AppInfo::installedShareFolder(const QString &programDir)
{
    if (programDir.isEmpty())
        return QString();
    const QDir bin(programDir);
    // For example, /usr/bin leads to /usr/share/vantor-installment, while /opt/app gives an empty
    // answer because its folder is not named bin.
    if (bin.dirName() != QLatin1String("bin"))
        return QString();
    const QFileInfo share(bin.absoluteFilePath(QStringLiteral("../share/") + shareFolderName()));
    // canonicalFilePath resolves the "..", and the result is empty unless the folder exists.
    return share.isDir() ? withSlash(share.canonicalFilePath()) : QString();
}

bool AppInfo::keepsDataBeside(const QString &programDir)
{
    // A build or a portable copy keeps its data beside itself, so it can be carried or thrown
    // away as one folder; an installed copy is shared by the machine's users and never written.
    return installedShareFolder(programDir).isEmpty() && isWritableFolder(programDir);
}

bool AppInfo::isInstalled() { return !installedShareFolder(QCoreApplication::applicationDirPath()).isEmpty(); }

QString AppInfo::resourceFolder()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString share = installedShareFolder(programDir);
    return share.isEmpty() ? withSlash(programDir) : share;
}

QString AppInfo::userDataFolder()
{
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (user.isEmpty())
        user = QDir::homePath() + QStringLiteral("/.local/share/") + QString::fromLatin1(AppConstants::ProgramName);
    // The folder is created when missing, so callers receive a folder that exists.
    QDir().mkpath(user);
    return withSlash(user);
}
