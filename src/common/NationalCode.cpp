/*
 * Multiplies the first nine digits by weights 10 down to 2, and the remainder of the sum mod 11
 * fixes the tenth digit.
 */
#include "NationalCode.h"

bool IsValidNationalCode(const QString &text)
{
    QString code = text;
    if (code.size() == 9)
        code.prepend(QLatin1Char('0'));
    if (code.size() == 8)
        code.prepend(QStringLiteral("00"));
    // A text longer than ten characters is judged only by its first ten.
    if (code.size() < 10)
        return false;
    int digits[10];
    for (int i = 0; i < 10; ++i) {
        const QChar c = code.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digits[i] = c.unicode() - '0';
    }
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * digits[i];
    const int r = sum % 11;
    const int c = digits[9];
    // A remainder of 0 or 1 must equal the check digit; otherwise the check digit is 11 minus the
    // remainder, so remainder 7 needs 4.
    return r < 2 ? c == r : c == 11 - r;
}
