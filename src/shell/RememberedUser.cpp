/*
 * Remembers the last logged-in user as four values in one INI section under the user-info folder.
 * load clears the fields before reading, so a missing file or key leaves them empty. save writes
 * all four, makes the folder and the file owner-only, and reports the settings status. forget
 * deletes the file and the photo beside it. Photo names pass through safeFileName both when read
 * and when turned into a path.
 */
#include "RememberedUser.h"
#include "data/PrivateFile.h"
#include "data/AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("vxUserInfo");
}

QString RememberedUser::iniPath() { return AppFolders::UserInfoFolder() + QStringLiteral("UserInfo.ini"); }

QString RememberedUser::safeFileName(const QString &name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes were turned into slashes first, so fileName strips Windows-style folders too: "
    // ..\pics\me.png " comes out as "me.png".
    n = QFileInfo(n).fileName();
    // Dot names survive fileName but would point at the folder or its parent once appended, so
    // they count as no name.
    if (n == QLatin1String(".") || n == QLatin1String(".."))
        return QString();
    return n;
}

void RememberedUser::load()
{
    UserID.clear();
    UserName.clear();
    UserEmail.clear();
    UserPhoto.clear();
    if (!QFileInfo::exists(iniPath()))
        return;
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.beginGroup(kSection);
    UserID = ini.value(QStringLiteral("UserID")).toString();
    UserName = ini.value(QStringLiteral("UserName")).toString();
    UserEmail = ini.value(QStringLiteral("UserEmail")).toString();
    UserPhoto = safeFileName(ini.value(QStringLiteral("UserPhoto")).toString());
    ini.endGroup();
}

bool RememberedUser::save() const
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.beginGroup(kSection);
    ini.setValue(QStringLiteral("UserID"), UserID);
    ini.setValue(QStringLiteral("UserName"), UserName);
    ini.setValue(QStringLiteral("UserEmail"), UserEmail);
    ini.setValue(QStringLiteral("UserPhoto"), UserPhoto);
    ini.endGroup();
    // The remembered login is the user's alone, like the database: folder and file private.
    QFile::setPermissions(QFileInfo(iniPath()).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The file is flushed before PrivateFile::restrict so that it exists when its rights are
    // narrowed, and status is read only after sync so that a failed write shows in the result.
    ini.sync();
    PrivateFile::restrict(iniPath());
    return ini.status() == QSettings::NoError;
}

void RememberedUser::forget() const
{
    QFile::remove(iniPath());
    if (!UserPhoto.isEmpty())
        QFile::remove(AppFolders::UserInfoFolder() + safeFileName(UserPhoto));
}

QString RememberedUser::photoPath() const
{
    const QString name = safeFileName(UserPhoto);
    if (name.isEmpty())
        return QString();
    const QString path = AppFolders::UserInfoFolder() + name;
    return QFileInfo::exists(path) ? path : QString();
}
