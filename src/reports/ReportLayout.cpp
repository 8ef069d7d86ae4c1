#include "ReportLayout.h"
#include "ListTablePainter.h"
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
#include <limits>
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
    // Most pages hold no picture: a long list's rows need not go through the expression.
    if (!html.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return html;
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

// A table of at least this many rows is drawn by the table painter: laid out as text, a list
// takes longer per row the longer it is, and its first sheet waits for its last. A page's list
// (class="list") is drawn by the painter at any length, so that a list prints alike and as fast
// whether it holds ten rows or ten thousand.
constexpr int kListRows = 150;
constexpr int kMarkedListRows = 1;
// The gap between the list's last row and the text after it.
constexpr double kAfterListGap = 6;

QFont fontOf(const QString &family, double pixels, bool bold)
{
    QFont f = family.isEmpty() ? QGuiApplication::font() : QFont(family);
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}
} // namespace

ReportLayout::ReportLayout(const ReportDocument &document, Pace pace)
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

    // The table painter takes a list's cells in reading order; the text layout, in drawing order.
    const QString sized = sizedPictures(document.bodyHtml, document.images);
    // A long list's rows are not read again: only the text around it is put in drawing order.
    if (!startList(sized)) {
        m_bodyHtml = cellsInDrawingOrder(sized);
        layOutWhole(m_bodyHtml);
    }
    if (pace == Pace::Whole)
        layOutMore(std::numeric_limits<int>::max());
}

ReportLayout::~ReportLayout() = default;

std::unique_ptr<QTextDocument> ReportLayout::newPart(const QString &html)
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
    const double height = m_bodyRect.height();
    for (int page = 0; page < pages; ++page)
        m_sheets.append(Sheet{Piece{0, page, 0, 0, 0, height}});
}

namespace {
// Whether html shows anything: text, a picture, a rule or a table's frame.
bool showsSomething(const QString &html)
{
    static const QRegularExpression visible(QStringLiteral("<(img|hr|table)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    if (visible.match(html).hasMatch())
        return true;
    QString text = html;
    return !text.remove(tag).remove(QStringLiteral("&nbsp;")).trimmed().isEmpty();
}
} // namespace

bool ReportLayout::startList(const QString &html)
{
    const std::optional<LongListTable> table = LongListTable::find(html, kListRows, kMarkedListRows);
    if (!table)
        return false;
    const double height = m_bodyRect.height();
    std::unique_ptr<ListTablePainter> list =
        std::make_unique<ListTablePainter>(*table, m_document.fontFamily, m_bodyRect.width(), m_document.images, &m_metricsDevice);
    if (list->headerHeight() > height / 3)
        return false;
    m_list = std::move(list);
    m_before = cellsInDrawingOrder(table->before);
    m_after = cellsInDrawingOrder(table->after);
    m_open.clear();
    m_nextTop = 0;
    m_nextRow = 0;
    if (showsSomething(m_before)) {
        std::unique_ptr<QTextDocument> part = newPart(m_before);
        const int pages = usedPages(*part);
        const int index = int(m_parts.size());
        // Text that fills sheets of its own before the list (never so in the program's pages).
        for (int page = 0; page + 1 < pages; ++page)
            m_sheets.append(Sheet{Piece{index, page, 0, 0, 0, height}});
        const double last = usedHeight(*part) - (pages - 1) * height;
        m_open.append(Piece{index, pages - 1, 0, 0, 0, last});
        m_nextTop = last + kAfterListGap;
        m_parts.push_back(std::move(part));
    }
    return true;
}

void ReportLayout::closeSheet()
{
    m_sheets.append(m_open);
    m_open.clear();
    m_nextTop = 0;
}

bool ReportLayout::layOutMore(int rows)
{
    if (m_complete)
        return true;
    if (!m_list) {
        m_complete = true;
        return true;
    }
    const double height = m_bodyRect.height();
    for (int done = 0; done < rows && m_nextRow < m_list->rowCount(); ++done) {
        const double rowHeight = m_list->rowHeight(m_nextRow);
        const bool rowsOnSheet = !m_open.isEmpty() && m_open.last().part < 0;
        // A row goes on the next sheet when it would run past this one's end, unless it is the
        // first under the header (a row taller than a sheet is cut at the sheet's end).
        if (rowsOnSheet ? m_nextTop + rowHeight > height && m_open.last().endRow > m_open.last().firstRow
                        : !m_open.isEmpty() && m_nextTop + m_list->headerHeight() + rowHeight > height)
            closeSheet();
        if (m_open.isEmpty() || m_open.last().part >= 0) {
            m_open.append(Piece{-1, 0, m_nextRow, m_nextRow, m_nextTop, m_list->headerHeight()});
            m_nextTop += m_list->headerHeight();
        }
        Piece &piece = m_open.last();
        ++piece.endRow;
        piece.height += rowHeight;
        m_nextTop += rowHeight;
        ++m_nextRow;
    }
    if (m_nextRow < m_list->rowCount())
        return false;
    endList();
    m_complete = true;
    return true;
}

void ReportLayout::endList()
{
    const double height = m_bodyRect.height();
    if (!showsSomething(m_after)) {
        closeSheet();
        return;
    }
    std::unique_ptr<QTextDocument> part = newPart(m_after);
    const int index = int(m_parts.size());
    const int pages = usedPages(*part);
    const double used = usedHeight(*part);
    if (pages == 1 && m_nextTop + kAfterListGap + used <= height) {
        m_open.append(Piece{index, 0, 0, 0, m_nextTop + kAfterListGap, used});
        closeSheet();
    } else {
        closeSheet();
        for (int page = 0; page < pages; ++page)
            m_sheets.append(Sheet{Piece{index, page, 0, 0, 0, height}});
    }
    m_parts.push_back(std::move(part));
}

double ReportLayout::usedHeight(const QTextDocument &part) const
{
    QAbstractTextDocumentLayout *layout = part.documentLayout();
    double bottom = 0;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty() || block.next().isValid())
            bottom = qMax(bottom, layout->blockBoundingRect(block).bottom());
    // A table's frame and its cells' padding end below its last text.
    for (QTextFrame *frame : part.rootFrame()->childFrames())
        bottom = qMax(bottom, layout->frameBoundingRect(frame).bottom());
    return std::ceil(bottom + 2);
}

int ReportLayout::listRows() const
{
    return m_list ? m_list->rowCount() : 0;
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
    if (!m_list)
        return m_parts.front()->toPlainText();
    QStringList text;
    for (const QString &html : {m_before, m_after}) {
        QTextDocument part;
        part.setHtml(QStringLiteral("<html><body dir=\"rtl\"><div dir=\"rtl\">") + html + QStringLiteral("</div></body></html>"));
        text << part.toPlainText().trimmed();
    }
    text.insert(1, m_list->text());
    text.removeAll(QString());
    return text.join(QLatin1Char('\n'));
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
    const QString total = m_complete ? QString::number(pageCount()) : QString(QChar(0x2026));
    const QString pageText = QStringLiteral("صفحه : %1 از : %2").arg(index + 1).arg(total);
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
        painter.translate(m_bodyRect.topLeft());
        for (const Piece &piece : m_sheets.at(index))
            paintPiece(painter, piece);
    }
    painter.restore();
}

void ReportLayout::paintPiece(QPainter &painter, const Piece &piece) const
{
    painter.save();
    // A few units of the margin on either side, so that a table as wide as the body keeps the
    // outer half of its frame; above and below the piece's cut stays exact.
    constexpr double bleed = 4;
    painter.setClipRect(QRectF(-bleed, piece.top, m_bodyRect.width() + 2 * bleed,
                              qMin(piece.height + 1, m_bodyRect.height() - piece.top)));
    if (piece.part < 0) {
        m_list->paintHeader(painter, piece.top);
        m_list->paintRows(painter, piece.firstRow, piece.endRow, piece.top + m_list->headerHeight());
    } else {
        const double height = m_bodyRect.height();
        painter.translate(0, piece.top - piece.page * height);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(-bleed, piece.page * height, m_bodyRect.width() + 2 * bleed, qMin(height, piece.height + 1));
        context.palette.setColor(QPalette::Text, Qt::black);
        m_parts.at(piece.part)->documentLayout()->draw(&painter, context);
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
    const int pages = pageCount();
    int next = 0;
    return paint(device, [&]() {
        if (next > 0 && progress)
            progress(next, pages);
        if (next >= pages || (cancelled && cancelled()))
            return -1;
        return next++;
    }) && (!cancelled || !cancelled());
}

bool ReportLayout::paint(QPagedPaintDevice &device, const std::function<int()> &next) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device's page may be larger than the sheet when a printer adds its own margins; the
    // painter's origin is the top-left of what the device can paint.
    const double scaleX = device.logicalDpiX() / UnitsPerInch;
    const double scaleY = device.logicalDpiY() / UnitsPerInch;
    painter.scale(scaleX, scaleY);
    bool first = true;
    for (int sheet = next(); sheet >= 0; sheet = next()) {
        if (!first)
            device.newPage();
        first = false;
        paintPage(painter, sheet);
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
