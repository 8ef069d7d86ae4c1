#include "AutoBackup.h"
#include "AppConstants.h"
#include "AppFolders.h"
#include "BackgroundTask.h"
#include "BackupKey.h"
#include "DatabaseBackup.h"
#include "TDM.h"

#include <QCalendar>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>
#include <QUuid>

namespace {
const QCalendar &jalali()
{
    static const QCalendar cal(QCalendar::System::Jalali);
    return cal;
}

QString prefix() { return QString::fromLatin1(AppConstants::DatabaseBaseName) + QStringLiteral("-auto-"); }

QString fileNameFor(qint64 sequence, const QDateTime &made)
{
    const QCalendar::YearMonthDay d = jalali().partsFromDate(made.date());
    return prefix() + QStringLiteral("%1-%2%3%4-%5.bak")
                          .arg(sequence, 6, 10, QLatin1Char('0'))
                          .arg(d.year, 4, 10, QLatin1Char('0'))
                          .arg(d.month, 2, 10, QLatin1Char('0'))
                          .arg(d.day, 2, 10, QLatin1Char('0'))
                          .arg(made.time().toString(QStringLiteral("HHmmss")));
}

// The time in an earlier version's name, for backups whose digest has none.
QDateTime timeFromName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^%1(?:\\d+-)?(\\d{4})(\\d{2})(\\d{2})-(\\d{6})\\.bak$")
                                           .arg(QRegularExpression::escape(prefix())));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return {};
    const QDate date = jalali().dateFromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = QTime::fromString(m.captured(4), QStringLiteral("HHmmss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

bool ensureFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void removeBackup(const QString &file)
{
    // The backup first: a digest without its backup is a leftover the next start removes, a
    // backup without its digest would be one too.
    QFile::remove(file);
    QFile::remove(DatabaseBackup::DigestFile(file));
}

class SystemClock : public BackupClock
{
public:
    SystemClock() : m_session(QUuid::createUuid().toString(QUuid::Id128).left(12)) { m_running.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QString session() const override { return m_session; }
    qint64 runningMs() const override { return m_running.elapsed(); }

private:
    QString m_session;
    QElapsedTimer m_running;
};

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
} // namespace

const BackupClock &BackupClock::system()
{
    static const SystemClock clock;
    return clock;
}

AutoBackup &AutoBackup::instance()
{
    static AutoBackup *backup = new AutoBackup;
    return *backup;
}

QList<AutoBackup::Entry> AutoBackup::List()
{
    struct Ranked {
        Entry entry;
        QDateTime written; // when the file was written, by the file system
    };
    QList<Ranked> ranked;
    const QDir dir(AppFolders::AutoBackupFolder());
    for (const QString &name : dir.entryList({prefix() + QStringLiteral("*.bak")}, QDir::Files)) {
        const QString file = dir.filePath(name);
        DatabaseBackup::Stamp stamp;
        if (!DatabaseBackup::ReadStamp(file, &stamp))
            continue; // no good digest: never takes a place in the set
        const QDateTime made = stamp.made.isValid() ? stamp.made : timeFromName(name);
        if (!made.isValid())
            continue;
        ranked << Ranked{Entry{file, made, stamp.sequence}, QFileInfo(file).lastModified()};
    }
    // Newest first by sequence; among equal sequences (earlier versions' backups) by the order the
    // files were written, then by the name's time.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.entry.sequence != b.entry.sequence)
            return a.entry.sequence > b.entry.sequence;
        if (a.written != b.written)
            return a.written > b.written;
        return a.entry.made > b.entry.made;
    });
    QList<Entry> entries;
    for (const Ranked &r : ranked)
        entries << r.entry;
    return entries;
}

bool AutoBackup::IsDue(const BackupClock &clock)
{
    const QList<Entry> entries = List();
    if (entries.isEmpty())
        return true;
    DatabaseBackup::Stamp newest;
    DatabaseBackup::ReadStamp(entries.constFirst().file, &newest);
    // A run that made a backup waits a whole day of its own running time, whatever the clock says.
    if (newest.session == clock.session() && newest.runningMs >= 0 && clock.runningMs() - newest.runningMs < kDayMs)
        return false;
    return entries.constFirst().made.date() != clock.now().date();
}

bool AutoBackup::Make(const QString &databaseFile, const BackupClock &clock, QString *error,
                      const std::function<bool()> &cancelled)
{
    const QString folder = AppFolders::AutoBackupFolder();
    if (!ensureFolder(folder)) {
        if (error)
            *error = QStringLiteral("پوشه پشتیبان خودکار ساخته نشد.");
        return false;
    }
    qint64 sequence = 0;
    for (const Entry &e : List())
        sequence = qMax(sequence, e.sequence);
    DatabaseBackup::Stamp stamp;
    stamp.sequence = sequence + 1;
    stamp.made = clock.now();
    stamp.session = clock.session();
    stamp.runningMs = clock.runningMs();
    const QString file = QDir(folder).filePath(fileNameFor(stamp.sequence, stamp.made));
    // The copy is checked before it is put in place (complete, the program's schema) and its digest
    // is taken from the file itself; reading it all again here would only repeat that.
    if (!DatabaseBackup::WriteBackup(databaseFile, file, error, {}, cancelled, stamp))
        return false;
    Prune();
    return true;
}

void AutoBackup::Prune()
{
    const QList<Entry> entries = List();
    QSet<QDate> days;
    QSet<QPair<int, int>> weeks;
    // Walked newest first by sequence: a clock that jumped dates backups wrongly, but the newest
    // ones always come first and keep their places.
    for (const Entry &e : entries) {
        bool keep = false;
        const QDate day = e.made.date();
        if (!days.contains(day) && days.size() < 7) {
            days.insert(day);
            keep = true;
        }
        int weekYear = 0;
        const int week = day.weekNumber(&weekYear);
        if (!weeks.contains({weekYear, week}) && weeks.size() < 4) {
            weeks.insert({weekYear, week});
            keep = true;
        }
        if (!keep)
            removeBackup(e.file);
    }
}

void AutoBackup::RemoveLeftovers()
{
    const QDir dir(AppFolders::AutoBackupFolder());
    if (!dir.exists())
        return;
    const QString digestSuffix = QFileInfo(DatabaseBackup::DigestFile(QStringLiteral("x.bak"))).suffix();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(prefix()))
            continue;
        const QString file = dir.filePath(name);
        if (name.endsWith(QLatin1String(".bak"))) {
            if (!DatabaseBackup::ReadStamp(file, nullptr))
                removeBackup(file);
        } else if (name.endsWith(QLatin1Char('.') + digestSuffix)) {
            const QString backup = file.left(file.size() - digestSuffix.size() - 1);
            if (!QFileInfo::exists(backup))
                QFile::remove(file);
        }
    }
    // A backup killed after its copy took the name but before the set was thinned out.
    Prune();
}

QString AutoBackup::DisplayTime(const QDateTime &made)
{
    const QCalendar::YearMonthDay d = jalali().partsFromDate(made.date());
    return QStringLiteral("%1/%2/%3 %4")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'))
        .arg(made.time().toString(QStringLiteral("HH:mm")));
}

bool AutoBackup::isRunning() const { return m_task && m_task->isRunning(); }

void AutoBackup::startIfDue()
{
    if (isRunning() || !TDM::instance().isOpen() || !IsDue())
        return;
    const QString databaseFile = TDM::instance().db().databaseName();
    if (!m_task) {
        // Owned by the application: at exit unfinished work is cancelled and its partial copy removed.
        setParent(QCoreApplication::instance());
        m_task = new BackgroundTask({}, this);
        connect(m_task, &BackgroundTask::finished, this, [this](int ok, const QString &error) {
            if (ok)
                emit backupMade();
            else if (!error.isEmpty())
                qWarning("automatic backup failed: %s", qPrintable(error));
        });
    }
    // Fetched here, on the window's thread: the worker never asks the keyring itself.
    BackupKey::warm();
    m_task->setWork([databaseFile](const DatabaseBackup::Progress &, const DatabaseBackup::Cancelled &cancelled, QString *error) {
        return int(Make(databaseFile, BackupClock::system(), error, cancelled));
    });
    m_task->start();
}
