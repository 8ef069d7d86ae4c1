#include "DecimalNumber.h"

#include <charconv>
#include <limits>
#include <system_error>

DecimalNumber DecimalNumber::fromDouble(double value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return fromScientific(text, r.ptr);
}

DecimalNumber DecimalNumber::fromDouble(double value, int significantDigits)
{
    if (significantDigits < 1)
        significantDigits = 1;
    if (significantDigits > 17)
        significantDigits = 17;
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, significantDigits - 1);
    return fromScientific(text, r.ptr);
}

// Reads what to_chars writes in scientific form: [-]d[.ddd]e(+|-)dd.
DecimalNumber DecimalNumber::fromScientific(const char *text, const char *end)
{
    DecimalNumber n;
    const char *p = text;
    if (p < end && *p == '-') {
        n.m_negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            n.m_digits.push_back(*p);
    }
    int exponent = 0;
    if (p < end && *p == 'e') {
        ++p;
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    // d.ddd x 10^exponent is the integer dddd x 10^(exponent - decimals).
    n.m_exponent = exponent - (int(n.m_digits.size()) - 1);
    n.normalize();
    return n;
}

void DecimalNumber::normalize()
{
    size_t first = 0;
    while (first < m_digits.size() && m_digits[first] == '0')
        ++first;
    m_digits.erase(0, first);
    while (!m_digits.empty() && m_digits.back() == '0') {
        m_digits.pop_back();
        ++m_exponent;
    }
    if (m_digits.empty()) {
        m_negative = false;
        m_exponent = 0;
    }
}

DecimalNumber DecimalNumber::rounded(int places, Rounding mode) const
{
    // Digits are dropped from the right until the last one kept stands for 10^-places.
    const long long drop = -static_cast<long long>(places) - m_exponent;
    if (drop <= 0 || isZero())
        return *this;
    const long long length = static_cast<long long>(m_digits.size());
    const long long kept = length > drop ? length - drop : 0;
    // The first dropped digit, and whether it is exactly a half (no digit follows it: the
    // digits never end in zero, so every dropped part is above zero).
    const char firstDropped = drop > length ? '0' : m_digits[size_t(kept)];
    const bool exactHalf = firstDropped == '5' && drop == 1;
    const char lastKept = kept > 0 ? m_digits[size_t(kept - 1)] : '0';

    bool up = false;
    switch (mode) {
    case Rounding::TowardZero:
        up = false;
        break;
    case Rounding::AwayFromZero:
        up = true;
        break;
    case Rounding::Ceiling:
        up = !m_negative;
        break;
    case Rounding::HalfAwayFromZero:
        up = firstDropped >= '5';
        break;
    case Rounding::HalfEven:
        up = firstDropped > '5' || (firstDropped == '5' && (!exactHalf || (lastKept - '0') % 2 == 1));
        break;
    }

    DecimalNumber r;
    r.m_negative = m_negative;
    r.m_digits = m_digits.substr(0, size_t(kept));
    r.m_exponent = -places;
    if (up) {
        // Adds one unit of the last kept place.
        int i = int(r.m_digits.size()) - 1;
        while (i >= 0 && r.m_digits[size_t(i)] == '9') {
            r.m_digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++r.m_digits[size_t(i)];
        else
            r.m_digits.insert(r.m_digits.begin(), '1');
    }
    r.normalize();
    return r;
}

double DecimalNumber::toDouble() const
{
    if (isZero())
        return 0.0;
    std::string text = (m_negative ? "-" : "") + m_digits + "e" + std::to_string(m_exponent);
    double value = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, with the sign.
        const long long magnitude = static_cast<long long>(m_exponent) + static_cast<long long>(m_digits.size());
        const double limit = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return m_negative ? -limit : limit;
    }
    return value;
}
