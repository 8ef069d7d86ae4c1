/*
 * Measures and draws numbers, dates and times without running the text layout on each one. The
 * constructor lays out every digit of three digit families and each separator once, and keeps its
 * glyph index, advance and font. glyphsOf accepts a text only when it is such a number and turns
 * it into those glyphs; width, widestPiece and the two lines overloads measure or break that list,
 * and runs and place emit one Line of it. A Line indexes the glyph list of one text, so it must be
 * used with that same text, and each method rebuilds the list.
 */
#include "NumberGlyphs.h"
#include "GlyphBatch.h"

#include <QFont>
#include <QTextLayout>

#include <iterator>

namespace {
// Each family is ten consecutive code points starting at its first digit; familyOf and digit rely
// on that.
const char16_t kFirstDigits[3] = {u'0', 0x0660, 0x06F0};
// '-' is laid out like the others but is used only as a leading minus: isSeparator leaves it out,
// so it is never a break point and is never accepted inside a number.
const char16_t kSeparators[] = {u'/', u',', u'.', u':', u'-'};
} // namespace

NumberGlyphs::NumberGlyphs(const QFont &font, const QPaintDevice *device)
{
    // Each letter once through the text layout: its glyph, its advance and the font it is in.
    // A digit alone; a separator between two digits of each family, in whose font it may stand.
    auto glyphAt = [&](const QString &text, int letter, Glyph *glyph) {
        QTextLayout layout(text, font, const_cast<QPaintDevice *>(device));
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return false;
        // Digits read left to right: the glyphs in drawing order are the letters in order.
        QList<std::pair<QPointF, std::pair<quint32, int>>> placed;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            // Fonts are deduplicated into m_fonts; each glyph keeps the index of its font, which
            // runs and place look up.
            qsizetype font = m_fonts.indexOf(run.rawFont());
            if (font < 0) {
                font = m_fonts.size();
                m_fonts << run.rawFont();
            }
            for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                placed.append({run.positions().at(i), {run.glyphIndexes().at(i), int(font)}});
        }
        // A ligature or an extra mark would break the match of one glyph per letter, so the letter
        // is then left unknown.
        if (placed.size() != text.size())
            return false;
        std::sort(placed.begin(), placed.end(), [](const auto &x, const auto &y) { return x.first.x() < y.first.x(); });
        // The advance runs to the next glyph's x, or to the line's width for the last glyph.
        // Example: in "0/0" with the glyphs at x 0, 7 and 12, the '/' gets an advance of 5.
        const double end = letter + 1 < placed.size() ? placed.at(letter + 1).first.x() : line.horizontalAdvance();
        *glyph = Glyph{placed.at(letter).second.first, end - placed.at(letter).first.x(), isSeparator(text.at(letter).unicode()),
                       placed.at(letter).second.second};
        // Glyph index 0 is the font's missing glyph, so such a letter stays unknown and glyphsOf
        // rejects any number that needs it.
        return glyph->index != 0;
    };
    for (int family = 0; family < 3; ++family) {
        const QChar first(kFirstDigits[family]);
        for (char16_t d = 0; d < 10; ++d) {
            Glyph g;
            if (glyphAt(QString(QChar(char16_t(first.unicode() + d))), 0, &g)) {
                g.known = true;
                m_digits[family][d] = g;
            }
        }
        for (int s = 0; s < int(std::size(kSeparators)); ++s) {
            Glyph g;
            if (glyphAt(QString(first) + QChar(kSeparators[s]) + QString(first), 1, &g)) {
                g.known = true;
                m_separators[family][s] = g;
            }
        }
    }
}

const NumberGlyphs::Glyph *NumberGlyphs::digit(int family, char16_t c) const
{
    // Callers pass a digit of `family`: c minus the family's first digit indexes its ten entries
    // directly.
    const Glyph &g = m_digits[family][c - kFirstDigits[family]];
    return g.known ? &g : nullptr;
}

const NumberGlyphs::Glyph *NumberGlyphs::separator(int family, char16_t c) const
{
    for (int s = 0; s < int(std::size(kSeparators)); ++s)
        if (kSeparators[s] == c)
            return m_separators[family][s].known ? &m_separators[family][s] : nullptr;
    return nullptr;
}

int NumberGlyphs::familyOf(char16_t c)
{
    for (int family = 0; family < 3; ++family)
        if (c >= kFirstDigits[family] && c < kFirstDigits[family] + 10)
            return family;
    return -1;
}

bool NumberGlyphs::isDigit(char16_t c)
{
    return familyOf(c) >= 0;
}

bool NumberGlyphs::isSeparator(char16_t c)
{
    return c == u'/' || c == u',' || c == u'.' || c == u':';
}

bool NumberGlyphs::glyphsOf(QStringView text, Glyphs *glyphs) const
{
    // The page filler marks numbers left to right (an embedding or an isolate around them): the
    // marks have no glyph, and what they enclose reads left to right, a leading minus too.
    bool marked = false;
    if (text.size() >= 2 && ((text.front() == QChar(0x202A) && text.back() == QChar(0x202C)) ||
                             (text.front() == QChar(0x2066) && text.back() == QChar(0x2069)))) {
        text = text.mid(1, text.size() - 2);
        marked = true;
    }
    const bool minus = marked && text.size() >= 2 && text.front() == QLatin1Char('-');
    if (minus)
        text = text.mid(1);
    // A separator only between two digits: two in a row, or one at either end, would stand as a
    // neutral of its own and the right-to-left paragraph would move it.
    // Digits of one family only: two families side by side are two runs to the bidi algorithm.
    if (text.isEmpty() || !isDigit(text.front().unicode()) || !isDigit(text.back().unicode()))
        return false;
    const int family = familyOf(text.front().unicode());
    if (minus) {
        const Glyph *g = separator(family, u'-');
        if (!g)
            return false;
        if (glyphs)
            glyphs->append(*g);
    }
    // Example: "12.50" passes as 1, 2, '.', 5, 0; "12..5" fails at the first '.', which is
    // followed by another '.'.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool digit = familyOf(c) == family;
        // text.at(i + 1) exists here: the last letter is a digit, so a letter that is not a digit
        // is never the last one.
        if (!digit && (!isSeparator(c) || familyOf(text.at(i + 1).unicode()) != family))
            return false;
        const Glyph *g = digit ? this->digit(family, c) : separator(family, c);
        if (!g)
            return false;
        if (glyphs)
            glyphs->append(*g);
    }
    return true;
}

double NumberGlyphs::width(QStringView text) const
{
    Glyphs glyphs;
    if (!glyphsOf(text, &glyphs))
        return -1;
    double w = 0;
    for (const Glyph &g : std::as_const(glyphs))
        w += g.advance;
    return w;
}

double NumberGlyphs::widestPiece(QStringView text) const
{
    Glyphs glyphs;
    if (!glyphsOf(text, &glyphs))
        return -1;
    // The widest stretch that lines(text, width) cannot break, where each piece ends with a
    // separator it includes. Example: "12/345" with advances of 10 gives the pieces "12/" and
    // "345", both 30, so the result is 30.
    double widest = 0, piece = 0;
    for (const Glyph &g : std::as_const(glyphs)) {
        piece += g.advance;
        widest = qMax(widest, piece);
        if (g.separator)
            piece = 0;
    }
    return widest;
}

QList<NumberGlyphs::Line> NumberGlyphs::lines(QStringView text) const
{
    Glyphs glyphs;
    if (!glyphsOf(text, &glyphs))
        return {};
    Line line{0, glyphs.size(), 0};
    for (const Glyph &g : std::as_const(glyphs))
        line.width += g.advance;
    return {line};
}

QList<NumberGlyphs::Line> NumberGlyphs::lines(QStringView text, double width) const
{
    Glyphs glyphs;
    if (!glyphsOf(text, &glyphs))
        return {};
    QList<Line> out;
    Line line;
    qsizetype afterSeparator = -1; // where the open line may end after a separator
    double widthThere = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const Glyph &g = glyphs.at(i);
        // A glyph that overflows on its own still goes onto an empty line, so every line holds at
        // least one glyph.
        if (line.count > 0 && line.width + g.advance > width) {
            Line done = line;
            // The break comes after the line's last separator when it has one, else just before g.
            // Example: with advances of 10 and width 35, "12/345" closes "12/" (30) at '3' and
            // puts "345" on the next line; "12345" at width 25 gives "12", "34", "5".
            if (afterSeparator > line.first) {
                done.count = afterSeparator - line.first;
                done.width = widthThere;
            }
            out << done;
            // The letters after the break start the next line again.
            line = Line{done.first + done.count, 0, 0};
            // The glyphs carried over come after the line's last separator, so none of them is a
            // separator and afterSeparator can start again at -1.
            for (qsizetype j = line.first; j < i; ++j) {
                line.width += glyphs.at(j).advance;
                ++line.count;
            }
            afterSeparator = -1;
        }
        line.width += g.advance;
        ++line.count;
        if (g.separator) {
            afterSeparator = i + 1;
            widthThere = line.width;
        }
    }
    out << line;
    return out;
}

QList<QGlyphRun> NumberGlyphs::runs(QStringView text, const Line &line, const QPointF &origin) const
{
    QList<QGlyphRun> out;
    Glyphs glyphs;
    if (!glyphsOf(text, &glyphs) || line.first < 0 || line.first + line.count > glyphs.size())
        return out;
    QList<quint32> indexes;
    QList<QPointF> positions;
    int font = -1;
    auto close = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_fonts.at(font));
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        out << run;
        indexes.clear();
        positions.clear();
    };
    QPointF at = origin;
    // Glyphs are placed left to right from origin, each one moving x by its stored advance while y
    // stays unchanged.
    for (qsizetype i = line.first; i < line.first + line.count; ++i) {
        const Glyph &g = glyphs.at(i);
        if (g.font != font) {
            close();
            font = g.font;
        }
        indexes << g.index;
        positions << at;
        at.rx() += g.advance;
    }
    close();
    return out;
}

void NumberGlyphs::place(QStringView text, const Line &line, const QPointF &origin, GlyphBatch &batch) const
{
    Glyphs glyphs;
    if (!glyphsOf(text, &glyphs) || line.first < 0 || line.first + line.count > glyphs.size())
        return;
    QPointF at = origin;
    for (qsizetype i = line.first; i < line.first + line.count; ++i) {
        const Glyph &g = glyphs.at(i);
        batch.add(m_fonts.at(g.font), g.index, at);
        at.rx() += g.advance;
    }
}
