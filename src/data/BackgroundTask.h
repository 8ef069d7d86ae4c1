#pragma once
#include "DatabaseBackup.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

// Runs one piece of long work (a backup, the checks of a restore) on a thread of its own, so
// that the window stays responsive. The work gets progress and cancel callbacks; its result
// and message arrive through finished() on the thread that owns the task.
class BackgroundTask : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<int(const DatabaseBackup::Progress &, const DatabaseBackup::Cancelled &, QString *error)>;

    explicit BackgroundTask(Work work, QObject *parent = nullptr);
    // Cancels unfinished work and waits for it.
    ~BackgroundTask() override;

    // Replaces the work done by the next start().
    void setWork(Work work) { m_work = std::move(work); }
    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    bool isCancelled() const { return m_cancel; }

signals:
    // 0..100, from the work's thread (connections are queued).
    void progressChanged(int percent);
    void finished(int result, const QString &error);

private:
    Work m_work;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_percent{-1};
};
