#pragma once
#include <QSqlDatabase>

// The queue of SMS messages waiting for the SMS panel (table SMSList).
class SmsQueueStore
{
public:
    explicit SmsQueueStore(const QSqlDatabase &db) : m_db(db) {}
    // Rows not yet handed to the panel; rows whose flag is empty are not counted.
    qint64 countUnsent() const;

private:
    QSqlDatabase m_db;
};
