/*
 * Runs a refresh callback only while its widget is in sight: request() calls it at once when the
 * widget is visible, otherwise marks it pending, and the widget's next Show event runs it once.
 */
#include "RefreshWhenShown.h"

#include <QEvent>
#include <QWidget>

RefreshWhenShown::RefreshWhenShown(QWidget *widget, std::function<void()> refresh)
    : QObject(widget), m_widget(widget), m_refresh(std::move(refresh))
{
    widget->installEventFilter(this);
}

void RefreshWhenShown::request()
{
    m_pending = true;
    if (m_widget->isVisible()) {
        m_pending = false;
        m_refresh();
    }
}

bool RefreshWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::Show && m_pending) {
        m_pending = false;
        m_refresh();
    }
    return QObject::eventFilter(watched, event);
}
