/*
 * Sets one flag from the change signal of each editable control found under a scope when the
 * tracker is built; the screen reads it with isChanged and clears it with markClean. Controls
 * created later are not watched, and ignore cuts one control, and a view's model, off from the
 * tracker.
 */
#include "ChangeTracker.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

ChangeTracker::ChangeTracker(QWidget *scope) : QObject(scope) { watch(scope); }

void ChangeTracker::watch(QWidget *scope)
{
    // findChildren searches the whole tree below scope, hidden widgets too, and for each widget
    // only the first matching branch below connects it.
    const auto changed = [this] { m_changed = true; };
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        // The line edits inside lists and spin boxes report through their owners.
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !qobject_cast<QComboBox *>(w->parentWidget()) &&
                                                       !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            connect(edit, &QLineEdit::textChanged, this, changed);
        else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // An editable combo box can report one edit through both signals; the flag only turns
            // true, so a repeat does no harm.
            connect(combo, &QComboBox::currentIndexChanged, this, changed);
            connect(combo, &QComboBox::editTextChanged, this, changed);
        } else if (auto *date = qobject_cast<QDateTimeEdit *>(w))
            connect(date, &QDateTimeEdit::dateTimeChanged, this, changed);
        else if (auto *spin = qobject_cast<QSpinBox *>(w))
            connect(spin, &QSpinBox::valueChanged, this, changed);
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w))
            connect(dspin, &QDoubleSpinBox::valueChanged, this, changed);
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
            connect(button, &QAbstractButton::toggled, this, changed);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            connect(plain, &QPlainTextEdit::textChanged, this, changed);
        else if (auto *text = qobject_cast<QTextEdit *>(w))
            connect(text, &QTextEdit::textChanged, this, changed);
        else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            // A grid is watched through the model it has now; a model set on the view later is not
            // connected.
            QAbstractItemModel *model = view->model();
            connect(model, &QAbstractItemModel::dataChanged, this, changed);
            connect(model, &QAbstractItemModel::rowsInserted, this, changed);
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        }
    }
}

void ChangeTracker::ignore(QWidget *control)
{
    // Drops every connection from the control to this tracker, whatever its signal.
    disconnect(control, nullptr, this, nullptr);
    if (auto *view = qobject_cast<QAbstractItemView *>(control); view && view->model())
        disconnect(view->model(), nullptr, this, nullptr);
}
