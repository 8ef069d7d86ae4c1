#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class SqliteStatement;

// Appends messages to the SMS queue (table SMSList). Rows of one producer call get consecutive
// numbers: the first is one more than the largest stored SMS_ID (1 on an empty queue), read when
// the first row is appended. Throws DbError on failure.
class SmsQueueWriter
{
public:
    explicit SmsQueueWriter(const QSqlDatabase &db);
    ~SmsQueueWriter();
    SmsQueueWriter(const SmsQueueWriter &) = delete;
    SmsQueueWriter &operator=(const SmsQueueWriter &) = delete;

    // One more than the largest stored SMS_ID, or 1 when the queue is empty.
    static qint64 NextSMSID(const QSqlDatabase &db);

    // Queues one unsent message to `to` (trimmed, not otherwise checked) for `moment`; returns its SMS_ID.
    qint64 append(const QString &to, const QString &message, const QDateTime &moment);
    // The same with the moment already in its stored form (SmsTemplates::SendMomentText).
    qint64 append(const QString &to, const QString &message, const QString &momentText);

private:
    QSqlDatabase m_db;
    qint64 m_next = 0; // 0: not read yet
    // Held from the first append on: a schedule queues a few dozen rows in one go.
    std::unique_ptr<SqliteStatement> m_insert;
};
