#pragma once
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class BackgroundTask;

// The automatic backups: at most one a day, made on a worker thread, checked after they are
// written (digest, integrity, schema) and kept in a rolling set: the newest of each of the last
// seven days that have one and the newest of each of the last four weeks. They live in
// AppFolders::AutoBackupFolder(), named "VantorInstallment-auto-YYYYMMDD-HHMMSS.bak" after the
// Jalali date and the time they were made.
class AutoBackup : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        QString file;
        QDateTime made;
    };

    static AutoBackup &instance();

    // Newest first.
    static QList<Entry> List();
    // True when no automatic backup was made today.
    static bool IsDue(const QDateTime &now = QDateTime::currentDateTime());
    // Makes one automatic backup now (on the calling thread), checks it and thins the set out.
    static bool Make(const QString &databaseFile, const QDateTime &now = QDateTime::currentDateTime(),
                     QString *error = nullptr, const std::function<bool()> &cancelled = {});
    // Deletes the backups that the rolling set no longer keeps.
    static void Prune();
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
