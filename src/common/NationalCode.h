#pragma once
#include <QString>

// Checks the check digit of an Iranian national code. Codes of 8 or 9 digits are checked
// with leading zeros. A text that does not then begin with ten ASCII digits is not valid.
bool IsValidNationalCode(const QString &text);
