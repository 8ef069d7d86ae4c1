/*
 * Paints each of the program's pictures with QPainter on a fresh pixmap: the logo and its mark,
 * the login background, a user photo placeholder, the message-box icons and a sketch of the login
 * panel. Colours come from AppLook where it names them, and every size follows from the width and
 * height asked for, so a picture scales with its caller.
 */
#include "AppPictures.h"
#include "AppLook.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap AppPictures::logo(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The mark is a square badge 6 px smaller than the height, 3 px in from the top and right: at
    // the default 200x50 it is 44 px wide at x 153.
    const int mark = height - 6;
    QRectF badge(width - mark - 3, 3, mark, mark);
    p.setBrush(AppLook::TitleRed);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(badge, 8, 8);
    p.setPen(Qt::white);
    p.setFont(AppLook::font(mark * 6 / 10, true));
    p.drawText(badge, Qt::AlignCenter, QStringLiteral("و"));
    p.setPen(AppLook::TextGrey);
    // The words fill the space left of the badge, 10 px from it: at 50 px high the name is 20 px
    // tall in the top 62% and the subtitle 12 px tall from 55% down.
    p.setFont(AppLook::font(height * 4 / 10, true));
    QRectF text(0, 0, width - mark - 10, height * 0.62);
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("وانتور"));
    p.setPen(AppLook::TitleRed);
    p.setFont(AppLook::font(height / 4));
    p.drawText(QRectF(0, height * 0.55, width - mark - 10, height * 0.45), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("فروش اقساطی"));
    return pm;
}

QPixmap AppPictures::logoMark(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int mark = side - 6;
    const QRectF badge(3, 3, mark, mark);
    p.setBrush(AppLook::TitleRed);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(badge, 8, 8);
    p.setPen(Qt::white);
    p.setFont(AppLook::font(mark * 6 / 10, true));
    p.drawText(badge, Qt::AlignCenter, QStringLiteral("و"));
    return pm;
}

QPixmap AppPictures::loginBackground(int width, int height)
{
    // The pixmap is at least 1x1, so a zero size still gives something to paint on.
    QPixmap pm(qMax(1, width), qMax(1, height));
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(0xF7, 0xF7, 0xF7));
    g.setColorAt(1, QColor(0xE4, 0xE6, 0xE9));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Faint circles in the accent and navy colours, at alpha 18 and 14 of 255, sit at the upper
    // right and lower left.
    p.setBrush(QColor(0xE2, 0x00, 0x1A, 18));
    p.drawEllipse(QPointF(width * 0.85, height * 0.2), height * 0.45, height * 0.45);
    p.setBrush(QColor(0x1F, 0x49, 0x7C, 14));
    p.drawEllipse(QPointF(width * 0.1, height * 0.9), height * 0.5, height * 0.5);
    return pm;
}

QPixmap AppPictures::defaultUserPhoto(int size)
{
    QPixmap pm(size, size);
    pm.fill(QColor(0xE8, 0xEA, 0xED));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA9, 0xAF, 0xB7));
    p.drawEllipse(QRectF(size * 0.32, size * 0.16, size * 0.36, size * 0.36));
    // The body ellipse runs from 58% to 118% of the side, past the bottom edge, so only its upper
    // part shows, as shoulders.
    p.drawEllipse(QRectF(size * 0.15, size * 0.58, size * 0.7, size * 0.6));
    return pm;
}

QPixmap AppPictures::messageIcon(Icon icon, int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The figure is a circle 12 px smaller than the shorter side, centred: the default 75x98 gives
    // 63 px from (6, 17.5), with a 31 px glyph.
    const int d = qMin(width, height) - 12;
    QRectF circle((width - d) / 2.0, (height - d) / 2.0, d, d);
    QColor colour;
    QString glyph;
    switch (icon) {
    case Icon::Confirm: colour = AppLook::Green; glyph = QStringLiteral("✓"); break;
    case Icon::Help: colour = QColor(0x1F, 0x76, 0xC2); glyph = QStringLiteral("؟"); break;
    case Icon::Info: colour = QColor(0x1F, 0x49, 0x7C); glyph = QStringLiteral("i"); break;
    case Icon::Warning: colour = QColor(0xF0, 0xA2, 0x02); glyph = QStringLiteral("!"); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (icon == Icon::Warning) {
        QPainterPath tri;
        tri.moveTo(circle.center().x(), circle.top());
        tri.lineTo(circle.right(), circle.bottom() - d * 0.1);
        tri.lineTo(circle.left(), circle.bottom() - d * 0.1);
        tri.closeSubpath();
        p.drawPath(tri);
        // The triangle's base sits 10% of d above the circle's bottom, so the glyph moves 8% of d
        // down to stand in its wider lower part.
        circle.translate(0, d * 0.08);
    } else {
        p.drawEllipse(circle);
    }
    p.setPen(Qt::white);
    p.setFont(AppLook::font(d / 2, true));
    p.drawText(circle, Qt::AlignCenter, glyph);
    return pm;
}

QPixmap AppPictures::loginPanelSketch(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(QColor(0xE4, 0xE6, 0xE9));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF panel(10, 10, width - 20, height - 20);
    p.setBrush(Qt::white);
    p.setPen(QColor(0xDA, 0xDB, 0xDC));
    p.drawRoundedRect(panel, 6, 6);
    p.setFont(AppLook::font(12));
    const qreal fieldW = panel.width() * 0.6;
    // The two fields take 60% of the panel's width, 12 px from its right edge, the second 32 px
    // below the first; the button stands at the panel's left, level with the second field.
    QRectF f1(panel.right() - fieldW - 12, panel.top() + 14, fieldW, 24);
    QRectF f2 = f1.translated(0, 32);
    p.setPen(AppLook::TitleRed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(f1);
    p.drawRect(f2);
    p.setPen(Qt::gray);
    p.drawText(f1.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("نام کاربری ..."));
    p.drawText(f2.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("رمز عبور ..."));
    p.setBrush(AppLook::TitleRed);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(panel.left() + 12, f2.top(), panel.width() * 0.25, 24), 3, 3);
    return pm;
}
