/*
 * Converts between an amount as a field shows it and its stored digits. plain strips separators
 * and turns each digit into its Latin one, grouped puts a comma before each group of three whole
 * digits, and attach runs both on each change of a line edit and keeps the cursor in step.
 */
#include "AmountFieldFormat.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {
const QChar kSeparator = QLatin1Char(',');
const QChar kArabicSeparator = QChar(0x066C);

bool isAmount(const QString &digits)
{
    // At least one digit, then at most one point with any digits after it: "12." passes, "" and
    // ".5" do not.
    static const QRegularExpression amount(QStringLiteral("^[0-9]+(\\.[0-9]*)?$"));
    return amount.match(digits).hasMatch();
}
} // namespace

QString AmountFieldFormat::plain(const QString &shown)
{
    const QString t = shown.trimmed();
    QString digits;
    digits.reserve(t.size());
    for (const QChar c : t) {
        if (c == kSeparator || c == kArabicSeparator)
            continue;
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (c == QLatin1Char('.') || c == QChar(0x066B)) // the Arabic decimal point too
            digits += QLatin1Char('.');
        else
            return t;
    }
    return isAmount(digits) ? digits : t;
}

QString AmountFieldFormat::grouped(const QString &value)
{
    if (!isAmount(value))
        return value;
    const qsizetype point = value.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? value : value.left(point);
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes before a digit with a multiple of three digits after it: "1234567" gets
        // commas before indexes 1 and 4, giving "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += kSeparator;
        out += whole.at(i);
    }
    return point < 0 ? out : out + value.mid(point);
}

void AmountFieldFormat::attach(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString value = plain(text);
        const QString shown = isAmount(value) ? grouped(value) : text;
        // setText below fires textChanged again; the grouped text then equals itself, so that
        // second call stops here.
        if (shown == text)
            return;
        // Keep the cursor after the same number of digits it stood after.
        int digitsBefore = 0;
        for (int i = 0; i < edit->cursorPosition() && i < text.size(); ++i)
            digitsBefore += text.at(i).isDigit() || text.at(i) == QLatin1Char('.') ? 1 : 0;
        edit->setText(shown);
        int pos = 0;
        // Walks the new text counting everything but commas: "12345" with the cursor at its end
        // had 5 digits before it, and "12,345" puts the cursor at 6.
        for (int seen = 0; pos < shown.size() && seen < digitsBefore; ++pos)
            seen += shown.at(pos) == kSeparator ? 0 : 1;
        edit->setCursorPosition(pos);
    });
}
