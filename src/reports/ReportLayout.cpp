#include "ReportLayout.h"
#include "LongListTable.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {
constexpr double kMillimetre = ReportLayout::UnitsPerInch / 25.4;
constexpr double kMargin = 10 * kMillimetre;
constexpr double kHeaderHeight = 92;
constexpr double kFooterHeight = 78;
constexpr double kGap = 8;

// Shared look of the pages' tables; a page may add its own <style>. (Collapsed borders take
// longer to lay out, about a millisecond per row of a long list, but only with them does a
// row with a picture move whole onto the next sheet instead of running past the sheet's end.)
const char *kStyleSheet =
    "body { color: #000000; }"
    "table.grid { border-collapse: collapse; }"
    "table.grid th { background-color: #e4e4e4; font-weight: bold; border: 1px solid #606060; padding: 4px; }"
    "table.grid td { border: 1px solid #808080; padding: 4px; }"
    "table.box { border-collapse: collapse; }"
    "table.box td { border: 1px solid #808080; padding: 3px; }"
    "h3 { margin-top: 6px; margin-bottom: 4px; }"
    ".amount { white-space: nowrap; }";

// Page templates list a row's cells in reading order, the first one at the right. Qt's text
// layout draws the cells of a table that has a width from the left, whatever its direction, and
// mirrors only tables that size themselves to their content (and those even when marked
// left to right). So the cells of each row are put in drawing order here where the layout would
// not: tables with a width from the right, and tables marked dir="ltr" without a width.
// (Tables inside table cells are not supported.)
QString cellsInDrawingOrder(const QString &html)
{
    static const QRegularExpression table(QStringLiteral("<table\\b([^>]*)>(.*?)</table>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ltr(QStringLiteral("\\bdir\\s*=\\s*[\"']?ltr"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("\\bwidth\\s*="), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression row(QStringLiteral("(<tr\\b[^>]*>)(.*?)(</tr>)"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t([dh])\\b[^>]*>.*?</t\\1>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype at = 0;
    for (auto t = table.globalMatch(html); t.hasNext();) {
        const QRegularExpressionMatch tm = t.next();
        out += html.mid(at, tm.capturedStart() - at);
        at = tm.capturedEnd();
        const bool leftToRight = ltr.match(tm.captured(1)).hasMatch();
        const bool sized = width.match(tm.captured(1)).hasMatch();
        if (leftToRight == sized) {
            out += tm.captured(0);
            continue;
        }
        const QString body = tm.captured(2);
        QString mirrored;
        qsizetype rowAt = 0;
        for (auto r = row.globalMatch(body); r.hasNext();) {
            const QRegularExpressionMatch rm = r.next();
            mirrored += body.mid(rowAt, rm.capturedStart() - rowAt);
            rowAt = rm.capturedEnd();
            QStringList cells;
            for (auto c = cell.globalMatch(rm.captured(2)); c.hasNext();)
                cells.prepend(c.next().captured(0));
            mirrored += rm.captured(1) + cells.join(QLatin1Char('\n')) + rm.captured(3);
        }
        mirrored += body.mid(rowAt);
        out += QStringLiteral("<table") + tm.captured(1) + QLatin1Char('>') + mirrored + QStringLiteral("</table>");
    }
    out += html.mid(at);
    return out;
}

// A picture given only its width (or height) gets the other from its own proportions. The text
// layout would work it out differently on the window's thread and on a worker, and the same
// document would then run to a different number of sheets.
QString sizedPictures(const QString &html, const QMap<QString, QImage> &images)
{
    static const QRegularExpression img(QStringLiteral("<img\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\bsrc\\s*=\\s*[\"']([^\"']*)[\"']"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("\\bwidth\\s*=\\s*[\"']?([0-9.]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression height(QStringLiteral("\\bheight\\s*=\\s*[\"']?([0-9.]+)"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString attributes = m.captured(1);
        const QImage picture = images.value(src.match(attributes).captured(1));
        const QRegularExpressionMatch w = width.match(attributes), h = height.match(attributes);
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0 || (w.hasMatch() && h.hasMatch())) {
            out += m.captured(0);
            continue;
        }
        double pw = picture.width(), ph = picture.height();
        if (w.hasMatch()) {
            ph = ph * w.captured(1).toDouble() / pw;
            pw = w.captured(1).toDouble();
        } else if (h.hasMatch()) {
            pw = pw * h.captured(1).toDouble() / ph;
            ph = h.captured(1).toDouble();
        }
        QString rest = attributes;
        rest.remove(width).remove(height);
        out += QStringLiteral("<img%1 width=\"%2\" height=\"%3\">").arg(rest).arg(qRound(pw)).arg(qRound(ph));
    }
    out += html.mid(at);
    return out;
}

// A list of at least this many rows is laid out in runs of rows (layOutInRuns): the text layout
// takes longer per row the longer one table is, and a sheet of a long table longer to paint.
constexpr int kRowsToSplit = 150;
// Rows of the first run, and full sheets of each later one. A later run takes one row more than
// its sheets hold: that row alone opens its last sheet and is laid out again by the next run
// (when rows differ in height, all the rows of a run's last sheet are).
constexpr int kFirstRunRows = 100;
constexpr int kSheetsPerRun = 8;

// The table number `index` among the tables of the body (not counting tables in tables).
QTextTable *tableOf(const QTextDocument &document, int index)
{
    int at = 0;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame); table && at++ == index)
            return table;
    return nullptr;
}

// The widths the layout gave the columns of a table, padding included: what a fixed width
// constraint sets. Read on its last row, whose cells must wrap.
QList<double> columnWidthsOf(const QTextDocument &document, int index)
{
    const QTextTable *table = tableOf(document, index);
    if (!table || table->rows() == 0)
        return {};
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const double tablePadding = table->format().cellPadding();
    QList<double> widths;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(table->rows() - 1, c);
        if (cell.columnSpan() != 1)
            return {};
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        auto padding = [&](QTextFormat::Property side) {
            return format.hasProperty(side) ? format.doubleProperty(side) : tablePadding;
        };
        widths << layout->blockBoundingRect(cell.firstCursorPosition().block()).width() +
                      padding(QTextFormat::TableCellLeftPadding) + padding(QTextFormat::TableCellRightPadding);
    }
    // The layout gives a cell a whole number of units, where a text that may not wrap needs its
    // fraction: a unit more for every column, so that no run of rows widens one, taken from the
    // widest column.
    const qsizetype widest = std::max_element(widths.cbegin(), widths.cend()) - widths.cbegin();
    for (double &w : widths)
        w += 1;
    widths[widest] -= widths.size();
    return widths;
}

QFont fontOf(const QString &family, double pixels, bool bold)
{
    QFont f = family.isEmpty() ? QGuiApplication::font() : QFont(family);
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}
} // namespace

ReportLayout::ReportLayout(const ReportDocument &document)
    : m_document(document), m_metricsDevice(8, 8, QImage::Format_RGB32)
{
    const double a4Short = 210 * kMillimetre, a4Long = 297 * kMillimetre;
    m_pageSize = document.landscape ? QSizeF(a4Long, a4Short) : QSizeF(a4Short, a4Long);
    const double width = m_pageSize.width() - 2 * kMargin;
    m_headerRect = QRectF(kMargin, kMargin, width, kHeaderHeight);
    m_footerRect = QRectF(kMargin, m_pageSize.height() - kMargin - kFooterHeight, width, kFooterHeight);
    m_bodyRect = QRectF(kMargin, m_headerRect.bottom() + kGap, width,
                        m_footerRect.top() - kGap - (m_headerRect.bottom() + kGap));

    // 96 dots per inch = 3779.53 dots per metre.
    m_metricsDevice.setDotsPerMeterX(3780);
    m_metricsDevice.setDotsPerMeterY(3780);
    if (!document.letterhead.logo.isEmpty())
        m_logo = QImage::fromData(document.letterhead.logo);

    m_bodyHtml = cellsInDrawingOrder(sizedPictures(document.bodyHtml, document.images));
    if (!layOutInRuns(m_bodyHtml))
        layOutWhole(m_bodyHtml);
}

ReportLayout::~ReportLayout() = default;

std::unique_ptr<QTextDocument> ReportLayout::newPart(const QString &html, const QList<double> &columnWidths, int tableIndex)
{
    auto part = std::make_unique<QTextDocument>();
    part->setDefaultFont(fontOf(m_document.fontFamily, 12, false));
    QTextOption option = part->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    part->setDefaultTextOption(option);
    part->setDefaultStyleSheet(QString::fromLatin1(kStyleSheet));
    part->setDocumentMargin(0);
    for (auto it = m_document.images.cbegin(); it != m_document.images.cend(); ++it)
        part->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    part->setHtml(QStringLiteral("<html><body dir=\"rtl\"><div dir=\"rtl\">") + html + QStringLiteral("</div></body></html>"));
    if (!columnWidths.isEmpty()) {
        if (QTextTable *table = tableOf(*part, tableIndex)) {
            QTextTableFormat format = table->format();
            QList<QTextLength> constraints;
            for (const double w : columnWidths)
                constraints << QTextLength(QTextLength::FixedLength, w);
            format.setColumnWidthConstraints(constraints);
            table->setFormat(format);
        }
    }
    // The layout is made only once the page is read in: made earlier, it lays the text out while
    // it is being read, and again for the sheet's size.
    part->documentLayout()->setPaintDevice(&m_metricsDevice);
    part->setPageSize(m_bodyRect.size());
    return part;
}

void ReportLayout::layOutWhole(const QString &html)
{
    m_parts.push_back(newPart(html));
    const int pages = usedPages(*m_parts.back());
    for (int page = 0; page < pages; ++page)
        m_sheets.append({0, page});
}

bool ReportLayout::layOutInRuns(const QString &html)
{
    const std::optional<LongListTable> table = LongListTable::find(html, kRowsToSplit);
    if (!table)
        return false;
    // One set of column widths for every run, those the whole list would get: worked out on the
    // header and, per column, the rows with the longest text and the longest word.
    const QFontMetricsF metrics(fontOf(m_document.fontFamily, 12, false), &m_metricsDevice);
    std::unique_ptr<QTextDocument> probe = newPart(table->html(table->widestRows(metrics), false, false));
    const QList<double> widths = columnWidthsOf(*probe, 0);
    probe.reset();
    if (widths.isEmpty())
        return false;

    const double height = m_bodyRect.height();
    const qsizetype rows = table->rows.size();
    qsizetype from = 0, runRows = kFirstRunRows;
    while (from < rows) {
        const qsizetype to = qMin(rows, from + runRows);
        const bool first = from == 0, last = to == rows;
        std::unique_ptr<QTextDocument> part =
            newPart(table->html(table->rows.mid(from, to - from), first, last), widths, first ? table->tablesBefore : 0);
        const int index = int(m_parts.size());
        if (last) {
            const int pages = usedPages(*part);
            for (int page = 0; page < pages; ++page)
                m_sheets.append({index, page});
            m_parts.push_back(std::move(part));
            break;
        }
        const QTextTable *laid = tableOf(*part, first ? table->tablesBefore : 0);
        if (!laid) {
            m_sheets.clear();
            m_parts.clear();
            return false;
        }
        QAbstractTextDocumentLayout *layout = part->documentLayout();
        // The sheet a row of the run is printed on, by its first cell.
        auto sheetOf = [&](qsizetype row) {
            const QTextBlock block = laid->cellAt(int(table->headRows + row), 0).firstCursorPosition().block();
            return int(std::floor(layout->blockBoundingRect(block).top() / height));
        };
        // The rows on the run's last sheet, which more rows would fill further, start the next
        // run: they stand at the top of its first sheet under the header, as they would here.
        const int lastSheet = sheetOf(to - from - 1);
        qsizetype next = to - from - 1;
        while (next > 0 && sheetOf(next - 1) == lastSheet)
            --next;
        if (next == 0) { // the run does not reach past one sheet yet
            runRows *= 2;
            continue;
        }
        for (int page = 0; page < lastSheet; ++page)
            m_sheets.append({index, page});
        m_parts.push_back(std::move(part));
        // The rows of the sheet before, a full one, size the next run.
        qsizetype full = 0;
        for (qsizetype row = next - 1; row >= 0 && sheetOf(row) == lastSheet - 1; --row)
            ++full;
        runRows = kSheetsPerRun * qMax<qsizetype>(1, full) + 1;
        from += next;
    }
    return true;
}

int ReportLayout::pageCount() const
{
    return int(m_sheets.size());
}

int ReportLayout::usedPages(const QTextDocument &part) const
{
    // The sheets that hold something to read. The text layout ends a document with an empty
    // paragraph, and a table whose last row ends a sheet still opens the next one with its
    // repeated header; neither alone makes a sheet worth printing.
    QAbstractTextDocumentLayout *layout = part.documentLayout();
    double bottom = 0;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty())
            bottom = qMax(bottom, layout->blockBoundingRect(block).bottom());
    const double height = m_bodyRect.height();
    const int used = int(std::ceil(bottom / height - 1e-6));
    return qBound(1, used, qMax(1, part.pageCount()));
}

QString ReportLayout::bodyText() const
{
    if (m_parts.size() == 1)
        return m_parts.front()->toPlainText();
    // The runs of a long list repeat its header and overlap: the text of the body as one.
    QTextDocument whole;
    whole.setHtml(QStringLiteral("<html><body dir=\"rtl\"><div dir=\"rtl\">") + m_bodyHtml + QStringLiteral("</div></body></html>"));
    return whole.toPlainText();
}

void ReportLayout::paintHeader(QPainter &painter) const
{
    const QRectF r = m_headerRect;
    if (!m_logo.isNull()) {
        // The logo stands at the reading start, the right side of the sheet.
        const QSizeF box(r.height() - 4, r.height() - 4);
        QSizeF size = m_logo.size().toSizeF();
        size.scale(box, Qt::KeepAspectRatio);
        const QRectF target(r.right() - size.width(), r.top() + (r.height() - size.height()) / 2, size.width(),
                            size.height());
        painter.drawImage(target, m_logo);
    }
    painter.setPen(Qt::black);
    painter.setFont(fontOf(m_document.fontFamily, 20, true));
    const QRectF nameRect(r.left() + r.height(), r.top(), r.width() - 2 * r.height(), r.height() * 0.55);
    painter.drawText(nameRect, Qt::AlignCenter | Qt::TextSingleLine, m_document.letterhead.coName);
    painter.setFont(fontOf(m_document.fontFamily, 16, true));
    const QRectF titleRect(nameRect.left(), nameRect.bottom(), nameRect.width(), r.height() * 0.45);
    painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine, m_document.title);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawLine(QPointF(r.left(), r.bottom() + 2), QPointF(r.right(), r.bottom() + 2));
}

void ReportLayout::paintFooter(QPainter &painter, int index) const
{
    const QRectF r = m_footerRect;
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
    painter.setPen(Qt::black);
    painter.setFont(fontOf(m_document.fontFamily, 11, false));
    const QStringList lines = m_document.letterhead.contactLines();
    const double lineHeight = (r.height() - 4) / 3;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF line(r.left(), r.top() + 4 + i * lineHeight, r.width() * 0.75, lineHeight);
        // Absolute alignment: the painter's right-to-left direction would mirror it.
        painter.drawText(line.translated(r.width() * 0.25, 0),
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                         lines.at(i));
    }
    painter.setFont(fontOf(m_document.fontFamily, 12, true));
    const QString pageText = QStringLiteral("صفحه : %1 از : %2").arg(index + 1).arg(pageCount());
    const QRectF pageRect(r.left(), r.top() + 4, r.width() * 0.25, lineHeight);
    painter.drawText(pageRect, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, pageText);
}

void ReportLayout::paintPage(QPainter &painter, int index) const
{
    painter.save();
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintHeader(painter);
    paintFooter(painter, index);

    if (index >= 0 && index < m_sheets.size()) {
        const Sheet sheet = m_sheets.at(index);
        const double height = m_bodyRect.height();
        painter.translate(m_bodyRect.topLeft());
        // A few units of the margin on either side, so that a table as wide as the body keeps the
        // outer half of its frame; above and below the sheet's cut stays exact.
        constexpr double bleed = 4;
        painter.setClipRect(QRectF(-bleed, 0, m_bodyRect.width() + 2 * bleed, height));
        painter.translate(0, -sheet.page * height);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(-bleed, sheet.page * height, m_bodyRect.width() + 2 * bleed, height);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_parts.at(sheet.part)->documentLayout()->draw(&painter, context);
    }
    painter.restore();
}

void ReportLayout::configure(QPagedPaintDevice &device) const
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     m_document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool ReportLayout::paint(QPagedPaintDevice &device, const Progress &progress, const Cancelled &cancelled) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device's page may be larger than the sheet when a printer adds its own margins; the
    // painter's origin is the top-left of what the device can paint.
    const double scaleX = device.logicalDpiX() / UnitsPerInch;
    const double scaleY = device.logicalDpiY() / UnitsPerInch;
    painter.scale(scaleX, scaleY);
    const int pages = pageCount();
    for (int i = 0; i < pages; ++i) {
        if (cancelled && cancelled()) {
            painter.end();
            return false;
        }
        if (i > 0)
            device.newPage();
        paintPage(painter, i);
        if (progress)
            progress(i + 1, pages);
    }
    return painter.end();
}

QImage ReportLayout::pageImage(int index, int dpi) const
{
    const double scale = dpi / UnitsPerInch;
    QImage image(qCeil(m_pageSize.width() * scale), qCeil(m_pageSize.height() * scale), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(painter, index);
    painter.end();
    return image;
}
