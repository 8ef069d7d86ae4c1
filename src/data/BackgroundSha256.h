#pragma once
#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// SHA-256 of a stream computed on a thread of its own, so that hashing a large file runs beside
// the copying of it. The caller hands the stream over in pieces, in order; each piece must stay
// readable and unchanged until hexResult() returns (pieces of a mapped file, say). Only the thread
// that hands the pieces over may use the object; destroyed without hexResult(), it stops at once.
class BackgroundSha256
{
public:
    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256 &) = delete;
    BackgroundSha256 &operator=(const BackgroundSha256 &) = delete;

    // Hashes `bytes` bytes at `data` after everything handed over before.
    void hand(const char *data, qsizetype bytes);
    // Lower-case hexadecimal digest of everything handed over; waits for the hashing to finish.
    // The object is spent afterwards.
    QByteArray hexResult();

private:
    void run();
    void close(bool abandon);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::pair<const char *, qsizetype>> m_queue;
    bool m_closing = false;
    QByteArray m_result;
    std::thread m_thread;
};
