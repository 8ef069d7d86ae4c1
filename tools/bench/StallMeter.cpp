/*
 * Records the longest gap between beats of a 1 ms precise timer, in nanoseconds since start.
 * stop() counts the gap still open at that moment and converts the result to milliseconds.
 */
#include "StallMeter.h"

#include <QCoreApplication>
#include <QThread>

StallMeter::StallMeter(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &StallMeter::beat);
}

void StallMeter::start()
{
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_timer.start();
}

void StallMeter::beat()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = qMax(m_longest, now - m_last);
    m_last = now;
}

double StallMeter::stop()
{
    beat();
    m_timer.stop();
    return double(m_longest) / 1e6;
}

bool StallMeter::spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Events run for at most 5 ms at a time, and a 200 µs sleep between rounds keeps the wait
        // from spinning hot.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QThread::usleep(200);
    }
    return true;
}
