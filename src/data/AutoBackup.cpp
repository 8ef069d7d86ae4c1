#include "AutoBackup.h"
#include "AppConstants.h"
#include "AppFolders.h"
#include "BackgroundTask.h"
#include "DatabaseBackup.h"
#include "TDM.h"

#include <QCalendar>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {
const QCalendar &jalali()
{
    static const QCalendar cal(QCalendar::System::Jalali);
    return cal;
}

QString prefix() { return QString::fromLatin1(AppConstants::DatabaseBaseName) + QStringLiteral("-auto-"); }

QString fileNameFor(const QDateTime &made)
{
    const QCalendar::YearMonthDay d = jalali().partsFromDate(made.date());
    return prefix() + QStringLiteral("%1%2%3-%4.bak")
                          .arg(d.year, 4, 10, QLatin1Char('0'))
                          .arg(d.month, 2, 10, QLatin1Char('0'))
                          .arg(d.day, 2, 10, QLatin1Char('0'))
                          .arg(made.time().toString(QStringLiteral("HHmmss")));
}

QDateTime timeFromName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^%1(\\d{4})(\\d{2})(\\d{2})-(\\d{6})\\.bak$")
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
    QFile::remove(file);
    QFile::remove(DatabaseBackup::DigestFile(file));
}
} // namespace

AutoBackup &AutoBackup::instance()
{
    static AutoBackup *backup = new AutoBackup;
    return *backup;
}

QList<AutoBackup::Entry> AutoBackup::List()
{
    QList<Entry> entries;
    const QDir dir(AppFolders::AutoBackupFolder());
    for (const QString &name : dir.entryList({prefix() + QStringLiteral("*.bak")}, QDir::Files)) {
        const QDateTime made = timeFromName(name);
        if (made.isValid())
            entries << Entry{dir.filePath(name), made};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.made > b.made; });
    return entries;
}

bool AutoBackup::IsDue(const QDateTime &now)
{
    const QList<Entry> entries = List();
    return entries.isEmpty() || entries.constFirst().made.date() != now.date();
}

bool AutoBackup::Make(const QString &databaseFile, const QDateTime &now, QString *error, const std::function<bool()> &cancelled)
{
    const QString folder = AppFolders::AutoBackupFolder();
    if (!ensureFolder(folder)) {
        if (error)
            *error = QStringLiteral("پوشه پشتیبان خودکار ساخته نشد.");
        return false;
    }
    const QString file = QDir(folder).filePath(fileNameFor(now));
    // The copy is checked before it is put in place (complete, the program's schema) and its digest
    // is taken from the file itself; reading it all again here would only repeat that.
    if (!DatabaseBackup::WriteBackup(databaseFile, file, error, {}, cancelled))
        return false;
    Prune();
    return true;
}

void AutoBackup::Prune()
{
    const QList<Entry> entries = List();
    QSet<QDate> days;
    QSet<QPair<int, int>> weeks;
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
    m_task->setWork([databaseFile](const DatabaseBackup::Progress &, const DatabaseBackup::Cancelled &cancelled, QString *error) {
        return int(Make(databaseFile, QDateTime::currentDateTime(), error, cancelled));
    });
    m_task->start();
}
