/*
 * Creates, restricts and flushes the files that hold data, using POSIX calls on Unix and Qt's file
 * calls elsewhere. syncFolder pairs with a rename so that the new name, and not only the bytes,
 * survives a crash.
 */
#include "PrivateFile.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool PrivateFile::createEmpty(const QString &path)
{
#ifdef Q_OS_UNIX
    // The mode is given at creation, so no byte is ever readable by others.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode passed to open is masked by the umask and ignored for an existing file, so fchmod
    // sets 0600 outright.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
#else
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.close();
    // Here the file briefly exists with default permissions before restrict narrows them.
    return restrict(path);
#endif
}

bool PrivateFile::restrict(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool PrivateFile::sync(const QString &path)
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

void PrivateFile::syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // O_DIRECTORY makes the open fail on anything but a folder; a failure is ignored.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}
