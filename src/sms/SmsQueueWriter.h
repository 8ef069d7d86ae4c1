#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Appends messages to the SMS queue (table SMSList). Rows of one producer call get consecutive
// numbers: the first is one more than the largest stored SMS_ID (1 on an empty queue), read when
// the first row is appended. Throws DbError on failure.
class SmsQueueWriter
{
public:
    explicit SmsQueueWriter(const QSqlDatabase &db) : m_db(db) {}

    // One more than the largest stored SMS_ID, or 1 when the queue is empty.
    static qint64 NextSMSID(const QSqlDatabase &db);

    // Queues one unsent message to `to` (trimmed, not otherwise checked) for `moment`; returns its SMS_ID.
    qint64 append(const QString &to, const QString &message, const QDateTime &moment);

private:
    QSqlDatabase m_db;
    qint64 m_next = 0; // 0: not read yet
};
