#pragma once
#include <QString>
#include <optional>

// Codes of groups and articles are typed by the user but stored as whole numbers.
namespace MasterCodes {

// The trimmed text as a whole number (digits only, at most 15 of them), or nothing.
std::optional<qint64> parse(const QString &text);
inline bool isWholeNumber(const QString &text) { return parse(text).has_value(); }

// Shown before anything is written when a typed code is not a whole number.
QString groupCodeInvalidMessage();
QString articleCodeInvalidMessage();

// A price or quantity with thousands separators and no decimals ("1,250,000").
QString amountText(double value);

} // namespace MasterCodes
