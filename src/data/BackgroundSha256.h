#pragma once
#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// SHA-256 of a stream computed on a thread of its own, so that hashing a large file runs beside
// the copying of it. The caller hands the stream over in blocks, in order; the object keeps them
// until they are hashed, at most kMaxQueuedBytes at a time (hand() waits while that much is
// queued), so the memory it takes stays bounded whatever the size of the stream. Only the thread
// that hands the blocks over may use the object; destroyed without hexResult(), it stops at once.
class BackgroundSha256
{
public:
    static constexpr qsizetype kMaxQueuedBytes = qsizetype(8) << 20;

    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256 &) = delete;
    BackgroundSha256 &operator=(const BackgroundSha256 &) = delete;

    // Hashes `block` after everything handed over before.
    void hand(QByteArray block);
    // Lower-case hexadecimal digest of everything handed over; waits for the hashing to finish.
    // The object is spent afterwards.
    QByteArray hexResult();

private:
    void run();
    void close(bool abandon);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_closing = false;
    QByteArray m_result;
    std::thread m_thread;
};
