/*
 * Checks typed codes and formats amounts for the master-data screens; parse accepts only the ASCII
 * digits 0 to 9, so signs, inner spaces and other scripts' digits are refused.
 */
#include "MasterCodes.h"

#include <QLocale>
#include <cmath>

namespace MasterCodes {

std::optional<qint64> parse(const QString &text)
{
    const QString t = text.trimmed();
    // Fifteen digits stay well inside qint64; leading zeros are lost, so "007" parses as 7.
    if (t.isEmpty() || t.size() > 15)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

QString groupCodeInvalidMessage()
{
    return QStringLiteral("کد گروه کالا باید یک عدد صحیح باشد. لطفاً آن را اصلاح نمایید.");
}

QString articleCodeInvalidMessage()
{
    return QStringLiteral("کد کالا باید یک عدد صحیح باشد. لطفاً آن را اصلاح نمایید.");
}

QString amountText(double value)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Infinity and NaN give an empty text; std::round rounds halves away from zero, so 1249999.5
    // shows as "1,250,000".
    if (!std::isfinite(value))
        return QString();
    return english.toString(std::round(value), 'f', 0);
}

} // namespace MasterCodes
