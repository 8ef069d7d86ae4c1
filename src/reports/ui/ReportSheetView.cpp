#include "ReportSheetView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
// Pictures kept: a few screens' worth around the sheets in view, whatever the zoom.
constexpr int kMostPictures = 12;
constexpr qint64 kMostBytes = 192LL * 1024 * 1024;
// A picture is painted no larger than this on its long side (a sheet at the highest zoom on a
// sharp screen would otherwise take a quarter of a gigabyte); past it the view scales it up.
constexpr double kLongestSide = 4096;
// Sheets asked for before and after those in view, when their pictures are this small or smaller.
constexpr qint64 kSmallPicture = 8LL * 1024 * 1024;
} // namespace

ReportSheetView::ReportSheetView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetView"));
    // Sheets are laid out as printed; the viewer's own direction does not mirror them.
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x9A, 0x9A, 0x9E));
    setPalette(p);
    resize(sizeHint());
}

void ReportSheetView::setSheets(int count, const QSizeF &pageSize)
{
    m_count = qMax(0, count);
    m_pageSize = pageSize;
    m_pictures.clear();
    m_lastWish.clear();
    m_lastWishScale = 0;
    resize(sizeHint());
    updateGeometry();
    update();
}

void ReportSheetView::addSheets(int count)
{
    if (count <= m_count)
        return;
    m_count = count;
    // Sheets that came into view are asked for at the next paint.
    m_lastWish.clear();
    resize(sizeHint());
    updateGeometry();
    update();
}

QSizeF ReportSheetView::sheetSize() const
{
    return m_pageSize * m_zoom;
}

QSize ReportSheetView::sizeHint() const
{
    const QSizeF sheet = sheetSize();
    return QSize(qCeil(sheet.width()) + 2 * Gap, m_count * (qCeil(sheet.height()) + Gap) + Gap);
}

double ReportSheetView::zoomForWidth(int width) const
{
    if (m_pageSize.width() <= 0)
        return m_zoom;
    return qMax(0.2, (width - 2.0 * Gap) / m_pageSize.width());
}

void ReportSheetView::setZoom(double zoom)
{
    // Pictures at the old zoom stay, scaled, until the new ones come.
    m_zoom = qBound(0.2, zoom, 4.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

int ReportSheetView::sheetTop(int index) const
{
    return Gap + index * (qCeil(sheetSize().height()) + Gap);
}

QRect ReportSheetView::sheetRect(int index) const
{
    const QSizeF sheet = sheetSize();
    const int left = qMax(Gap, int((width() - sheet.width()) / 2));
    return QRect(left, sheetTop(index), qCeil(sheet.width()), qCeil(sheet.height()));
}

double ReportSheetView::scale() const
{
    const double longest = qMax(m_pageSize.width(), m_pageSize.height());
    const double wanted = m_zoom * devicePixelRatioF();
    return longest > 0 ? qMin(wanted, kLongestSide / longest) : wanted;
}

bool ReportSheetView::isCurrent(const Picture &picture) const
{
    return !picture.image.isNull() && qFuzzyCompare(picture.scale, scale());
}

QPair<int, int> ReportSheetView::sheetsInView() const
{
    // The scroll area moves the view inside its viewport: what can be seen is the viewport's rectangle.
    const QRect seen = parentWidget() ? QRect(-pos(), parentWidget()->size()).intersected(rect()) : rect();
    if (m_count == 0 || seen.isEmpty())
        return {0, -1};
    const int pitch = qCeil(sheetSize().height()) + Gap;
    const int first = qBound(0, (seen.top() - Gap) / pitch, m_count - 1);
    const int last = qBound(0, (seen.bottom() - Gap) / pitch, m_count - 1);
    return {first, last};
}

bool ReportSheetView::sheetsInViewPainted() const
{
    const auto [first, last] = sheetsInView();
    if (last < first)
        return false;
    for (int i = first; i <= last; ++i)
        if (!isCurrent(m_pictures.value(i)))
            return false;
    return true;
}

void ReportSheetView::setSheetImage(int index, double scale, const QImage &image)
{
    if (index < 0 || index >= m_count || image.isNull())
        return;
    m_pictures.insert(index, Picture{scale, image});
    dropFarSheets();
    update(sheetRect(index));
    emit sheetImageArrived(index);
}

void ReportSheetView::dropFarSheets()
{
    const auto [first, last] = sheetsInView();
    auto bytes = [this] {
        qint64 total = 0;
        for (const Picture &p : std::as_const(m_pictures))
            total += p.image.sizeInBytes();
        return total;
    };
    while (m_pictures.size() > kMostPictures || bytes() > kMostBytes) {
        // The farthest from view goes first; of two as far, the one at an old zoom.
        int farthest = -1;
        double farthestDistance = -1;
        for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
            const int i = it.key();
            double distance = i < first ? first - i : (i > last ? i - last : 0);
            if (!isCurrent(it.value()))
                distance += 0.5;
            if (distance > farthestDistance) {
                farthestDistance = distance;
                farthest = i;
            }
        }
        // Those in view stay, however large.
        if (farthest < 0 || farthestDistance < 1)
            break;
        m_pictures.remove(farthest);
    }
}

void ReportSheetView::askForMissing()
{
    const auto [first, last] = sheetsInView();
    const double s = scale();
    QList<int> wish;
    if (last >= first) {
        auto missing = [this](int i) { return i >= 0 && i < m_count && !isCurrent(m_pictures.value(i)); };
        for (int i = first; i <= last; ++i)
            if (missing(i))
                wish.append(i);
        const qint64 pictureBytes = qint64(m_pageSize.width() * s) * qint64(m_pageSize.height() * s) * 4;
        const int around = pictureBytes <= kSmallPicture ? 2 : 1;
        for (int k = 1; k <= around; ++k) {
            if (missing(last + k))
                wish.append(last + k);
            if (missing(first - k))
                wish.append(first - k);
        }
    }
    if (wish == m_lastWish && qFuzzyCompare(s, m_lastWishScale))
        return;
    m_lastWish = wish;
    m_lastWishScale = s;
    emit sheetsWanted(wish, s);
}

void ReportSheetView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int pitch = qCeil(sheetSize().height()) + Gap;
    const int from = pitch > 0 ? qBound(0, (event->rect().top() - Gap) / pitch, m_count) : 0;
    for (int i = from; i < m_count; ++i) {
        const QRect area = sheetRect(i);
        if (area.top() > event->rect().bottom())
            break;
        if (!event->rect().intersects(area.adjusted(0, 0, 3, 3)))
            continue;
        painter.fillRect(area.translated(3, 3), QColor(0x60, 0x60, 0x60));
        painter.fillRect(area, Qt::white);
        const Picture picture = m_pictures.value(i);
        if (!picture.image.isNull())
            painter.drawImage(area, picture.image);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    painter.end();
    askForMissing();
}
