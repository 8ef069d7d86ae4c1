#pragma once
#include <QString>
#include <stdexcept>

// A failed database statement. userMessage is Persian and meant for the screen;
// detail is the driver's own text. retryable: another desk's lock or a conflict with its
// transaction stopped it (busy, serialization failure, deadlock), and the whole transaction may
// run again.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &userMessage, const QString &detail, bool retryable = false)
        : std::runtime_error(detail.toStdString()), m_userMessage(userMessage), m_detail(detail), m_retryable(retryable)
    {
    }
    QString userMessage() const { return m_userMessage; }
    QString detail() const { return m_detail; }
    bool retryable() const { return m_retryable; }

private:
    QString m_userMessage;
    QString m_detail;
    bool m_retryable = false;
};
