#pragma once
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class BackgroundTask;

// The clock the automatic backups go by. The computer's clock can be wrong (a dead battery puts it
// years back, a typo a year ahead), so it only names and dates backups; which backup is newest is
// told by a sequence number kept in each backup's digest. The running time of the program run
// keeps a clock that jumps from making a backup at every start of a "new" day.
class BackupClock
{
public:
    virtual ~BackupClock() = default;
    virtual QDateTime now() const = 0;
    // One program run; its running time in milliseconds since it started (never jumps).
    virtual QString session() const = 0;
    virtual qint64 runningMs() const = 0;
    // The computer's clock and this program run.
    static const BackupClock &system();
};

// The automatic backups: at most one a day, made on a worker thread, checked before they are put
// in place, and kept in a rolling set: the newest of each of the last seven days that have one
// and the newest of each of the last four weeks, "newest" by the sequence in their digests. They
// live in AppFolders::AutoBackupFolder(), named
// "VantorInstallment-auto-<sequence>-<Jalali date>-<time>.bak" (older versions' names, without the
// sequence, are still read).
class AutoBackup : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        QString file;
        QDateTime made;      // by the clock of that moment
        qint64 sequence = 0; // 0: made by an earlier version
    };

    static AutoBackup &instance();

    // The good backups (each with a digest that lists its size), newest first by sequence, then by
    // the order the files were written.
    static QList<Entry> List();
    // Due when there is no good backup, or when it is another calendar day than the newest
    // backup's and this program run has not made one in the last 24 hours of its running time.
    static bool IsDue(const BackupClock &clock = BackupClock::system());
    // Makes one automatic backup now (on the calling thread), checks it and thins the set out. A
    // backup that fails is not put in place and takes no place in the set.
    static bool Make(const QString &databaseFile, const BackupClock &clock = BackupClock::system(),
                     QString *error = nullptr, const std::function<bool()> &cancelled = {});
    // Deletes the backups that the rolling set no longer keeps.
    static void Prune();
    // Removes what a killed backup left in the folder: partial copies, backups without a good
    // digest and digests without their backup; then thins the set out. Called at every start.
    static void RemoveLeftovers();
    // The time shown for a backup: Jalali date and time.
    static QString DisplayTime(const QDateTime &made);

    // Starts today's backup on a worker thread when it is due and none is running.
    void startIfDue();
    bool isRunning() const;

signals:
    void backupMade();

private:
    AutoBackup() = default;
    BackgroundTask *m_task = nullptr;
};
