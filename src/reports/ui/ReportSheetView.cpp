#include "ReportSheetView.h"
#include "reports/ReportLayout.h"

#include <QPaintEvent>
#include <QPainter>

ReportSheetView::ReportSheetView(const ReportLayout &layout, QWidget *parent) : QWidget(parent), m_layout(layout)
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

QSizeF ReportSheetView::sheetSize() const
{
    return m_layout.pageSize() * m_zoom;
}

QSize ReportSheetView::sizeHint() const
{
    const QSizeF sheet = sheetSize();
    const int pages = m_layout.pageCount();
    return QSize(qCeil(sheet.width()) + 2 * Gap, pages * (qCeil(sheet.height()) + Gap) + Gap);
}

double ReportSheetView::zoomForWidth(int width) const
{
    return qMax(0.2, (width - 2.0 * Gap) / m_layout.pageSize().width());
}

void ReportSheetView::setZoom(double zoom)
{
    m_zoom = qBound(0.2, zoom, 4.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

int ReportSheetView::sheetTop(int index) const
{
    return Gap + index * (qCeil(sheetSize().height()) + Gap);
}

void ReportSheetView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QSizeF sheet = sheetSize();
    const double left = qMax(double(Gap), (width() - sheet.width()) / 2);
    for (int i = 0; i < m_layout.pageCount(); ++i) {
        const QRectF area(left, sheetTop(i), sheet.width(), sheet.height());
        if (!event->rect().intersects(area.toAlignedRect()))
            continue;
        painter.fillRect(area.translated(3, 3), QColor(0x60, 0x60, 0x60));
        painter.fillRect(area, Qt::white);
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        painter.scale(m_zoom, m_zoom);
        m_layout.paintPage(painter, i);
        painter.restore();
    }
}
