#pragma once
#include <string>

// A number held as decimal digits, so that amounts are rounded exactly as they are written:
// 999999999.7 is rounded as 999999999.7, not as the binary fraction a double holds for it.
// Rounding a decimal is exact at any size; only the final conversion back to double rounds.
class DecimalNumber
{
public:
    enum class Rounding {
        TowardZero,       // drop the digits (a spreadsheet's ROUNDDOWN)
        AwayFromZero,     // any dropped digit raises the magnitude (ROUNDUP)
        HalfAwayFromZero, // nearest, halves away from zero (ROUND)
        HalfEven,         // nearest, halves to the even neighbour
        Ceiling,          // toward plus infinity
    };

    DecimalNumber() = default; // zero

    // The shortest decimal that reads back as `value` (the number as it was written).
    // `value` must be finite.
    static DecimalNumber fromDouble(double value);
    // `value` rounded to `significantDigits` (1..17) significant digits, as a spreadsheet shows it.
    static DecimalNumber fromDouble(double value, int significantDigits);

    // Rounded to `places` decimals; a negative count rounds to tens, hundreds, thousands...
    DecimalNumber rounded(int places, Rounding mode) const;

    // The nearest double; plus or minus infinity when the number is beyond the doubles.
    double toDouble() const;

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    bool operator==(const DecimalNumber &other) const = default;

private:
    static DecimalNumber fromScientific(const char *text, const char *end);
    void normalize();

    // value = (-1 if m_negative) * m_digits * 10^m_exponent; m_digits has neither leading nor
    // trailing zeros, and is empty for zero (which is never negative).
    bool m_negative = false;
    std::string m_digits;
    int m_exponent = 0;
};
