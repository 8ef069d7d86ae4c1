#include "DatabaseBackup.h"
#include "AppConstants.h"
#include "AppFolders.h"
#include "AutoBackup.h"
#include "HandOver.h"
#include "PrivateFile.h"
#include "BackgroundSha256.h"
#include "BackupKey.h"
#include "Sha256.h"
#include "TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

QString failedWrite() { return QStringLiteral("نوشتن فایل پشتیبان انجام نشد."); }
QString damagedBackup()
{
    return QStringLiteral("فایل پشتیبان آسیب دیده یا پس از ساخته شدن تغییر کرده است (اثر انگشت آن با فایل یکی نیست).");
}
QString cancelledText() { return QStringLiteral("کار به درخواست کاربر متوقف شد."); }

QString base() { return QString::fromLatin1(AppConstants::DatabaseBaseName); }

// Our partial copies: "<base>...part-xxxxxxxx" with whatever side file SQLite added.
bool isPartialCopy(const QString &fileName)
{
    return fileName.startsWith(base()) &&
           (fileName.contains(QLatin1String(".part-")) || fileName.contains(QLatin1String(".creating")));
}

QString partName(const QString &path)
{
    return path + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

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

// The copies being written are listed in the database folder before they are made, so that a
// program killed half-way finds them at its next start wherever they were.
QMutex g_pendingLock;
QString pendingList() { return AppFolders::DataBaseFolder() + base() + QStringLiteral(".pending"); }

void addPending(const QString &path)
{
    QMutexLocker lock(&g_pendingLock);
    QFile f(pendingList());
    if (!f.exists())
        PrivateFile::createEmpty(f.fileName());
    if (f.open(QIODevice::Append)) {
        f.write(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n');
        f.flush();
    }
}

void dropPending(const QString &path)
{
    QMutexLocker lock(&g_pendingLock);
    QFile f(pendingList());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray me = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArrayList rest;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty() && line != me)
            rest << line;
    f.close();
    if (rest.isEmpty()) {
        QFile::remove(f.fileName());
        return;
    }
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(rest.join('\n') + '\n');
}

// A partial copy: listed while it exists, removed with its side files when it is dropped.
class PartialCopy
{
public:
    explicit PartialCopy(const QString &finalName) : m_path(partName(finalName)) { addPending(m_path); }
    ~PartialCopy() { discard(); }
    const QString &path() const { return m_path; }
    // The copy became a real file under another name: nothing to remove any more.
    void keep()
    {
        if (!m_path.isEmpty())
            dropPending(m_path);
        m_path.clear();
    }
    void discard()
    {
        if (m_path.isEmpty())
            return;
        removeWithSideFiles(m_path);
        dropPending(m_path);
        m_path.clear();
    }
    QString release()
    {
        QString p = m_path;
        m_path.clear();
        return p;
    }

private:
    QString m_path;
};

struct Digest {
    QByteArray sha256; // hex
    qint64 bytes = -1;
    qint64 pages = -1;
};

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

// The digest file: what the backup holds (SHA-256, size, page count), its place in the sequence of
// automatic backups, and a keyed hash (BackupKey) over all of it. While a backup replaces an older
// one it lists both contents, so that at every moment the file in place matches its digest.
struct DigestRecord {
    QList<Digest> contents;
    DatabaseBackup::Stamp stamp;
    QByteArray keyId, mac;
    bool legacy = false; // the unkeyed format of earlier versions
};

QByteArray signedPart(const DigestRecord &r)
{
    QByteArray t = "VantorInstallment backup 2\n";
    for (const Digest &d : r.contents)
        t += "content " + d.sha256 + ' ' + QByteArray::number(d.bytes) + ' ' + QByteArray::number(d.pages) + '\n';
    t += "sequence " + QByteArray::number(r.stamp.sequence) + '\n';
    if (r.stamp.made.isValid())
        t += "made " + r.stamp.made.toString(Qt::ISODate).toLatin1() + '\n';
    if (!r.stamp.session.isEmpty())
        t += "session " + r.stamp.session.toLatin1() + ' ' + QByteArray::number(r.stamp.runningMs) + '\n';
    return t;
}

QByteArray digestText(DigestRecord r)
{
    QByteArray t = signedPart(r);
    const QByteArray key = BackupKey::key(true);
    if (!key.isEmpty())
        t += "key " + BackupKey::keyId(key) + "\nmac " + BackupKey::mac(key, t) + '\n';
    return t;
}

bool readDigest(const QString &file, DigestRecord *r)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.read(8192);
    Digest legacy;
    for (const QByteArray &line : text.split('\n')) {
        const int space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray key = line.left(space), value = line.mid(space + 1).trimmed();
        const QList<QByteArray> parts = value.split(' ');
        if (key == "content" && parts.size() == 3)
            r->contents << Digest{parts[0].toLower(), parts[1].toLongLong(), parts[2].toLongLong()};
        else if (key == "sequence")
            r->stamp.sequence = value.toLongLong();
        else if (key == "made")
            r->stamp.made = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
        else if (key == "session" && parts.size() == 2) {
            r->stamp.session = QString::fromLatin1(parts[0]);
            r->stamp.runningMs = parts[1].toLongLong();
        } else if (key == "key")
            r->keyId = value;
        else if (key == "mac")
            r->mac = value.toLower();
        else if (key == "sha256")
            legacy.sha256 = value.toLower();
        else if (key == "bytes")
            legacy.bytes = value.toLongLong();
        else if (key == "pages")
            legacy.pages = value.toLongLong();
    }
    if (r->contents.isEmpty() && !legacy.sha256.isEmpty()) {
        r->contents << legacy;
        r->legacy = true;
    }
    // A digest file that cannot be read is as bad as a wrong digest: no check is skipped.
    return true;
}

enum class Trust {
    Signed,   // keyed with this computer's key, and the key's hash matches
    Unsigned, // no keyed hash, or one of a key this computer does not have
    Forged,   // keyed with this computer's key, but changed since
};

Trust trustOf(const DigestRecord &r)
{
    if (r.legacy || r.mac.isEmpty() || r.keyId.isEmpty())
        return Trust::Unsigned;
    const QByteArray key = BackupKey::key(false);
    if (key.isEmpty() || BackupKey::keyId(key) != r.keyId)
        return Trust::Unsigned;
    return BackupKey::mac(key, signedPart(r)) == r.mac ? Trust::Signed : Trust::Forged;
}

bool listsContent(const DigestRecord &r, const QByteArray &sha256, qint64 bytes, qint64 pages)
{
    for (const Digest &d : r.contents)
        if (d.sha256 == sha256 && d.bytes == bytes && d.pages == pages)
            return true;
    return false;
}

// Writes a digest file: under a temporary name first, synced, then renamed over `digestFile`, so
// that the digest in place is always whole.
bool writeDigestRecord(const DigestRecord &r, const QString &digestFile)
{
    PartialCopy part(digestFile);
    if (!PrivateFile::createEmpty(part.path()))
        return false;
    QFile f(part.path());
    const QByteArray text = digestText(r);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    QString why;
    if (!PrivateFile::sync(part.path()) || !replaceFile(part.path(), digestFile, &why))
        return false;
    part.keep();
    return true;
}

bool writeDigestText(const Digest &d, const QString &digestFile, const DatabaseBackup::Stamp &stamp = {})
{
    DigestRecord r;
    r.contents << d;
    r.stamp = stamp;
    return writeDigestRecord(r, digestFile);
}

bool writeDigestFile(const QString &backupFile, const QString &digestFile, QString *why,
                     const DatabaseBackup::Cancelled &cancelled = {}, bool *wasCancelled = nullptr)
{
    Sha256 hash;
    Digest d;
    if (!hashFile(backupFile, hash, nullptr, &d.bytes, {}, cancelled, wasCancelled)) {
        *why = failedWrite();
        return false;
    }
    d.sha256 = hash.hexResult();
    d.pages = headerPages(headerOf(backupFile), nullptr);
    // A digest written for a backup in place keeps the backup's stamp (its place in the sequence).
    DigestRecord old;
    DatabaseBackup::Stamp stamp;
    if (QFileInfo::exists(digestFile) && readDigest(digestFile, &old) && trustOf(old) == Trust::Signed)
        stamp = old.stamp;
    if (!writeDigestText(d, digestFile, stamp)) {
        *why = failedWrite();
        return false;
    }
    return true;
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

// Why a copy of the database file itself could not be made: Unavailable sends the backup through
// SQLite's backup API instead.
enum class FileCopy { Done, Unavailable, Failed, Cancelled };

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

// A read-only view of the first `size` bytes of a file; only parts already written may be read.
class FileView
{
public:
    FileView(int fd, qint64 size)
    {
        void *p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            m_data = static_cast<const char *>(p);
            m_size = size;
            ::madvise(p, size_t(size), MADV_SEQUENTIAL);
        }
    }
    ~FileView()
    {
        if (m_data)
            ::munmap(const_cast<char *>(m_data), size_t(m_size));
    }
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;
    const char *data() const { return m_data; }

private:
    const char *m_data = nullptr;
    qint64 m_size = 0;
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

// Copies the database file itself into `copyPath` and hashes the copy as it is written, on a second
// thread. `src` holds a read transaction on the snapshot to copy. That is valid only while the file
// holds the whole snapshot: a checkpoint through a connection of its own must find the write-ahead
// log copied into the file up to its end. From then on no checkpoint may write into the file while
// the read transaction lasts (SQLite keeps the pages of open snapshots), so the bytes copied are the
// snapshot's. Anything else (a log a reader keeps from being copied, a transaction committed after
// the snapshot began) answers Unavailable. The header fields SQLite keeps for a file in write-ahead-
// log mode are set as for a single-file database, as SQLite's backup does.
FileCopy copyDatabaseFile(sqlite3 *src, const QString &databaseFile, const QString &copyPath, Digest *digest,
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

    // The hash reads the copy itself, from memory, a step behind the copying.
    const FileView view(out.fd(), total);
    if (!view.data())
        return FileCopy::Failed;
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
        hash.hand(view.data() + done, end - done);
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

QString sqliteError(sqlite3 *db, int rc)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

} // namespace

QString DatabaseBackup::BackupFileName() { return base() + QStringLiteral(".bak"); }

QString DatabaseBackup::BackupFile(const QString &folder) { return QDir(folder).filePath(BackupFileName()); }

QString DatabaseBackup::DigestFile(const QString &backupFile) { return backupFile + QStringLiteral(".sha256"); }

bool DatabaseBackup::Backup(const QSqlDatabase &db, const QString &folder, QString *error, const Progress &progress,
                            const Cancelled &cancelled)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("پوشه پشتیبان پیدا نشد.");
        return false;
    }
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("پایگاه داده باز نیست.");
        return false;
    }
    return WriteBackup(db.databaseName(), BackupFile(folder), error, progress, cancelled);
}

bool DatabaseBackup::WriteBackup(const QString &databaseFile, const QString &target, QString *error,
                                 const Progress &progress, const Cancelled &cancelled, const Stamp &stamp)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(databaseFile).isFile())
        return fail(QStringLiteral("پایگاه داده پیدا نشد."));
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return fail(QStringLiteral("پوشه پشتیبان پیدا نشد."));

    PartialCopy copy(target);
    if (!PrivateFile::createEmpty(copy.path()))
        return fail(failedWrite());

    // SQLite's online backup API on connections of our own, never the shared one: the window's
    // thread keeps working meanwhile. The source holds one read transaction for the whole copy, so
    // the copy is one consistent snapshot even while the window writes (write-ahead log).
    sqlite3 *src = nullptr, *dst = nullptr;
    QString why;
    bool wasCancelled = false;
    int rc = sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &src, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(src, 5000);
        rc = sqlite3_exec(src, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        why = sqliteError(src, rc);
    // The file itself when it holds the snapshot whole (nearly always): one pass that reads, writes
    // and hashes. Otherwise page by page through SQLite, and the copy hashed afterwards.
    FileCopy fileCopy = FileCopy::Unavailable;
    Digest copied;
    if (why.isEmpty()) {
        fileCopy = copyDatabaseFile(src, databaseFile, copy.path(), &copied, progress, cancelled);
        if (fileCopy == FileCopy::Cancelled)
            wasCancelled = true;
        else if (fileCopy == FileCopy::Failed)
            why = failedWrite();
    }
    if (why.isEmpty() && !wasCancelled && fileCopy == FileCopy::Unavailable) {
        rc = sqlite3_open_v2(QFile::encodeName(copy.path()).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
        // A partial copy is thrown away whole if anything goes wrong: it needs no journal and no
        // syncs while it is written; the finished file is synced once before it is put in place.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(dst, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            why = sqliteError(dst, rc);
    }
    if (why.isEmpty() && dst) {
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b) {
            why = sqliteError(dst, SQLITE_ERROR);
        } else {
            int pagesPerStep = 256;
            for (;;) {
                if (cancelled && cancelled()) {
                    wasCancelled = true;
                    break;
                }
                rc = sqlite3_backup_step(b, pagesPerStep);
                const int total = sqlite3_backup_pagecount(b);
                if (progress)
                    progress(total - sqlite3_backup_remaining(b), total);
                if (rc == SQLITE_DONE)
                    break;
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    QThread::msleep(20);
                    continue;
                }
                if (rc != SQLITE_OK)
                    break;
                // About a hundred steps, whatever the size: progress moves, cancel answers quickly.
                pagesPerStep = qMax(256, total / 100);
            }
            sqlite3_backup_finish(b);
            if (!wasCancelled && rc != SQLITE_DONE)
                why = sqliteError(dst, rc);
        }
    }
    if (src) {
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(src);
    }
    if (dst) {
        // A copy of a write-ahead-log database would be one too, and opening it would scatter
        // side files beside it; a backup is a single file.
        if (why.isEmpty() && !wasCancelled &&
            sqlite3_exec(dst, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            why = sqliteError(dst, SQLITE_ERROR);
        sqlite3_close_v2(dst);
    }
    if (wasCancelled)
        return fail(cancelledText());
    if (!why.isEmpty())
        return fail(why);
    removeLogsOf(copy.path());
    if (fileCopy != FileCopy::Done) {
        // The disk takes the copy while its digest is read back from memory: the two take about as
        // long as each other and wait on different things, so they run side by side.
        bool synced = false;
        std::thread syncer([&synced, file = copy.path()] { synced = PrivateFile::sync(file); });
        Sha256 hash;
        const bool digested = hashFile(copy.path(), hash, nullptr, &copied.bytes, {}, cancelled, &wasCancelled);
        syncer.join();
        if (wasCancelled)
            return fail(cancelledText());
        if (!synced || !digested)
            return fail(failedWrite());
        copied.sha256 = hash.hexResult();
        copied.pages = headerPages(headerOf(copy.path()), nullptr);
    }
    // Every page was copied by SQLite from the open database, so reading them all again through an
    // integrity check would double the time; a cut file or a foreign schema is still refused.
    qint64 pageSize = 0;
    const qint64 pages = headerPages(headerOf(copy.path()), &pageSize);
    if (pages <= 0 || pages * pageSize != QFileInfo(copy.path()).size())
        return fail(failedWrite());
    if (!TDM::IsProgramDatabase(copy.path(), &why, TDM::PageCheck::SchemaOnly))
        return fail(why);
    removeLogsOf(copy.path());
    if (copied.bytes != pages * pageSize)
        return fail(failedWrite());
    // Three steps, each one rename, so that a program killed at any moment leaves the older backup
    // with its digest or the new one with its: (1) the digest in place lists the older content
    // and the new one, (2) the new copy takes the name, (3) the digest lists the new content alone.
    const QString digestFile = DigestFile(target);
    const QString folder = QFileInfo(target).absolutePath();
    DigestRecord both;
    both.contents << copied;
    both.stamp = stamp;
    DigestRecord older;
    if (QFileInfo::exists(target) && QFileInfo::exists(digestFile) && readDigest(digestFile, &older) &&
        trustOf(older) == Trust::Signed) {
        const qint64 olderSize = QFileInfo(target).size();
        for (const Digest &d : older.contents)
            if (d.bytes == olderSize && both.contents.size() < 3)
                both.contents << d;
    }
    if (!writeDigestRecord(both, digestFile))
        return fail(failedWrite());
    PrivateFile::syncFolder(folder);
    // The older backup's blocks are given back by a worker, not inside the rename.
    const int olderFd = holdOpen(target);
    const bool replaced = replaceFile(copy.path(), target, &why);
    releaseLater(olderFd);
    if (!replaced)
        return fail(why);
    copy.keep();
    PrivateFile::syncFolder(folder);
    if (both.contents.size() > 1) {
        DigestRecord alone;
        alone.contents << copied;
        alone.stamp = stamp;
        if (!writeDigestRecord(alone, digestFile))
            return fail(failedWrite());
        PrivateFile::syncFolder(folder);
    }
    return true;
}

bool DatabaseBackup::ReadStamp(const QString &backupFile, Stamp *stamp)
{
    DigestRecord r;
    const QString digestFile = DigestFile(backupFile);
    if (!QFileInfo::exists(digestFile) || !QFileInfo::exists(backupFile) || !readDigest(digestFile, &r) ||
        trustOf(r) == Trust::Forged)
        return false;
    const qint64 size = QFileInfo(backupFile).size();
    bool sized = false;
    for (const Digest &d : r.contents)
        sized = sized || d.bytes == size;
    if (!sized)
        return false;
    if (stamp)
        *stamp = r.stamp;
    return true;
}

bool DatabaseBackup::WriteDigest(const QString &backupFile, QString *error)
{
    QString why;
    if (writeDigestFile(backupFile, DigestFile(backupFile), &why))
        return true;
    if (error)
        *error = why;
    return false;
}

// The digest of `file` against its digest file: the contents listed, keyed with this computer's
// key or (an earlier version's, another computer's) without it; a changed digest never matches.
static bool digestMatches(const QString &file, const QString &digestFile)
{
    DigestRecord expected;
    if (!QFileInfo::exists(digestFile) || !readDigest(digestFile, &expected) || trustOf(expected) == Trust::Forged)
        return false;
    Sha256 hash;
    qint64 bytes = 0, pageSize = 0;
    if (!hashFile(file, hash, nullptr, &bytes, {}, {}, nullptr))
        return false;
    const qint64 pages = headerPages(headerOf(file), &pageSize);
    return listsContent(expected, hash.hexResult(), bytes, pages) && bytes == pages * pageSize;
}

bool DatabaseBackup::VerifyBackup(const QString &backupFile, QString *error)
{
    if (!digestMatches(backupFile, DigestFile(backupFile))) {
        if (error)
            *error = damagedBackup();
        return false;
    }
    const bool sound = TDM::IsProgramDatabase(backupFile, error);
    removeLogsOf(backupFile);
    return sound;
}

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

void DatabaseBackup::RemoveLeftovers(const QStringList &folders)
{
    {
        QMutexLocker lock(&g_pendingLock);
        QFile list(pendingList());
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : list.readAll().split('\n')) {
                const QString path = QFile::decodeName(line);
                // Only our own partial copies, whatever the list says.
                if (!line.isEmpty() && isPartialCopy(QFileInfo(path).fileName()))
                    removeWithSideFiles(path);
            }
            list.close();
            list.remove();
        }
    }
    QStringList scan = folders;
    scan << AppFolders::DataBaseFolder();
    for (const QString &folder : scan) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (isPartialCopy(name))
                QFile::remove(dir.filePath(name));
            // A digest whose backup is gone (a backup killed before its copy took the name).
            else if (name.startsWith(base()) && name.endsWith(QLatin1String(".bak.sha256")) &&
                     !QFileInfo::exists(dir.filePath(name.chopped(7))))
                QFile::remove(dir.filePath(name));
        }
    }
    AutoBackup::RemoveLeftovers();
}
