#pragma once
#include <QLabel>

// A label for captions that carry an icon glyph (screen titles, title-bar marks): it shows the
// caption's words with the glyph's icon beside them, in the label's text colour. text() stays
// the caption as set. Captions without a glyph are drawn as a plain label draws them.
class IconCaptionLabel : public QLabel
{
    Q_OBJECT
public:
    explicit IconCaptionLabel(const QString &caption = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsIcon() const;
};
