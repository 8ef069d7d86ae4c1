/*
 * Turns typed text into whole rials one character at a time: digits add to the value, listed
 * separators are skipped, and anything else refuses the text with a Persian message naming the
 * field. *why is set only when the caller passes somewhere to put it, and *amount is written only
 * on success.
 */
#include "AmountInput.h"

namespace {
// Returns 0 to 9 for an ASCII, Persian or Arabic-Indic digit (each range is ten code points in a
// row), or -1 for any other character.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'\u06F0' && u <= u'\u06F9') // Persian digits
        return u - u'\u06F0';
    if (u >= u'\u0660' && u <= u'\u0669') // Arabic-Indic digits
        return u - u'\u0660';
    return -1;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QChar(0x066C) || c == QChar(0x060C) || c == QLatin1Char(' ') ||
           c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x200C) || c == QChar(0x200E) || c == QChar(0x200F);
}
} // namespace

bool AmountInput::parse(const QString &text, const QString &field, qint64 *amount, QString *why)
{
    auto refuse = [&](const QString &message) {
        if (why)
            *why = message;
        return false;
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return refuse(QStringLiteral("%1 را وارد نمایید.").arg(field));
    // A leading minus sign of either form gets its own message rather than the generic one.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QChar(0x2212)))
        return refuse(QStringLiteral("%1 نمی تواند منفی باشد.").arg(field));
    qint64 value = 0;
    bool anyDigit = false;
    for (const QChar c : t) {
        const int d = digitValue(c);
        if (d < 0) {
            if (isSeparator(c))
                continue;
            // These three marks of a fraction get a message asking for whole rials.
            if (c == QLatin1Char('.') || c == QChar(0x066B) || c == QChar(0x002F))
                return refuse(QStringLiteral("%1 را به ریال و بدون اعشار درج نمایید.").arg(field));
            return refuse(QStringLiteral("%1 فقط می تواند شامل ارقام باشد.").arg(field));
        }
        // With MaxAmount at 10^15, a value of 10^14 still takes a 0 (giving exactly 10^15) but is
        // refused on a 1, because (10^15 - 1) / 10 rounds down to 10^14 - 1.
        anyDigit = true;
        // Checked before it can pass the bound, so no digit count overflows.
        if (value > (MaxAmount - d) / 10)
            return refuse(QStringLiteral("%1 بیش از حد مجاز (%2 ریال) است.").arg(field, QStringLiteral("۱۰۰۰ میلیارد")));
        value = value * 10 + d;
    }
    // A text made only of separators, such as a single comma, contains no digit and is refused
    // here.
    if (!anyDigit)
        return refuse(QStringLiteral("%1 فقط می تواند شامل ارقام باشد.").arg(field));
    if (amount)
        *amount = value;
    return true;
}
