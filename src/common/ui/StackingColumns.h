#pragma once
#include <QWidget>

class QBoxLayout;

// Parts laid out side by side while the widget is wide enough, one under the other when it is not:
// on a small screen each part keeps the whole width instead of squeezing its fields.
class StackingColumns : public QWidget
{
    Q_OBJECT
public:
    // Below `stackBelowWidth` pixels the parts stand one under the other.
    explicit StackingColumns(int stackBelowWidth, QWidget *parent = nullptr);
    QBoxLayout *columns() const { return m_layout; }
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
    int m_stackBelow;
};
