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
    b->setMinimumWidth(b->sizeHint().width() + 10);
    return b;
}

void TvxButton::setDown(bool down)
{
    m_down = down;
    update();
}

QSize TvxButton::sizeHint() const
{
    const QFontMetrics fm(font());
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
    if (Animate)
        m_animation.start(qMax(1, AnimateInterval) * 20);
    update();
}

void TvxButton::step()
{
    if (m_hot && m_margin <= 10)
        m_margin += 5;
    else if (!m_hot && m_margin > 0)
        m_margin = qMax(0, m_margin - 5);
    else
        m_animation.stop();
    update();
}

void TvxButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool hot = m_hot && !m_down;
    const QColor back = m_down ? DownColor : (hot ? HotColor : Color);
    const QColor fore = m_down ? DownTextColor : (hot ? HotTextColor : TextColor);
    p.fillRect(rect(), back);
    if (!Flat) {
        p.setPen(back.darker(120));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.setFont(font());
    QRect area = rect().adjusted(6, 0, -6, 0);
    // Captions and side texts may carry an icon glyph: IconTable draws its icon beside the words.
    auto side = [&](const TCustomApearance &a, bool leftEdge) {
        if (!a.Visible || IconTable::captionWidth(font(), a.Caption) == 0)
            return;
        const int w = a.Width < 0 ? IconTable::captionWidth(font(), a.Caption) + 4 : a.Width;
        QRect r = leftEdge ? QRect(area.left(), area.top(), w, area.height())
                           : QRect(area.right() - w + 1, area.top(), w, area.height());
        IconTable::drawCaption(p, r, a.Caption, font(), m_down ? a.DownTextColor : (hot ? a.HotTextColor : a.TextColor),
                               Qt::AlignCenter, layoutDirection());
        if (leftEdge)
            area.setLeft(r.right() + 4);
        else
            area.setRight(r.left() - 4);
    };
    side(LeftLabelAppearance, true);
    side(RightLabelAppearance, false);
    // The caption slides toward the leading edge: right in right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect captionArea = rtl ? area.adjusted(0, 0, -m_margin, 0) : area.adjusted(m_margin, 0, 0, 0);
    IconTable::drawCaption(p, captionArea, text(), font(), fore, Qt::AlignCenter, layoutDirection());
    if (hasFocus()) {
        p.setPen(QPen(fore, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    // A disabled button is washed out, so that nobody wonders why a click does nothing.
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 255, 255, 150));
}
