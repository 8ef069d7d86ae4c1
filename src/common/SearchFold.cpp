#include "SearchFold.h"

namespace SearchFold {

namespace {
bool dropped(char16_t c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D          // zero-width space, non-joiner (half-space), joiner
           || c == 0x200E || c == 0x200F || c == 0x061C      // direction marks
           || (c >= 0x202A && c <= 0x202E)                   // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069)                   // isolates
           || c == 0x2060 || c == 0xFEFF                     // word joiner, byte-order mark
           || c == 0x0640                                    // tatweel
           || (c >= 0x064B && c <= 0x065F) || c == 0x0670;   // vowel signs, shadda, superscript alef
}
} // namespace

QString fold(const QString &text, Qt::CaseSensitivity cs)
{
    QString out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        char16_t c = qc.unicode();
        if (dropped(c))
            continue;
        if (c == 0x064A || c == 0x0649) // Arabic yeh, alef maksura
            c = 0x06CC;
        else if (c == 0x0643) // Arabic kaf
            c = 0x06A9;
        else if (c >= 0x06F0 && c <= 0x06F9)
            c = char16_t(u'0' + (c - 0x06F0));
        else if (c >= 0x0660 && c <= 0x0669)
            c = char16_t(u'0' + (c - 0x0660));
        else if (cs == Qt::CaseInsensitive && c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        out += QChar(c);
    }
    return out;
}

} // namespace SearchFold
