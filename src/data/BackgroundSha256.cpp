#include "BackgroundSha256.h"
#include "Sha256.h"

BackgroundSha256::BackgroundSha256() : m_thread([this] { run(); }) {}

// Given up before its result: what is still queued is not hashed.
BackgroundSha256::~BackgroundSha256() { close(true); }

void BackgroundSha256::close(bool abandon)
{
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
        if (abandon)
            m_queue.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundSha256::hand(const char *data, qsizetype bytes)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.emplace_back(data, bytes);
    }
    m_changed.notify_all();
}

QByteArray BackgroundSha256::hexResult()
{
    close(false);
    return m_result;
}

void BackgroundSha256::run()
{
    Sha256 hash;
    for (;;) {
        std::pair<const char *, qsizetype> next;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            // Closing still hashes what was handed over first.
            if (m_queue.empty())
                break;
            next = m_queue.front();
            m_queue.pop_front();
        }
        hash.addData(QByteArrayView(next.first, next.second));
    }
    m_result = hash.hexResult();
}
