#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

void WheelGuard::install(QApplication &app)
{
    static WheelGuard *guard = nullptr;
    if (guard)
        return;
    guard = new WheelGuard(&app);
    app.installEventFilter(guard);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // The wheel reaches a spin box or combo box itself or one of its inner parts (the line edit).
    QWidget *field = nullptr;
    for (QWidget *p = w; p && !field; p = p->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p))
            field = p;
        if (p->isWindow())
            break;
    }
    if (!field || field->hasFocus())
        return false;
    // Handed to what holds the field, so a scrolling panel under the pointer still scrolls: to each
    // holder in turn until one takes it (an event sent by hand does not climb by itself).
    auto *wheel = static_cast<QWheelEvent *>(event);
    for (QWidget *holder = field->parentWidget(); holder; holder = holder->parentWidget()) {
        const QPointF at = holder->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        forwarded.setAccepted(false);
        QApplication::sendEvent(holder, &forwarded);
        if (forwarded.isAccepted() || holder->isWindow())
            break;
    }
    return true;
}
