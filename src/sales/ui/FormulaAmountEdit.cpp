/*
 * Spin box for rial amounts that shows the value rounded to whole rials, with group separators and
 * the unit. Typed text is read back after mapping Persian and Arabic-Indic digits to ASCII and
 * dropping every character except digits, dot and minus.
 */
#include "FormulaAmountEdit.h"

#include <QLocale>
#include <cmath>

namespace {
const QString kUnit = QStringLiteral(" ريال");

// Separators and the unit are dropped here, so "1,400,000 ريال" parses as 1400000.
QString digitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar(u'0' + (u - 0x0660));
        else if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            out += c;
    }
    return out;
}
} // namespace

FormulaAmountEdit::FormulaAmountEdit(QWidget *parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setLocale(QLocale::c());
    setDecimals(2); // results below a whole rial (negative amounts) keep their tenths
    setRange(-1e15, 1e15);
    setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    setValue(0);
    setFixedHeight(28);
}

QString FormulaAmountEdit::format(double value)
{
    QLocale c = QLocale::c();
    // Clears the C locale's default option that omits group separators.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    // Example: 1400000.4 shows as "1,400,000 ريال".
    return c.toString(std::round(value), 'f', 0) + kUnit;
}

QString FormulaAmountEdit::textFromValue(double value) const { return format(value); }

double FormulaAmountEdit::valueFromText(const QString &text) const
{
    return digitsOnly(text).toDouble();
}

QValidator::State FormulaAmountEdit::validate(QString &input, int &) const
{
    const QString digits = digitsOnly(input);
    if (digits.isEmpty() || digits == QLatin1String("-"))
        return QValidator::Intermediate;
    bool ok = false;
    digits.toDouble(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}
