#pragma once
#include "GlyphBatch.h"
#include "LongListTable.h"
#include "NumberGlyphs.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

class QColor;
class QPainter;
class QPaintDevice;

// A long list's table drawn straight onto the sheets with QPainter, where a text document would
// lay the whole list out first (seconds per thousand rows). The columns are measured once, on the
// header and the widest texts and words of every column, and keep their widths on every sheet;
// a row's height is known without shaping its cells unless a text may not fit its column.
// Cells keep what the templates use: text with <b> and <br>, align="center", class="amount"
// (never wrapped), a picture (<img src width height>), and a width in percent on a header cell.
// Cells are in reading order, the first at the right.
//
// Lengths are in layout units (ReportLayout); the metrics device is the one the sheets are laid
// out for. Made and used on one thread, like the layout that owns it.
class ListTablePainter
{
public:
    ListTablePainter(const LongListTable &table, const QString &fontFamily, double width,
                     const QMap<QString, QImage> &images, const QPaintDevice *metricsDevice);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_widths.size()); }
    // Column widths from the right, borders included; together the table's width.
    const QList<double> &columnWidths() const { return m_widths; }
    double headerHeight() const { return m_headerHeight; }
    // A body row's height, worked out on its first call.
    double rowHeight(int row);

    // The header with its top at `top`; rows [first, end) under the header drawn at `top`
    // (their heights worked out already).
    void paintHeader(QPainter &painter, double top) const;
    void paintRows(QPainter &painter, int first, int end, double top) const;

    // The table's text: the header, then each row, cells by tabs in reading order.
    QString text() const;

    // A cell as read from the list's HTML (public only for its type information below).
    struct Cell {
        QString text; // lines separated by QChar::LineSeparator
        QString picture;
        QSizeF pictureSize;
        Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute;
        bool bold = false;
        bool noWrap = false;
        double percent = 0; // a header cell's width="n%"
        bool wraps = false;  // set with the row's height: the text is broken into lines
    };

private:
    using Row = QList<Cell>;
    // `columns`: room made for that many cells at once (a list's rows have as many as its header).
    static Row parseRow(const QString &html, bool header, qsizetype columns = 0);
    void measureColumns(double width);
    // Whether a cell's text stands on its lines unwrapped (`knownToFit`: its column's widest does).
    bool fitsUnwrapped(const Cell &cell, int column, bool knownToFit) const;
    // Its height with its lines as `wraps` says.
    double cellHeight(const Cell &cell, int column) const;
    int lineCount(const QString &text, const QFont &font, double width) const;
    // A line's width: from the number glyphs when it is a number, else shaped.
    double lineWidth(const QString &line, bool bold) const;
    const NumberGlyphs &numbers(bool bold) const { return bold ? *m_boldNumbers : *m_numbers; }
    // Cell backgrounds and pictures drawn at once, the texts' glyphs added to `glyphs`.
    void paintRow(QPainter &painter, GlyphBatch &glyphs, const Row &row, double top, double height, bool header) const;
    // A cell's text laid out in its column as glyphs from the cell's top left, kept for the next
    // cell of the same text.
    const QList<QGlyphRun> &shaped(const Cell &cell, double width, bool wrap) const;
    double innerWidth(int column) const;
    // Cell borders: a band at the bottom of each box between `lines` (from the top down, the first
    // line's too when `topBand`) and between the columns.
    void paintGrid(QPainter &painter, const QList<double> &lines, const QColor &color, bool topBand) const;

    const QPaintDevice *m_device;
    QFont m_font, m_bold;
    // Most cells of a list are amounts, dates and numbers: drawn without shaping.
    std::unique_ptr<NumberGlyphs> m_numbers, m_boldNumbers;
    double m_lineHeight = 0;
    double m_baseline = 0; // from a line's top
    double m_widestLetter = 0;
    double m_padding = 4;
    QMap<QString, QImage> m_images;
    QList<Row> m_head;
    QList<Row> m_rows;
    QList<double> m_heights; // < 0 until worked out
    QList<double> m_headHeights;
    QList<double> m_widths;
    QList<bool> m_columnFits; // every text of the column fits its width on one line
    double m_headerHeight = 0;
    static constexpr qsizetype kShapedKept = 4000;
    mutable std::unordered_map<QString, QList<QGlyphRun>> m_shaped;
};

// Cells are moved, not copied, as a row's list of them grows.
Q_DECLARE_TYPEINFO(ListTablePainter::Cell, Q_RELOCATABLE_TYPE);
