/*
 * Moves the focus when Enter or Return is pressed in any widget passed to watch, forward along the
 * focus chain, or backward with Shift.
 */
#include "EnterKeyNavigator.h"

#include <QKeyEvent>
#include <QWidget>

void EnterKeyNavigator::watch(QWidget *field) { field->installEventFilter(this); }

bool EnterKeyNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto *w = static_cast<QWidget *>(watched);
            QWidget *target = (key->modifiers() & Qt::ShiftModifier) ? w->previousInFocusChain() : w->nextInFocusChain();
            // Skip whatever cannot take the focus (labels, hidden lists).
            for (int guard = 0; target && target != w && guard < 64; ++guard) {
                if (target->isVisible() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus))
                    break;
                target = (key->modifiers() & Qt::ShiftModifier) ? target->previousInFocusChain() : target->nextInFocusChain();
            }
            if (target && target != w)
                target->setFocus(Qt::TabFocusReason);
            // The key is consumed even when no target was found, so the watched field never
            // receives Enter.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
