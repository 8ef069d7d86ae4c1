#pragma once
#include "MoneyBounds.h"

#include <QString>
#include <QtGlobal>

// Reading an amount of rials as a user types it: Persian, Arabic or Latin digits, with or without
// thousands separators. Anything else (letters, a sign, a fraction, more than the largest amount
// the program keeps) is refused with a Persian message naming the field.
namespace AmountInput {
// The largest amount of rials the program accepts anywhere.
inline constexpr qint64 MaxAmount = MoneyBounds::kMaxAmount;

// The amount, or false with *why set (Persian, naming `field`). An empty text is refused too.
bool parse(const QString &text, const QString &field, qint64 *amount, QString *why);
} // namespace AmountInput
