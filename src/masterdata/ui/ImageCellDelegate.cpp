/*
 * Paints one cell by drawing the normal item background and selection through the widget's style,
 * with text and icon removed, then drawing the cell's decoration image on top. Only QImage or
 * QPixmap values are drawn; any other value leaves the background alone.
 */
#include "ImageCellDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

void ImageCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Clearing text and icon lets the style paint selection and focus without drawing the image a
    // second time at icon size.
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QVariant value = index.data(Qt::DecorationRole);
    QImage image;
    if (value.canConvert<QImage>())
        image = value.value<QImage>();
    else if (value.canConvert<QPixmap>())
        image = value.value<QPixmap>().toImage();
    if (image.isNull())
        return;
    const QRect area = option.rect.adjusted(3, 3, -3, -3);
    QSize size = image.size();
    // Only images larger than the area are shrunk; smaller ones keep their size and are centred.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    // A 200x100 image in a 94x44 area scales to 88x44 and sits 3 pixels in from the area's left
    // edge.
    const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    // Saving and restoring keeps the smoothing hint from affecting later painting.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    painter->restore();
}
