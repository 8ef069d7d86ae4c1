#include "BackupFiles.h"
#include "AppConstants.h"
#include "Sha256.h"

#include <QFile>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>

namespace BackupFiles {

QString failedWrite() { return QStringLiteral("نوشتن فایل پشتیبان انجام نشد."); }
QString damagedBackup()
{
    return QStringLiteral("فایل پشتیبان آسیب دیده یا پس از ساخته شدن تغییر کرده است (اثر انگشت آن با فایل یکی نیست).");
}
QString cancelledText() { return QStringLiteral("کار به درخواست کاربر متوقف شد."); }

QString base() { return QString::fromLatin1(AppConstants::DatabaseBaseName); }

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

void removeWithSideFiles(const QString &file)
{
    QFile::remove(file);
    removeLogsOf(file);
}

// A descriptor on `file` (or -1), so that replacing or removing its name does not free its blocks
// there and then; releaseLater() lets them go on a worker.
int holdOpen(const QString &file)
{
#ifdef Q_OS_UNIX
    return ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
#else
    Q_UNUSED(file);
    return -1;
#endif
}

void releaseLater(int fd)
{
#ifdef Q_OS_UNIX
    if (fd >= 0)
        QThreadPool::globalInstance()->start([fd] { ::close(fd); });
#endif
}

// Freeing the blocks of a file of a few hundred megabytes keeps the file system busy for a tenth of
// a second or more. The name goes at once; a worker closes the last handle, which lets the blocks go.
void removeLargeFile(const QString &file)
{
    const int fd = holdOpen(file);
    QFile::remove(file);
    releaseLater(fd);
}

// Page size and page count from an SQLite file's header; -1 when the header is not one.
qint64 headerPages(const QByteArray &header, qint64 *pageSize)
{
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return -1;
    auto u = [&](int at, int n) {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | quint8(header[at + i]);
        return v;
    };
    qint64 size = qint64(u(16, 2));
    if (size == 1)
        size = 65536;
    if (pageSize)
        *pageSize = size;
    return qint64(u(28, 4));
}

// Reads `file` in steps, feeding the hash (and `out` when given); false on a read or write error
// or a cancellation (then *cancelledOut is set).
bool hashFile(const QString &file, Sha256 &hash, QFile *out, qint64 *bytes, const DatabaseBackup::Progress &progress,
              const DatabaseBackup::Cancelled &cancelled, bool *wasCancelled)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (cancelled && cancelled()) {
            if (wasCancelled)
                *wasCancelled = true;
            return false;
        }
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
        if (out && out->write(chunk.constData(), n) != n)
            return false;
        done += n;
        if (progress)
            progress(done, total);
    }
    if (bytes)
        *bytes = done;
    return true;
}

QByteArray headerOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
}

} // namespace BackupFiles
