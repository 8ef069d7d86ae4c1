/*
 * Counts the digits of a trimmed number, skipping a leading plus and any spaces or dashes, and
 * refuses every other character.
 */
#include "MobileNumber.h"

bool MobileNumber::looksLikeMobile(const QString &number)
{
    const QString n = number.trimmed();
    int digits = 0;
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n.at(i);
        if (c.isDigit()) // Unicode decimal digits: Latin, Persian and Arabic-Indic alike
            ++digits;
        else if (c == QLatin1Char('+') && i == 0)
            continue;
        else if (c == QLatin1Char(' ') || c == QLatin1Char('-'))
            continue;
        else
            return false;
    }
    // "+98 912 123 4567" gives 12 digits, so it passes.
    return digits >= 10 && digits <= 15;
}
