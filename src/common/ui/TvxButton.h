#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QTimer>

// Settings of one small side text of a TvxButton (usually one glyph).
struct TCustomApearance {
    QString Caption;
    QColor TextColor;
    QColor HotTextColor;
    QColor DownTextColor;
    bool Visible = true;
    int Width = -1; // negative: as wide as the text
};

// The program's flat button: a caption in the middle, optional side texts, its own colours
// when hovered or held down, and a caption that slides toward the leading edge under the pointer.
class TvxButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TvxButton(const QString &caption = QString(), QWidget *parent = nullptr);
    // A flat action button with white text on the given colour, darker under the pointer and when held.
    // name may be null for buttons found by other means.
    static TvxButton *filled(QWidget *parent, const char *name, const QString &caption, const QColor &colour,
                             int height = 34);

    QColor Color, TextColor, HotColor, HotTextColor, DownColor, DownTextColor;
    bool Flat = false;
    bool Animate = true;
    int AnimateInterval = 3;
    int ButtonIndex = 0;
    TCustomApearance LeftLabelAppearance;
    TCustomApearance RightLabelAppearance;
    int Padding = 6; // inside each edge
    int Gap = 4;     // between a side text and the caption

    void setDown(bool down);
    bool isDown() const { return m_down; }
    bool isHot() const { return m_hot; }
    int captionMargin() const { return m_margin; }
    QSize sizeHint() const override;
    // The width that shows the caption and both side texts whole (icons drawn at their own size).
    int fullWidth() const;
    // Whether the caption is drawn cut short with an ellipsis at the present width.
    bool captionElided() const;

signals:
    void buttonClick(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    void step();
    // Where the caption is drawn: what the side texts leave, less the slide under the pointer.
    QRect captionArea() const;
    int sideWidth(const TCustomApearance &a) const;
    bool m_down = false;
    bool m_hot = false;
    int m_margin = 0;
    QTimer m_animation;
};
