#pragma once
#include "ReportDocument.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

class ListTablePainter;

// Lays a filled page out on A4 sheets and paints them: the shop's name, logo and the title at
// the top of every sheet, the body (tables keep their header rows on every sheet), and the footer
// "صفحه : n از : m" with the shop's contact lines. A long list's table is drawn by a table painter
// of its own (ListTablePainter), its rows put on sheets by their heights; the text before it opens
// the first sheet and the text after it follows its last row. Such a list can be laid out a slice
// of rows at a time (layOutMore), so that its first sheets can be painted before its last are known.
//
// Made and used on one thread (the shaped text keeps that thread's font engines): a preview's
// ReportRenderer keeps one on its own thread; a worker that exports a document makes its own.
// Lengths are in layout units of 1/96 inch; painting scales them to the device's resolution.
class ReportLayout
{
public:
    static constexpr double UnitsPerInch = 96.0;
    using Progress = std::function<void(int done, int total)>;
    using Cancelled = std::function<bool()>;
    enum class Pace { Whole, InSlices };

    // Lays the document out whole, or, InSlices, only what comes before a long list's rows; the
    // rows then come with layOutMore.
    explicit ReportLayout(const ReportDocument &document, Pace pace = Pace::Whole);
    ~ReportLayout();
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    // Puts up to `rows` more rows of a long list on sheets; true once every sheet is laid out.
    bool layOutMore(int rows);
    bool isComplete() const { return m_complete; }
    // The sheets laid out so far (all of them once complete).
    int pageCount() const;
    bool landscape() const { return m_document.landscape; }
    QSizeF pageSize() const { return m_pageSize; } // A4 in layout units
    QRectF bodyRect() const { return m_bodyRect; }
    // The body's plain text (tests, searching).
    QString bodyText() const;
    // Rows of a long list drawn by the table painter; 0 when the body is laid out as one text.
    int listRows() const;

    // Paints sheet `index` (0-based) with the painter mapping layout units to the sheet, origin at
    // the sheet's top-left corner. Before the layout is complete the footer's count is "…".
    void paintPage(QPainter &painter, int index) const;

    // Sets A4, the page's orientation and no margins on a PDF writer or printer.
    void configure(QPagedPaintDevice &device) const;
    // Paints every sheet onto the device, which must be configured (the preview's printer, a PDF
    // writer); the layout must be complete. False when the device cannot be painted on, or when
    // cancelled between sheets.
    bool paint(QPagedPaintDevice &device, const Progress &progress = {}, const Cancelled &cancelled = {}) const;
    // Paints the sheets `next` gives (0-based, in the order given) until it gives -1: a part of
    // the sheets while another thread paints the rest. False when the device cannot be painted on.
    bool paint(QPagedPaintDevice &device, const std::function<int()> &next) const;
    // What is laid out: another thread lays out a copy of its own from it.
    const ReportDocument &document() const { return m_document; }
    // One sheet as a white picture at `dpi` dots per inch.
    QImage pageImage(int index, int dpi) const;

private:
    // What a sheet prints, from the top: parts of the body laid out as text (a page of one of
    // m_parts, shown from `top` for `height`) and runs of a long list's rows under its header.
    struct Piece {
        int part = -1;       // index in m_parts; -1: rows of the list
        int page = 0;        // the part's page
        int firstRow = 0, endRow = 0;
        double top = 0, height = 0;
    };
    using Sheet = QList<Piece>;

    std::unique_ptr<QTextDocument> newPart(const QString &html);
    void layOutWhole(const QString &html);
    bool startList(const QString &html);
    void endList();
    void closeSheet();
    double usedHeight(const QTextDocument &part) const;
    void paintHeader(QPainter &painter) const;
    void paintFooter(QPainter &painter, int index) const;
    void paintPiece(QPainter &painter, const Piece &piece) const;
    int usedPages(const QTextDocument &part) const;

    ReportDocument m_document;
    QSizeF m_pageSize;
    QRectF m_headerRect, m_bodyRect, m_footerRect;
    QImage m_metricsDevice; // 96 dpi: the body is laid out for it
    QImage m_logo;
    QString m_bodyHtml; // as laid out
    std::vector<std::unique_ptr<QTextDocument>> m_parts;
    QList<Sheet> m_sheets;
    bool m_complete = false;
    // A long list being put on sheets: the sheet under way, where its next row goes, what follows.
    std::unique_ptr<ListTablePainter> m_list;
    Sheet m_open;
    double m_nextTop = 0;
    int m_nextRow = 0;
    QString m_before, m_after;
};
