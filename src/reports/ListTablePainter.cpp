/*
 * Lays out and paints an HTML list table, its header rows and body rows, on sheets with fixed
 * column widths. The constructor parses the rows' cells with regular expressions, sets the fonts,
 * line height, baseline and cell padding, and sizes the columns once for the width given; header
 * heights are worked out there too. rowHeight then works out and caches each body row's height on
 * demand, noting for every cell whether it wraps, which paintRow relies on. paintHeader and
 * paintRows draw the header and a range of rows at a given top, batching glyphs and drawing
 * borders as filled bands; paintRows takes a row not yet measured as 0 high, so rowHeight must run
 * first.
 */
#include "ListTablePainter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Borders are one unit wide and are drawn inside the cells' boxes, so the widths and heights here
// already include them.
constexpr double kBorder = 1;
const QColor kHeaderBackground(0xe4, 0xe4, 0xe4);
const QColor kHeaderLine(0x60, 0x60, 0x60);
const QColor kLine(0x80, 0x80, 0x80);

// The value of attribute `name` in a tag's attributes (name="v", name='v' or name=v).
QString attribute(QStringView attributes, QLatin1StringView name)
{
    // A match preceded by a letter or digit is skipped ("align" inside "valign"), and so is one
    // not followed, after optional spaces, by '='; the search goes on from the next character.
    for (qsizetype at = attributes.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = attributes.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        if (at > 0 && attributes.at(at - 1).isLetterOrNumber())
            continue;
        qsizetype i = at + name.size();
        while (i < attributes.size() && attributes.at(i).isSpace())
            ++i;
        if (i >= attributes.size() || attributes.at(i) != QLatin1Char('='))
            continue;
        ++i;
        while (i < attributes.size() && attributes.at(i).isSpace())
            ++i;
        // A '=' at the very end gives an empty value.
        if (i >= attributes.size())
            return {};
        // A quoted value without its closing quote runs to the end of the attributes; an unquoted
        // one ends at a space or '>'.
        const QChar quote = attributes.at(i);
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            const qsizetype end = attributes.indexOf(quote, i + 1);
            return attributes.mid(i + 1, end < 0 ? -1 : end - i - 1).toString();
        }
        qsizetype end = i;
        while (end < attributes.size() && !attributes.at(end).isSpace() && attributes.at(end) != QLatin1Char('>'))
            ++end;
        return attributes.mid(i, end - i).toString();
    }
    return {};
}

// The few entities the filler writes (and the templates use), and numeric ones.
QString decoded(const QString &html)
{
    // Text with no '&' is returned as it is, without running the pattern.
    if (!html.contains(QLatin1Char('&')))
        return html;
    // One pass only: "&amp;lt;" becomes the text "&lt;", not '<'. A numeric entity becomes a
    // single UTF-16 code unit; a named entity not listed is kept as written.
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|[A-Za-z]+);"));
    QString out;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString name = m.captured(1);
        if (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive))
            out += QChar(char16_t(name.mid(2).toUInt(nullptr, 16)));
        else if (name.startsWith(QLatin1Char('#')))
            out += QChar(char16_t(name.mid(1).toUInt()));
        else if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else if (name == QLatin1String("nbsp"))
            out += QChar(QChar::Nbsp);
        else
            out += m.captured(0);
    }
    out += QStringView(html).mid(at);
    return out;
}

// Spaces made one and trimmed on every line.
QString tidied(const QString &text)
{
    // QChar::LineSeparator is whitespace to simplified(), so text with line breaks is split first;
    // otherwise the breaks from <br> would turn into spaces.
    if (!text.contains(QChar(QChar::LineSeparator)))
        return text.simplified();
    QStringList lines = text.split(QChar(QChar::LineSeparator));
    for (QString &line : lines)
        line = line.simplified();
    return lines.join(QChar(QChar::LineSeparator));
}

// Every cell lays out right to left; wrapping breaks at word boundaries, or anywhere when a word
// alone is too wide.
QTextOption cellOption(Qt::Alignment align, bool wrap)
{
    QTextOption option(align);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}
} // namespace

ListTablePainter::ListTablePainter(const LongListTable &table, const QString &fontFamily, double width,
                                   const QMap<QString, QImage> &images, const QPaintDevice *metricsDevice)
    : m_device(metricsDevice), m_images(images)
{
    m_font = fontFamily.isEmpty() ? QGuiApplication::font() : QFont(fontFamily);
    // A fixed pixel size of 12, so the 1.5 factor below limits a line to 18 pixels.
    m_font.setPixelSize(12);
    m_bold = m_font;
    m_bold.setBold(true);
    m_numbers = std::make_unique<NumberGlyphs>(m_font, m_device);
    m_boldNumbers = std::make_unique<NumberGlyphs>(m_bold, m_device);
    const QFontMetricsF metrics(m_font, m_device);
    // The fonts' own line spacing leaves room for marks stacked above and below that lists never
    // use (Noto Sans Arabic: more than twice the letters' size); a line is one and a half times it.
    m_lineHeight = std::ceil(qMin(metrics.lineSpacing(), 1.5 * m_font.pixelSize()));
    // The baseline centres the capital height in the line: a line of 18 with a capital height of 9
    // puts it at round(13.5) = 14.
    m_baseline = std::round(0.5 * (m_lineHeight + metrics.capHeight()));
    // A text of n letters is never wider than n of these (the bound spares measuring most texts).
    m_widestLetter = 1.5 * qMax(metrics.maxWidth(), QFontMetricsF(m_bold, m_device).maxWidth());
    // cellpadding comes from the table's opening tag; without it the member's own default padding
    // stays.
    const QString padding = attribute(table.open, QLatin1StringView("cellpadding"));
    if (!padding.isEmpty())
        m_padding = padding.toDouble();

    // Non-greedy, so each <tr>…</tr> of the head becomes one header row.
    static const QRegularExpression row(QStringLiteral("<tr\\b[^>]*>.*?</tr>"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = row.globalMatch(table.head); it.hasNext();)
        m_head.append(parseRow(it.next().captured(0), true));
    m_rows.reserve(table.rows.size());
    // The header's column count is used only to reserve room in each body row.
    qsizetype columns = 0;
    for (const Row &r : std::as_const(m_head))
        columns = qMax(columns, r.size());
    for (const QString &r : table.rows)
        m_rows.append(parseRow(r, false, columns));
    // -1 marks a row whose height rowHeight has not yet worked out.
    m_heights = QList<double>(m_rows.size(), -1);
    // Columns are sized before the header's heights, since cellHeight and fitsUnwrapped need the
    // widths.
    measureColumns(width);
    // The header is drawn on every sheet: its lines are worked out once.
    for (Row &r : m_head) {
        double h = 0;
        for (int c = 0; c < r.size() && c < m_widths.size(); ++c) {
            r[c].wraps = !fitsUnwrapped(r.at(c), c, false);
            h = qMax(h, cellHeight(r.at(c), c));
        }
        m_headHeights << h;
        m_headerHeight += h;
    }
}

// Cells are matched as <td> or <th> with the same closing letter; a th cell is bold and centred,
// align="left" pins it to the absolute left, and any other align keeps the cell's default. A cell
// is nowrap when its class list holds "amount" or its attributes contain "nowrap"; a width in
// percent counts only in the header. Markup in the content yields the first image's source and
// size and bold for <b> or <strong>; <br> turns into line breaks and every other tag is dropped.
// Entities are decoded only after the tags are gone, so "&lt;b&gt;" stays visible text.
ListTablePainter::Row ListTablePainter::parseRow(const QString &html, bool header, qsizetype columns)
{
    static const QRegularExpression cellRx(QStringLiteral("<t([dh])\\b([^>]*)>(.*?)</t\\1>"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression img(QStringLiteral("<img\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bold(QStringLiteral("<(b|strong)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    Row cells;
    cells.reserve(columns);
    for (auto it = cellRx.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool th = m.capturedView(1).compare(QLatin1String("h"), Qt::CaseInsensitive) == 0;
        const QString attributes = m.captured(2);
        QString content = m.captured(3);
        Cell cell;
        cell.bold = th;
        // Most cells have no attributes at all.
        const QString align = attributes.isEmpty() ? QString() : attribute(attributes, QLatin1StringView("align")).toLower();
        if (th || align == QLatin1String("center"))
            cell.align = Qt::AlignHCenter;
        else if (align == QLatin1String("left"))
            cell.align = Qt::AlignLeft | Qt::AlignAbsolute;
        cell.noWrap = !attributes.isEmpty() &&
                      (attribute(attributes, QLatin1StringView("class")).split(QLatin1Char(' ')).contains(QLatin1String("amount")) ||
                       attributes.contains(QLatin1String("nowrap"), Qt::CaseInsensitive));
        if (header) {
            const QString w = attribute(attributes, QLatin1StringView("width"));
            if (w.endsWith(QLatin1Char('%')))
                cell.percent = w.chopped(1).toDouble();
        }
        if (content.contains(QLatin1Char('<'))) {
            const QRegularExpressionMatch picture = img.match(content);
            if (picture.hasMatch()) {
                cell.picture = attribute(picture.capturedView(1), QLatin1StringView("src"));
                cell.pictureSize = QSizeF(attribute(picture.capturedView(1), QLatin1StringView("width")).toDouble(),
                                          attribute(picture.capturedView(1), QLatin1StringView("height")).toDouble());
            }
            cell.bold = cell.bold || bold.match(content).hasMatch();
            content.replace(lineBreak, QString(QChar(QChar::LineSeparator)));
            content.remove(tag);
        }
        cell.text = tidied(decoded(content));
        cells.append(cell);
    }
    // Header cells may always wrap: noWrap is cleared for all of them.
    if (!header)
        return cells;
    for (Cell &c : cells)
        c.noWrap = false;
    return cells;
}

void ListTablePainter::measureColumns(double width)
{
    // The column count is the most cells in any header or body row.
    const int columns = [this] {
        qsizetype n = 0;
        for (const Row &r : std::as_const(m_head))
            n = qMax(n, r.size());
        for (const Row &r : std::as_const(m_rows))
            n = qMax(n, r.size());
        return int(n);
    }();
    // A unit to spare: the sheets' devices may place glyphs a fraction wider than measured here.
    const double frame = 2 * m_padding + kBorder + 1;
    QList<double> widest(columns, 0), narrowest(columns, 0), percent(columns, 0), headWidest(columns, 0);
    // With texts sorted longest first, once a text's letter bound falls below the best width no
    // later text can beat it: with a best of 200 and a widest letter of 15, a 13-letter text
    // (bound 195) ends the loop.
    auto measure = [this](bool bold, const QSet<QString> &texts) {
        // From the most letters down, until no text left could be wider than the widest found.
        QStringList sorted(texts.cbegin(), texts.cend());
        std::sort(sorted.begin(), sorted.end(), [](const QString &x, const QString &y) { return x.size() > y.size(); });
        double best = 0;
        for (const QString &t : std::as_const(sorted)) {
            if (t.size() * m_widestLetter < best)
                break;
            for (const QString &line : t.split(QChar(QChar::LineSeparator)))
                best = qMax(best, lineWidth(line, bold));
        }
        return best;
    };
    for (int c = 0; c < columns; ++c) {
        // Index 0 holds plain texts and index 1 bold ones, chosen by cell.bold.
        QSet<QString> texts[2], words[2]; // plain, bold
        double pictures = 0, numberPieces = 0, numberWidest = 0;
        auto take = [&](const QList<Row> &rows, bool body) {
            for (const Row &r : rows) {
                if (c >= r.size())
                    continue;
                const Cell &cell = r.at(c);
                percent[c] = qMax(percent[c], cell.percent);
                pictures = qMax(pictures, cell.pictureSize.width());
                // A body's numbers are measured from their glyphs as they come, without gathering
                // the many different ones first.
                if (const double number = body ? numbers(cell.bold).width(cell.text) : -1; number >= 0) {
                    numberWidest = qMax(numberWidest, number);
                    numberPieces = qMax(numberPieces, cell.noWrap ? number : numbers(cell.bold).widestPiece(cell.text));
                    continue;
                }
                texts[cell.bold].insert(cell.text);
                const double piece = cell.noWrap ? -1 : numbers(cell.bold).widestPiece(cell.text);
                if (cell.noWrap) {
                    words[cell.bold].insert(cell.text);
                } else if (piece >= 0) {
                    // A number breaks after its separators (several phone numbers in one cell).
                    numberPieces = qMax(numberPieces, piece);
                } else {
                    QString spaced = cell.text;
                    spaced.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
                    for (const QString &w : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        words[cell.bold].insert(w);
                }
            }
        };
        // The header's words set how narrow a column may be, its texts not how wide it wants to
        // be: a header wrapped stands once on a sheet, a row wrapped on every row.
        take(m_head, false);
        // The header's texts are set aside for headWidest, which counts only when everything fits;
        // its words stay in words and so still bound the narrowest width.
        const QSet<QString> headTexts[2] = {texts[0], texts[1]};
        texts[0].clear();
        texts[1].clear();
        take(m_rows, true);
        headWidest[c] = qMax(measure(false, headTexts[0]), measure(true, headTexts[1])) + frame;
        widest[c] = qMax(qMax(pictures, numberWidest), qMax(measure(false, texts[0]), measure(true, texts[1]))) + frame;
        narrowest[c] = qMax(qMax(pictures, numberPieces), qMax(measure(false, words[0]), measure(true, words[1]))) + frame;
        // A column never wants less than its narrowest, so widest − narrowest, used below as a
        // need, is never negative.
        widest[c] = qMax(widest[c], narrowest[c]);
    }
    // The table has the full width: columns with a width in percent get it; when the others'
    // widest texts fit, each gets its own and a share of what is left in proportion to it. Short
    // of room, each gets its widest word, and then, those that need least more first, as many as
    // the room allows their widest text (fewer wrapped cells, lower rows); the rest share what is
    // left in proportion to what they would need more.
    m_widths = QList<double>(columns, 0);
    double room = width, wantedMost = 0, wantedLeast = 0;
    QList<int> open;
    for (int c = 0; c < columns; ++c) {
        if (percent[c] > 0) {
            // A percent column gets its share of the full width, but never less than its
            // narrowest.
            m_widths[c] = qMax(narrowest[c], width * percent[c] / 100);
            room -= m_widths[c];
        } else {
            open << c;
            wantedMost += widest[c];
            wantedLeast += narrowest[c];
        }
    }
    double wantedWithHead = 0;
    for (int c : std::as_const(open))
        wantedWithHead += qMax(widest[c], headWidest[c]);
    // Example: room 600 and two columns wanting 300 and 200 with their headers: the spare 100 is
    // shared 3:2, giving 360 and 240.
    if (wantedWithHead <= room) {
        for (int c : std::as_const(open)) {
            const double w = qMax(widest[c], headWidest[c]);
            m_widths[c] = w + (room - wantedWithHead) * w / wantedWithHead;
        }
    } else if (wantedMost <= room) {
        for (int c : std::as_const(open))
            m_widths[c] = widest[c] + (room - wantedMost) * widest[c] / wantedMost;
    } else if (wantedLeast >= room) {
        for (int c : std::as_const(open))
            m_widths[c] = room > 0 ? narrowest[c] * room / wantedLeast : narrowest[c];
    } else {
        // Example: room 500, narrowest 100 and 150, widest 200 and 400: spare 250. The first
        // column needs 100 and gets 200, leaving 150; the second needs 250, so it gets 150 +
        // 150·250/250 = 300, and the total is 500.
        std::sort(open.begin(), open.end(),
                  [&](int x, int y) { return widest[x] - narrowest[x] < widest[y] - narrowest[y]; });
        double spare = room - wantedLeast, needed = 0;
        QList<int> short_;
        for (int c : std::as_const(open)) {
            const double need = widest[c] - narrowest[c];
            if (need <= spare) {
                m_widths[c] = widest[c];
                spare -= need;
            } else {
                short_ << c;
                needed += need;
            }
        }
        for (int c : std::as_const(short_))
            m_widths[c] = narrowest[c] + spare * (widest[c] - narrowest[c]) / needed;
    }
    // Whole units: the borders then fall on whole pixels of a preview at 96 dots per inch and
    // stay sharp. What the rounding takes goes to the widest columns.
    double total = 0;
    // E.g. a width of 600 whose floored widths sum to 597: the three widest columns gain one unit
    // each, one unit at most per column.
    for (double &w : m_widths) {
        w = std::floor(w);
        total += w;
    }
    QList<int> byWidth(columns);
    std::iota(byWidth.begin(), byWidth.end(), 0);
    std::sort(byWidth.begin(), byWidth.end(), [this](int x, int y) { return m_widths[x] > m_widths[y]; });
    for (int i = 0; i < columns && total + 1 <= std::floor(width); ++i, total += 1)
        m_widths[byWidth.at(i)] += 1;
    // A column whose widest text fits its width, with 0.01 to spare for rounding, lets rowHeight
    // skip measuring its cells.
    m_columnFits = QList<bool>(columns, false);
    for (int c = 0; c < columns; ++c)
        m_columnFits[c] = widest[c] <= m_widths[c] + 0.01;
}

double ListTablePainter::innerWidth(int column) const
{
    // Never below 1, so text layout always gets a positive width.
    return qMax(1.0, m_widths.at(column) - 2 * m_padding - kBorder);
}

int ListTablePainter::lineCount(const QString &text, const QFont &font, double width) const
{
    // Lays the text out with wrapping at the given width and counts the lines, at least one even
    // for empty text.
    QTextLayout layout(text, font, m_device);
    layout.setTextOption(cellOption(Qt::AlignRight | Qt::AlignAbsolute, true));
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

double ListTablePainter::lineWidth(const QString &line, bool bold) const
{
    // Numbers are measured from their glyphs; any other text through the font's metrics.
    const double number = numbers(bold).width(line);
    return number >= 0 ? number : QFontMetricsF(bold ? m_bold : m_font, m_device).horizontalAdvance(line);
}

bool ListTablePainter::fitsUnwrapped(const Cell &cell, int column, bool knownToFit) const
{
    const double inner = innerWidth(column);
    // Cheapest tests first: a column known to fit, a nowrap cell, then the letter bound; only when
    // all three fail is the text measured.
    return knownToFit || cell.noWrap || cell.text.size() * m_widestLetter <= inner || lineWidth(cell.text, cell.bold) <= inner;
}

// Without wrapping, the lines are those split by line breaks; with wrapping, NumberGlyphs' lines
// for a number, or else the text layout's. E.g. two lines of 18 with padding 2 give ceil(36 + 4 +
// 1) = 41.
double ListTablePainter::cellHeight(const Cell &cell, int column) const
{
    double content = 0;
    if (!cell.text.isEmpty()) {
        int lines = int(cell.text.count(QChar(QChar::LineSeparator))) + 1;
        if (cell.wraps) {
            const qsizetype numberLines = numbers(cell.bold).lines(cell.text, innerWidth(column)).size();
            lines = numberLines > 0 ? int(numberLines) : lineCount(cell.text, cell.bold ? m_bold : m_font, innerWidth(column));
        }
        content = lines * m_lineHeight;
    }
    if (!cell.picture.isEmpty())
        content += cell.pictureSize.height();
    return std::ceil(content + 2 * m_padding + kBorder);
}

// Heights are cached; a row is at least one line high even when all its cells are empty, and an
// empty cell is never marked as wrapping.
double ListTablePainter::rowHeight(int row)
{
    double &h = m_heights[row];
    if (h >= 0)
        return h;
    Row &r = m_rows[row];
    h = m_lineHeight + 2 * m_padding + kBorder;
    // Whether a cell wraps is kept for its drawing, which then need not measure it again.
    for (int c = 0; c < r.size() && c < m_widths.size(); ++c) {
        r[c].wraps = !r.at(c).text.isEmpty() && !fitsUnwrapped(r.at(c), c, m_columnFits.at(c));
        h = qMax(h, cellHeight(r.at(c), c));
    }
    return h;
}

void ListTablePainter::paintRow(QPainter &painter, GlyphBatch &glyphs, const Row &row, double top, double height,
                                bool header) const
{
    // Columns are placed right to left from the table's total width, so the first column lies
    // against the right edge.
    double right = 0;
    for (double w : m_widths)
        right += w;
    for (int c = 0; c < m_widths.size(); ++c) {
        const double w = m_widths.at(c);
        const QRectF box(right - w, top, w, height);
        right -= w;
        // The header background is filled before missing cells are skipped, so a short header row
        // is still shaded across.
        if (header)
            painter.fillRect(box, kHeaderBackground);
        if (c >= row.size())
            continue;
        const Cell &cell = row.at(c);
        const QRectF inner = box.adjusted(m_padding + kBorder / 2, m_padding + kBorder / 2, -m_padding - kBorder / 2, -m_padding);
        double y = inner.top();
        if (!cell.picture.isEmpty()) {
            const QImage picture = m_images.value(cell.picture);
            QSizeF size = cell.pictureSize;
            if (!picture.isNull() && size.width() > 0 && size.height() > 0) {
                double x = inner.left() + (inner.width() - size.width()) / 2;
                if (cell.align == (Qt::AlignRight | Qt::AlignAbsolute))
                    x = inner.right() - size.width();
                painter.drawImage(QRectF(QPointF(x, y), size), picture);
            }
            // The picture's height is skipped even when its image is missing, so the text stays
            // where the height was measured for it.
            y += size.height();
        }
        if (cell.text.isEmpty())
            continue;
        // Wrapped only where the height was worked out for wrapping: the same text, so the same lines.
        const bool oneLine = !cell.wraps;
        // A number: its glyphs placed line by line as the text layout would, without shaping.
        const NumberGlyphs &digits = numbers(cell.bold);
        // An empty list means the text is not a number and goes through text shaping below.
        const QList<NumberGlyphs::Line> numberLines = oneLine ? digits.lines(cell.text) : digits.lines(cell.text, inner.width());
        if (!numberLines.isEmpty()) {
            double lineTop = y + m_baseline;
            for (const NumberGlyphs::Line &line : numberLines) {
                // Number lines are centred unless the cell is pinned to the absolute right or
                // left.
                double x = inner.left() + (inner.width() - line.width) / 2;
                if (cell.align == (Qt::AlignRight | Qt::AlignAbsolute))
                    x = inner.right() - line.width;
                else if (cell.align == (Qt::AlignLeft | Qt::AlignAbsolute))
                    x = inner.left();
                digits.place(cell.text, line, QPointF(x, lineTop), glyphs);
                lineTop += m_lineHeight;
            }
            continue;
        }
        // The shaped runs already carry their line positions; they are only moved to the cell's
        // inner top left.
        for (const QGlyphRun &run : shaped(cell, inner.width(), !oneLine))
            glyphs.add(run, QPointF(inner.left(), y));
    }
}

// The key holds the alignment bits, bold at bit 16 and wrap at bit 17, then the width and the
// text, so the same text laid out differently is shaped apart. When the cache reaches kShapedKept
// entries, it is emptied whole rather than pruned.
const QList<QGlyphRun> &ListTablePainter::shaped(const Cell &cell, double width, bool wrap) const
{
    // The header on every sheet, and a customer's name on each of its rows, are shaped once.
    QString key = QString::number(int(cell.align) | int(cell.bold) << 16 | int(wrap) << 17) + QLatin1Char('|') +
                  QString::number(width) + QLatin1Char('|');
    key += cell.text;
    if (const auto found = m_shaped.find(key); found != m_shaped.end())
        return found->second;
    // Bounded: a long list's texts are mostly its own.
    if (m_shaped.size() >= kShapedKept)
        m_shaped.clear();
    QTextLayout layout(cell.text, cell.bold ? m_bold : m_font, m_device);
    layout.setTextOption(cellOption(cell.align, wrap));
    layout.beginLayout();
    double lineTop = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line's top is set so its baseline falls at m_baseline inside its m_lineHeight slot,
        // matching the number lines.
        line.setPosition(QPointF(0, lineTop + m_baseline - line.ascent()));
        lineTop += m_lineHeight;
    }
    layout.endLayout();
    return m_shaped.emplace(std::move(key), layout.glyphRuns()).first->second;
}

// All header rows' glyphs are drawn in one batch, then the grid in the header's line colour, with
// a band on top.
void ListTablePainter::paintHeader(QPainter &painter, double top) const
{
    painter.save();
    painter.setPen(Qt::black);
    double y = top;
    GlyphBatch glyphs;
    for (qsizetype i = 0; i < m_head.size(); ++i) {
        paintRow(painter, glyphs, m_head.at(i), y, m_headHeights.at(i), true);
        y += m_headHeights.at(i);
    }
    glyphs.draw(painter);
    paintGrid(painter, {top, y}, kHeaderLine, true);
    painter.restore();
}

// lines holds the row boundaries from top to bottom. Each row's bottom band lies just above its
// boundary, inside the row; the vertical bands run at the right edge and at each column's left
// edge.
void ListTablePainter::paintGrid(QPainter &painter, const QList<double> &lines, const QColor &color, bool topBand) const
{
    // Borders as whole-unit bands inside the cells' boxes, as the text layout draws them.
    double width = 0;
    for (double w : m_widths)
        width += w;
    const double top = lines.first(), bottom = lines.last();
    if (topBand)
        painter.fillRect(QRectF(0, top, width, kBorder), color);
    for (qsizetype i = 1; i < lines.size(); ++i)
        painter.fillRect(QRectF(0, lines.at(i) - kBorder, width, kBorder), color);
    double x = width;
    painter.fillRect(QRectF(x - kBorder, top, kBorder, bottom - top), color);
    for (double w : m_widths) {
        x -= w;
        painter.fillRect(QRectF(x, top, kBorder, bottom - top), color);
    }
}

// end is exclusive and an empty range draws nothing. A height still at -1 counts as 0, so rows
// must be measured with rowHeight before they are drawn.
void ListTablePainter::paintRows(QPainter &painter, int first, int end, double top) const
{
    if (end <= first)
        return;
    painter.save();
    painter.setPen(Qt::black);
    double y = top;
    QList<double> lines{top};
    // A sheet's texts in one draw call per font.
    GlyphBatch glyphs;
    for (int r = first; r < end; ++r) {
        const double h = qMax(0.0, m_heights.at(r));
        paintRow(painter, glyphs, m_rows.at(r), y, h, false);
        y += h;
        lines << y;
    }
    glyphs.draw(painter);
    // The header's band closes the rows at the top.
    paintGrid(painter, lines, kLine, false);
    painter.restore();
}

// Header rows first, then the body; cells are joined by tabs and rows by newlines, and line breaks
// inside a cell are kept as they are.
QString ListTablePainter::text() const
{
    QStringList lines;
    auto add = [&lines](const Row &r) {
        QStringList cells;
        for (const Cell &c : r)
            cells << c.text;
        lines << cells.join(QLatin1Char('\t'));
    };
    for (const Row &r : m_head)
        add(r);
    for (const Row &r : m_rows)
        add(r);
    return lines.join(QLatin1Char('\n'));
}
