#pragma once
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QStringView>
#include <QVarLengthArray>

class GlyphBatch;
class QFont;
class QPaintDevice;

// Texts made only of digits with single separators between them (amounts, dates, numbers):
// measured and drawn from a table of their glyphs, without shaping them. Such a text reads left
// to right as one run even in a right-to-left paragraph, and its glyphs are its letters one by
// one, so a long list need not shape the same few letters again in every cell.
class NumberGlyphs
{
public:
    // The glyphs as the text layout takes them for `font` on `device` (from a fallback font for
    // the digits the font lacks).
    explicit NumberGlyphs(const QFont &font, const QPaintDevice *device = nullptr);

    // A line of a text: its letters [first, first + count) and its width.
    struct Line {
        qsizetype first = 0;
        qsizetype count = 0;
        double width = 0;
    };

    // The text's width, or -1 when it is not such a text or the font lacks one of its glyphs.
    double width(QStringView text) const;
    // The text on one line, or broken into lines no wider than `width` (after a separator where
    // one fits, else between two letters; a letter wider than the line stands alone). Empty when
    // it is not such a text.
    QList<Line> lines(QStringView text) const;
    QList<Line> lines(QStringView text, double width) const;
    // The widest part lines() may put on a line of its own (up to and with a separator), or -1
    // when it is not such a text.
    double widestPiece(QStringView text) const;
    // A line's glyphs with the start of their baseline at `origin`: a run per font they come from.
    QList<QGlyphRun> runs(QStringView text, const Line &line, const QPointF &origin) const;
    // The same glyphs added to a batch drawn later with others.
    void place(QStringView text, const Line &line, const QPointF &origin, GlyphBatch &batch) const;

private:
    struct Glyph {
        quint32 index = 0;
        double advance = 0;
        bool separator = false;
        int font = 0; // in m_fonts
        bool known = false; // the font has it
    };
    // A cell's number fits without taking memory from the heap.
    using Glyphs = QVarLengthArray<Glyph, 48>;
    static bool isDigit(char16_t c);
    // 0 for 0-9, 1 for the Arabic-Indic digits, 2 for the Persian ones; -1 for any other letter.
    static int familyOf(char16_t c);
    static bool isSeparator(char16_t c);
    // The glyphs of the text in order, false when it is not a number text.
    bool glyphsOf(QStringView text, Glyphs *glyphs) const;
    // The glyph of a digit of `family`, or of a separator between two of them; nullptr when unknown.
    const Glyph *digit(int family, char16_t c) const;
    const Glyph *separator(int family, char16_t c) const;

    QList<QRawFont> m_fonts;
    // Per family of digits: they are looked up for every letter of every number of a list.
    Glyph m_digits[3][10];
    // The separators between digits of each family (in the order of kSeparators): the text
    // layout may take them from the digits' font.
    Glyph m_separators[3][5];
};
