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
        if (abandon) {
            for (const QByteArray &block : m_queue)
                m_queuedBytes -= block.size();
            m_queue.clear();
        }
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundSha256::hand(QByteArray block)
{
    {
        std::unique_lock lock(m_lock);
        // A block larger than the bound still goes in, once nothing else is waiting.
        m_changed.wait(lock, [&] { return m_queue.empty() || m_queuedBytes + block.size() <= kMaxQueuedBytes; });
        m_queuedBytes += block.size();
        m_queue.push_back(std::move(block));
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
        QByteArray next;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            // Closing still hashes what was handed over first.
            if (m_queue.empty())
                break;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        hash.addData(next);
        {
            std::lock_guard lock(m_lock);
            m_queuedBytes -= next.size();
        }
        m_changed.notify_all();
    }
    m_result = hash.hexResult();
}
