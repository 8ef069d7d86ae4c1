#include "SmsRunLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral("VantorInstallment-sms-");
const QString kSuffix = QStringLiteral(".lock");

QString newCode()
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString code;
    for (int i = 0; i < 5; ++i)
        code += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
    return code;
}

// A lock held by a live run is never taken for stale because of its age: a run may last long.
std::unique_ptr<QLockFile> lockFile(const QString &path)
{
    auto f = std::make_unique<QLockFile>(path);
    f->setStaleLockTime(0);
    return f;
}

// An empty lock file whose native lock nobody holds.
bool emptyAndFree(const QString &path)
{
    if (QFileInfo(path).size() != 0)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // closing drops the probe's own lock
    return free && QFileInfo(path).size() == 0;
}

// A run killed between making its lock file and writing its process id into it leaves a file that
// names nobody, which QLockFile never takes for stale. A live run writes its id right after making
// the file, so a file still empty and unlocked a moment later belongs to no run.
bool leftEmptyByDeadRun(const QString &path)
{
    if (!emptyAndFree(path))
        return false;
    QThread::msleep(100);
    return emptyAndFree(path);
}
} // namespace

SmsRunLock::SmsRunLock(const QString &folder) : m_folder(folder) {}

SmsRunLock::~SmsRunLock() { release(); }

QString SmsRunLock::path(const QString &folder, const QString &code)
{
    return QDir(folder).filePath(kPrefix + code + kSuffix);
}

bool SmsRunLock::acquire()
{
    release();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString code = newCode();
        // A code whose lock file is there belongs to another run, live or not yet cleared.
        if (QFileInfo::exists(path(m_folder, code)))
            continue;
        auto lock = lockFile(path(m_folder, code));
        if (lock->tryLock(0)) {
            m_code = code;
            m_lock = std::move(lock);
            return true;
        }
    }
    return false;
}

void SmsRunLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_code.clear();
}

bool SmsRunLock::isOver(const QString &folder, const QString &code)
{
    auto lock = lockFile(path(folder, code));
    if (lock->tryLock(0)) {
        lock->unlock();
        return true;
    }
    if (leftEmptyByDeadRun(path(folder, code))) {
        QFile::remove(path(folder, code));
        return true;
    }
    // Held by a live run, or unreadable: left alone either way.
    return false;
}

void SmsRunLock::removeLeftovers(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files);
    for (const QString &name : names) {
        const QString code = name.mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        isOver(folder, code); // taking and dropping a free lock removes its file
    }
}
