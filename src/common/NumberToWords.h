#pragma once
#include <QString>

// The Persian words of the whole number written in `text` (ASCII digits only, at most 15).
// Anything else gives the message "عدد مورد نظر بسیار بزرگ است و یا معتبر نیست".
// A number whose units group is not zero ends in one blank; callers trim or append as they show it.
QString NumberToWords(const QString &text);

// The message NumberToWords gives for a text it cannot write.
QString NumberToWordsInvalidMessage();
