/*
 * Runs the stored work on a new QThread for each start() and hands its result back through a
 * queued call on the task's own thread. start() does nothing while work is running, and waits for
 * and deletes the previous thread before making another. The work polls m_cancel through its
 * callback, which the destructor sets before waiting.
 */
#include "BackgroundTask.h"

#include <QPointer>
#include <QThread>

BackgroundTask::BackgroundTask(Work work, QObject *parent) : QObject(parent), m_work(std::move(work)) {}

BackgroundTask::~BackgroundTask()
{
    m_cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void BackgroundTask::start()
{
    if (m_running)
        return;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_cancel = false;
    m_running = true;
    // Reset to -1 so that the first report always emits, even 0.
    m_percent = -1;
    m_thread = QThread::create([this] {
        auto progress = [this](qint64 done, qint64 total) {
            // For example, done 50 of total 200 gives 25; a total of 0 or less gives 0.
            const int percent = total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : 0;
            // exchange() emits only when the percent changes, so many calls per percent cost one
            // signal.
            if (m_percent.exchange(percent) != percent)
                emit progressChanged(percent);
        };
        auto cancelled = [this] { return m_cancel.load(); };
        QString error;
        const int result = m_work(progress, cancelled, &error);
        // Delivered on the owner's thread once the work is over; dropped if the task is gone by then.
        QPointer<BackgroundTask> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, result, error] {
                if (!self)
                    return;
                self->m_running = false;
                emit self->finished(result, error);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}
