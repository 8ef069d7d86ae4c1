#pragma once
#include <QString>
#include <stdexcept>

// A failed database statement. userMessage is Persian and meant for the screen;
// detail is the driver's own text.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &userMessage, const QString &detail)
        : std::runtime_error(detail.toStdString()), m_userMessage(userMessage), m_detail(detail)
    {
    }
    QString userMessage() const { return m_userMessage; }
    QString detail() const { return m_detail; }

private:
    QString m_userMessage;
    QString m_detail;
};
