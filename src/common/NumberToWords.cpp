/*
 * Pads the digits to a multiple of three and spells each nonzero group with threeDigits followed
 * by its scale word. The pieces are joined with kAnd, and the kAnd left at the end is cut off.
 */
#include "NumberToWords.h"

namespace {
const char16_t *const kOnes[] = {u"صفر", u"یک", u"دو", u"سه", u"چهار", u"پنج", u"شش", u"هفت", u"هشت", u"نه"};
const char16_t *const kTens[] = {u"", u"", u"بیست", u"سی", u"چهل", u"پنجاه", u"شصت", u"هفتاد", u"هشتاد", u"نود"};
const char16_t *const kTeens[] = {u"ده",    u"یازده", u"دوازده", u"سیزده", u"چهارده",
                                  u"پانزده", u"شانزده", u"هفده",   u"هجده",  u"نوزده"};
const char16_t *const kHundreds[] = {u"",     u"یکصد", u"دویست", u"سیصد", u"چهارصد",
                                     u"پانصد", u"ششصد", u"هفتصد", u"هشتصد", u"نهصد"};
const char16_t *const kScales[] = {u"", u"هزار", u"میلیون", u"میلیارد", u"تریلیون"};
const QString kAnd = QStringLiteral(" و ");

QString w(const char16_t *s) { return QString::fromUtf16(s); }

// Takes 1 to 999. Each part is followed by kAnd, and the final three characters, that trailing
// kAnd, are cut off. Values 10 to 19 use their own words instead of tens plus ones.
QString threeDigits(int v)
{
    QString s;
    if (v / 100 != 0)
        s = w(kHundreds[v / 100]) + kAnd;
    const int r = v % 100;
    if (r >= 10 && r <= 19)
        return s + w(kTeens[r - 10]);
    if (r / 10 != 0)
        s += w(kTens[r / 10]) + kAnd;
    if (r % 10 != 0)
        s += w(kOnes[r % 10]) + kAnd;
    return s.left(s.size() - 3);
}
} // namespace

QString NumberToWordsInvalidMessage() { return QStringLiteral("عدد مورد نظر بسیار بزرگ است و یا معتبر نیست"); }

QString NumberToWords(const QString &text)
{
    QString t = text.trimmed();
    // At most 15 digits means at most five groups, one for each entry of kScales.
    if (t.size() > 15)
        return NumberToWordsInvalidMessage();
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return NumberToWordsInvalidMessage();
    if (t == QLatin1String("0"))
        return w(kOnes[0]);
    // "1234" is padded to "001234", giving group 1 with kScales[1] and group 234 with kScales[0].
    // An empty text becomes "000" and gives an empty result.
    const int padded = t.isEmpty() ? 3 : ((t.size() + 2) / 3) * 3;
    t = t.rightJustified(padded, QLatin1Char('0'));
    const int groups = t.size() / 3;
    QString result;
    for (int i = 0; i < groups; ++i) {
        const int v = t.mid(i * 3, 3).toInt();
        // Zero groups are skipped. The units group's scale word is empty, which leaves the blank
        // before it.
        if (v != 0)
            result += threeDigits(v) + QLatin1Char(' ') + w(kScales[groups - 1 - i]) + kAnd;
    }
    // qMax stops left() from getting a negative count when no group was added.
    return result.left(qMax(0, result.size() - 3));
}
