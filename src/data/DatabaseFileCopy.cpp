#include "DatabaseFileCopy.h"
#include "BackgroundSha256.h"

#include <QByteArray>
#include <QFile>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace DatabaseFileCopy {

namespace {
#ifdef Q_OS_UNIX
// A file descriptor closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool writeAllAt(int fd, const char *data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(at));
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

// Copies `size` bytes at `at` from one file to the other: inside the kernel while the file systems
// allow it (`inKernel` turns false when they do not), else through `buffer`.
bool copyRange(int from, int to, qint64 at, qint64 size, QByteArray &buffer, bool &inKernel)
{
#ifdef Q_OS_LINUX
    while (size > 0 && inKernel) {
        loff_t in = at, out = at;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(size), 0);
        if (n > 0) {
            at += n;
            size -= n;
            continue;
        }
        if (n == 0)
            return false; // the source ended early
        if (errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        inKernel = false;
    }
#else
    inKernel = false;
#endif
    while (size > 0) {
        const qint64 want = qMin<qint64>(size, buffer.size());
        const ssize_t n = ::pread(from, buffer.data(), size_t(want), off_t(at));
        if (n <= 0 || !writeAllAt(to, buffer.constData(), n, at))
            return false;
        at += n;
        size -= n;
    }
    return true;
}
#endif
} // namespace

FileCopy copyDatabaseFile(sqlite3 *src, const QString &databaseFile, const QString &copyPath, BackupDigest::Digest *digest,
                          const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled)
{
#ifdef Q_OS_UNIX
    auto pragma = [src](const char *sql) {
        sqlite3_stmt *st = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(src, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    const qint64 pageSize = pragma("PRAGMA main.page_size");
    const qint64 pages = pragma("PRAGMA main.page_count");
    if (pageSize < 512 || pages < 1)
        return FileCopy::Unavailable;
    {
        sqlite3 *ck = nullptr;
        int logFrames = -1, copiedFrames = -1;
        int rc = sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &ck, SQLITE_OPEN_READWRITE, nullptr);
        // A first read opens the log, which the checkpoint needs.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(ck, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_wal_checkpoint_v2(ck, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        sqlite3_close_v2(ck);
        if (rc != SQLITE_OK || logFrames != copiedFrames)
            return FileCopy::Unavailable;
    }

    const qint64 total = pages * pageSize;
    const Descriptor in(::open(QFile::encodeName(databaseFile).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (in.fd() < 0 || ::fstat(in.fd(), &info) != 0 || info.st_size < total)
        return FileCopy::Unavailable;
    const Descriptor out(::open(QFile::encodeName(copyPath).constData(), O_RDWR | O_TRUNC | O_CLOEXEC));
    if (out.fd() < 0)
        return FileCopy::Failed;

    // Page 1 with its header made that of a single file: rollback journal, and its size in pages
    // valid for this change counter.
    QByteArray buffer(int(qMax<qint64>(pageSize, 1 << 20)), Qt::Uninitialized);
    if (::pread(in.fd(), buffer.data(), size_t(pageSize), 0) != pageSize ||
        !buffer.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileCopy::Failed;
    buffer[18] = buffer[19] = 1;
    for (int i = 0; i < 4; ++i)
        buffer[28 + i] = char(quint8(quint32(pages) >> (24 - 8 * i)));
    std::memcpy(buffer.data() + 92, buffer.constData() + 24, 4);
    if (!writeAllAt(out.fd(), buffer.constData(), pageSize, 0))
        return FileCopy::Failed;

    // The hash reads the copy itself back in steps (from the page cache, just written) and works
    // on them beside the copying; no more than a few steps are held in memory at once.
    BackgroundSha256 hash;
    bool inKernel = true;
    // Steps of 2 MiB: a couple of hundred for a large file, so progress moves and a cancel is quick.
    constexpr qint64 Step = qint64(2) << 20;
    qint64 done = 0;
    while (done < total) {
        if (cancelled && cancelled())
            return FileCopy::Cancelled;
        const qint64 from = done == 0 ? pageSize : done;
        const qint64 end = qMin(total, done + Step);
        if (from < end && !copyRange(in.fd(), out.fd(), from, end - from, buffer, inKernel))
            return FileCopy::Failed;
        QByteArray written(int(end - done), Qt::Uninitialized);
        if (::pread(out.fd(), written.data(), size_t(written.size()), off_t(done)) != written.size())
            return FileCopy::Failed;
        hash.hand(std::move(written));
        done = end;
        if (progress)
            progress(done, total);
    }
    // Asked once more while the end of the copy is hashed and goes to the disk.
    if (cancelled && cancelled())
        return FileCopy::Cancelled;
    if (::fdatasync(out.fd()) != 0)
        return FileCopy::Failed;
    digest->sha256 = hash.hexResult();
    digest->bytes = total;
    digest->pages = pages;
    return FileCopy::Done;
#else
    Q_UNUSED(src);
    Q_UNUSED(databaseFile);
    Q_UNUSED(copyPath);
    Q_UNUSED(digest);
    Q_UNUSED(progress);
    Q_UNUSED(cancelled);
    return FileCopy::Unavailable;
#endif
}

} // namespace DatabaseFileCopy
