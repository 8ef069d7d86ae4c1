#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>

class QFont;
class QFontMetrics;
class QPainter;
class QRect;

// Captions carry their icon as one character of a symbol font at their start or end
// ("ذخیره Ϳ", "Ѻ لیست مشتری ها"). Shown as text those characters are stray Latin, Greek or
// Cyrillic letters, so captions are split into their words and that character, and the
// character is drawn as an SVG icon of the embedded icon set (Tabler icons) in the text's colour.
// A character without an icon is dropped rather than shown as a letter.
class IconTable
{
public:
    struct Caption {
        QString words;          // the caption without its icon characters
        QString glyph;          // the icon character(s) that stood for the icon; empty: none
        bool glyphLeads = false; // the glyph stood before the words
        bool hasGlyph() const { return !glyph.isEmpty(); }
    };

    // True for code points that in a caption can only be a symbol-font glyph: Latin
    // extended (from U+0100: Latin-1's × « » are the program's own), spacing modifiers, combining marks, Greek, Cyrillic, Armenian, Hebrew, the
    // symbol and dingbat blocks, currency signs, private use and pictographs.
    static bool isSymbol(char32_t c);
    // Splits off every leading and trailing token made only of symbol characters.
    static Caption split(const QString &caption);
    // What a caption shows as text: its words.
    static QString shownText(const QString &caption) { return split(caption).words; }

    // The icon set's name for a glyph (the first of its characters that has one), or empty.
    static QString iconName(const QString &glyph);
    // True when the glyph has an icon and the icon's file is embedded in the program.
    static bool hasIcon(const QString &glyph);
    // The icon of a glyph drawn size × size device-independent pixels in the given colour;
    // a null pixmap when the glyph has no icon.
    static QPixmap pixmap(const QString &glyph, int size, const QColor &colour, qreal devicePixelRatio = 1.0);
    // Every icon name of the table, for checks that all of them are embedded.
    static QStringList allIconNames();

    // The icon's side for a text a font draws: a little larger than the letters.
    static int iconSize(const QFont &font);
    // Width and height that drawCaption needs for a caption.
    static int captionWidth(const QFont &font, const QString &caption);
    // Draws the caption's words and, beside them, its icon, aligned in rect as a label
    // aligns its text. The icon stays on the side of the words where its glyph stood in
    // reading order. Returns false when nothing was drawn.
    static bool drawCaption(QPainter &painter, const QRect &rect, const QString &caption, const QFont &font,
                            const QColor &colour, Qt::Alignment alignment, Qt::LayoutDirection direction);
};
