#pragma once
#include <QString>
#include <stdexcept>

// A formula that cannot be computed. message() is Persian and tells what is wrong and,
// when it is known, where; position() is the 1-based character of the formula text (0: unknown).
class FormulaError : public std::runtime_error
{
public:
    FormulaError(const QString &message, int position)
        : std::runtime_error(message.toStdString()), m_message(message), m_position(position)
    {
    }
    QString message() const { return m_message; }
    int position() const { return m_position; }

private:
    QString m_message;
    int m_position;
};
