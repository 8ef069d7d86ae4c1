/*
 * Paints a button whose colours follow hover and press, with optional small texts at its left and
 * right edges and the caption between them. Entering and leaving start a repeating timer whose
 * step() moves a caption offset toward 15 or back to 0, and captionArea() turns that offset into a
 * shift limited by the spare room. clicked is sent again as buttonClick(ButtonIndex) through the
 * event queue.
 */
#include "TvxButton.h"
#include "IconTable.h"

#include <QPainter>
#include <QStyleOption>

TvxButton::TvxButton(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    const QPalette pal = palette();
    Color = pal.color(QPalette::Button);
    TextColor = pal.color(QPalette::WindowText);
    HotColor = Qt::white;
    HotTextColor = TextColor;
    DownColor = Qt::white;
    DownTextColor = TextColor;
    // By default only the left side text is shown; the right one is set up but hidden.
    LeftLabelAppearance = {QStringLiteral("»"), TextColor, TextColor, TextColor, true, -1};
    RightLabelAppearance = {QStringLiteral("«"), TextColor, TextColor, TextColor, false, -1};
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_animation.setSingleShot(false);
    connect(&m_animation, &QTimer::timeout, this, &TvxButton::step);
    // OnButtonClick follows every OnClick handler, so it is raised once those have run.
    connect(this, &QAbstractButton::clicked, this, [this] { emit buttonClick(ButtonIndex); }, Qt::QueuedConnection);
}

TvxButton *TvxButton::filled(QWidget *parent, const char *name, const QString &caption, const QColor &colour,
                             int height)
{
    auto *b = new TvxButton(caption, parent);
    if (name)
        b->setObjectName(QLatin1String(name));
    b->Flat = true;
    b->Color = colour;
    b->TextColor = Qt::white;
    b->HotColor = colour.darker(115);
    b->HotTextColor = Qt::white;
    b->DownColor = colour.darker(130);
    b->DownTextColor = Qt::white;
    b->LeftLabelAppearance.Visible = false;
    b->RightLabelAppearance.Visible = false;
    b->setFixedHeight(height);
    // Measured after both side texts are hidden, so the width covers the caption plus the 30
    // pixels of sizeHint and 10 more.
    b->setMinimumWidth(b->sizeHint().width() + 10);
    return b;
}

void TvxButton::setDown(bool down)
{
    // Sets only this class's own pressed flag, which paintEvent reads, and repaints.
    m_down = down;
    update();
}

QSize TvxButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // For example, a 60-pixel caption with an 8-pixel left side text gives 60 + 30 + 8 + 8 = 106.
    int w = IconTable::captionWidth(font(), text()) + 30;
    if (LeftLabelAppearance.Visible)
        w += IconTable::captionWidth(font(), LeftLabelAppearance.Caption) + 8;
    if (RightLabelAppearance.Visible)
        w += IconTable::captionWidth(font(), RightLabelAppearance.Caption) + 8;
    return {w, qMax(fm.height(), IconTable::iconSize(font())) + 14};
}

void TvxButton::enterEvent(QEnterEvent *)
{
    m_hot = true;
    if (Animate && !m_down)
        m_animation.start(qMax(1, AnimateInterval) * 20);
    update();
}

void TvxButton::leaveEvent(QEvent *)
{
    m_hot = false;
    // Leaving always starts the timer, so the offset returns to 0.
    if (Animate)
        m_animation.start(qMax(1, AnimateInterval) * 20);
    update();
}

void TvxButton::step()
{
    // Under the pointer, the offset goes 0, 5, 10, 15 and the timer stops at 15; away from it, the
    // offset drops by 5 to 0 and the timer stops there.
    if (m_hot && m_margin <= 10)
        m_margin += 5;
    else if (!m_hot && m_margin > 0)
        m_margin = qMax(0, m_margin - 5);
    else
        m_animation.stop();
    update();
}

int TvxButton::sideWidth(const TCustomApearance &a) const
{
    // A hidden side text, or one with no measurable width, takes no room and no gap.
    if (!a.Visible || IconTable::captionWidth(font(), a.Caption) == 0)
        return 0;
    return a.Width < 0 ? IconTable::captionWidth(font(), a.Caption) + 4 : a.Width;
}

QRect TvxButton::captionArea() const
{
    QRect area = rect().adjusted(Padding, 0, -Padding, 0);
    if (const int w = sideWidth(LeftLabelAppearance))
        area.setLeft(area.left() + w + Gap);
    if (const int w = sideWidth(RightLabelAppearance))
        area.setRight(area.right() - w - Gap);
    // The caption slides toward the leading edge under the pointer (right in right-to-left layout),
    // only as far as the spare room goes, so the pointer never cuts it short.
    const int slide = qMin(m_margin, qMax(0, area.width() - IconTable::captionWidth(font(), text())));
    // The slide never exceeds the spare room: an 80-pixel area with a 70-pixel caption and an
    // offset of 15 slides by 10, so the caption still fits.
    return layoutDirection() == Qt::RightToLeft ? area.adjusted(0, 0, -slide, 0) : area.adjusted(slide, 0, 0, 0);
}

int TvxButton::fullWidth() const
{
    int w = 2 * Padding + IconTable::captionWidth(font(), text());
    for (const TCustomApearance *a : {&LeftLabelAppearance, &RightLabelAppearance})
        if (const int side = sideWidth(*a))
            w += side + Gap;
    return w;
}

// Because the slide is capped by the spare room, hovering never makes a caption that fits become
// elided.
bool TvxButton::captionElided() const { return IconTable::captionWidth(font(), text()) > captionArea().width(); }

void TvxButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Being held outranks hovering for both the fill and the text colour.
    const bool hot = m_hot && !m_down;
    const QColor back = m_down ? DownColor : (hot ? HotColor : Color);
    const QColor fore = m_down ? DownTextColor : (hot ? HotTextColor : TextColor);
    p.fillRect(rect(), back);
    if (!Flat) {
        p.setPen(back.darker(120));
        // The outline is shrunk by one pixel so that its right and bottom edges fall inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.setFont(font());
    const QRect inner = rect().adjusted(Padding, 0, -Padding, 0);
    // Captions and side texts may carry an icon glyph: IconTable draws its icon beside the words.
    auto side = [&](const TCustomApearance &a, bool leftEdge) {
        const int w = sideWidth(a);
        if (w == 0)
            return;
        // The right side's rect starts at inner.right() - w + 1 because a QRect's right edge is
        // inclusive.
        const QRect r = leftEdge ? QRect(inner.left(), inner.top(), w, inner.height())
                                 : QRect(inner.right() - w + 1, inner.top(), w, inner.height());
        IconTable::drawCaption(p, r, a.Caption, font(), m_down ? a.DownTextColor : (hot ? a.HotTextColor : a.TextColor),
                               Qt::AlignCenter, layoutDirection());
    };
    side(LeftLabelAppearance, true);
    side(RightLabelAppearance, false);
    IconTable::drawCaption(p, captionArea(), text(), font(), fore, Qt::AlignCenter, layoutDirection());
    if (hasFocus()) {
        p.setPen(QPen(fore, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    // A disabled button is washed out, so that nobody wonders why a click does nothing.
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 255, 255, 150));
}
