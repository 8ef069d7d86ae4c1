#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

// Measures how long the calling thread's event loop is kept from running: a 1 ms heartbeat timer
// notes the longest gap between its beats while the meter runs. Work done on the thread (in one
// call or in timer slots) shows as a gap; work handed to another thread does not.
class StallMeter : public QObject
{
    Q_OBJECT
public:
    explicit StallMeter(QObject *parent = nullptr);
    void start();
    // Stops and answers the longest gap in milliseconds (the gap still open at the stop included).
    double stop();
    // Runs the event loop until `done` answers true or `timeoutMs` pass; false on the timeout.
    static bool spinUntil(const std::function<bool()> &done, int timeoutMs);

private:
    void beat();
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
