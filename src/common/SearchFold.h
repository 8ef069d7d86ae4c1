#pragma once
#include <QString>

// What a search compares: the text as a careful reader sees it, whoever typed it. Arabic yeh and
// kaf become the Persian letters, Persian and Arabic-Indic digits ASCII digits; the half-space,
// zero-width and direction marks, the tatweel and the vowel signs go (they change how a word is
// drawn, not which word it is). Without case, ASCII letters are lowered too, the only case that
// SQLite's LIKE ignores. The same folding is applied to the stored and to the typed text.
namespace SearchFold {
QString fold(const QString &text, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
}
