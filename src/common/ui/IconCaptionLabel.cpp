/*
 * Draws a plain-text caption that carries a glyph through IconTable, both when sizing and when
 * painting, so it shows as words plus icon; a rich-text caption, a pixmap, or a caption without a
 * glyph falls back to QLabel.
 */
#include "IconCaptionLabel.h"
#include "IconTable.h"

#include <QPainter>

IconCaptionLabel::IconCaptionLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent) {}

bool IconCaptionLabel::drawsIcon() const
{
    // A glyph without an icon still takes this path, so its stray character is dropped rather than
    // drawn as a letter.
    return textFormat() != Qt::RichText && pixmap().isNull() && IconTable::split(text()).hasGlyph();
}

QSize IconCaptionLabel::sizeHint() const
{
    if (!drawsIcon())
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int w = IconTable::captionWidth(font(), text()) + 2 * margin() + m.left() + m.right();
    // The height is the taller of a text line and the icon side, plus the margin on both sides.
    const int h = qMax(fontMetrics().height(), IconTable::iconSize(font())) + 2 * margin() + m.top() + m.bottom();
    return {w, h};
}

QSize IconCaptionLabel::minimumSizeHint() const
{
    return drawsIcon() ? sizeHint() : QLabel::minimumSizeHint();
}

void IconCaptionLabel::paintEvent(QPaintEvent *event)
{
    if (!drawsIcon()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p); // a style sheet's background and border
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // A disabled label takes the Disabled group's colour, so the icon greys out with the words.
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    IconTable::drawCaption(p, area, text(), font(), colour, alignment(), layoutDirection());
}
