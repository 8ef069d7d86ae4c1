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

// Lays a filled page out on A4 sheets and paints them: the shop's name, logo and the title at
// the top of every sheet, the body (tables keep their header rows on every sheet), and the footer
// "صفحه : n از : m" with the shop's contact lines. A long list is laid out a run of rows at a
// time, so that its time grows with its rows and no faster.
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

    explicit ReportLayout(const ReportDocument &document);
    ~ReportLayout();
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    int pageCount() const;
    bool landscape() const { return m_document.landscape; }
    QSizeF pageSize() const { return m_pageSize; } // A4 in layout units
    QRectF bodyRect() const { return m_bodyRect; }
    // The body's plain text (tests, searching).
    QString bodyText() const;

    // Paints sheet `index` (0-based) with the painter mapping layout units to the sheet, origin at
    // the sheet's top-left corner.
    void paintPage(QPainter &painter, int index) const;

    // Sets A4, the page's orientation and no margins on a PDF writer or printer.
    void configure(QPagedPaintDevice &device) const;
    // Paints every sheet onto the device, which must be configured (the preview's printer, a PDF
    // writer). False when the device cannot be painted on, or when cancelled between sheets.
    bool paint(QPagedPaintDevice &device, const Progress &progress = {}, const Cancelled &cancelled = {}) const;
    // One sheet as a white picture at `dpi` dots per inch.
    QImage pageImage(int index, int dpi) const;

private:
    // What a sheet prints: a page of one of the laid-out parts of the body. A part is the whole
    // body or, for a long list, a run of its rows under the table's header (layOutInRuns).
    struct Sheet {
        int part = 0; // index in m_parts
        int page = 0; // the part's page printed on this sheet
    };
    // The body's html (or a run's) laid out on sheets of the body's size; the widths, when given,
    // fix the columns of its table number `tableIndex`.
    std::unique_ptr<QTextDocument> newPart(const QString &html, const QList<double> &columnWidths = {},
                                           int tableIndex = 0);
    void layOutWhole(const QString &html);
    bool layOutInRuns(const QString &html);
    void paintHeader(QPainter &painter) const;
    void paintFooter(QPainter &painter, int index) const;
    int usedPages(const QTextDocument &part) const;

    ReportDocument m_document;
    QSizeF m_pageSize;
    QRectF m_headerRect, m_bodyRect, m_footerRect;
    QImage m_metricsDevice; // 96 dpi: the body is laid out for it
    QImage m_logo;
    QString m_bodyHtml; // as laid out
    std::vector<std::unique_ptr<QTextDocument>> m_parts;
    QList<Sheet> m_sheets;
};
