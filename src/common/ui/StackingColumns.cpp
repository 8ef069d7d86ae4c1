#include "StackingColumns.h"

#include <QBoxLayout>
#include <QResizeEvent>

StackingColumns::StackingColumns(int stackBelowWidth, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_stackBelow(stackBelowWidth)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

bool StackingColumns::isStacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

void StackingColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Left to right is mirrored by the right-to-left layout: the first part stands at the right.
    const auto wanted = event->size().width() < m_stackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != wanted)
        m_layout->setDirection(wanted);
}
