#include "ReadingOrderNavigator.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// What a control is to the navigator. A Place is a control the focus may sit in (a read-only field
// clicked into) that no key stops at; the next key starts from it.
enum class StopKind { None, Field, TabStop, Place };

struct Spot {
    QWidget *widget;
    StopKind role;
};

const char *const kEnterStop = "readingOrderEnterStop";

StopKind roleOf(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->isReadOnly() ? StopKind::Place : StopKind::Field;
    if (qobject_cast<QComboBox *>(w))
        return StopKind::Field;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->isReadOnly() ? StopKind::Place : StopKind::Field;
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return StopKind::Field;
    if (qobject_cast<QAbstractButton *>(w))
        return w->property(kEnterStop).toBool() ? StopKind::Field : StopKind::TabStop;
    if (qobject_cast<QTabBar *>(w))
        return StopKind::TabStop;
    if (auto *text = qobject_cast<QPlainTextEdit *>(w))
        return text->isReadOnly() ? StopKind::Place : StopKind::Field;
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return text->isReadOnly() ? StopKind::Place : StopKind::Field;
    // A grid is one stop; one the user cannot type into is a list, reached by Tab only.
    if (auto *view = qobject_cast<QAbstractItemView *>(w))
        return view->editTriggers() == QAbstractItemView::NoEditTriggers ? StopKind::TabStop : StopKind::Field;
    return StopKind::None;
}

// Whether a control of this kind is a whole stop (its inner parts are never visited on their own).
bool isControl(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
           qobject_cast<QAbstractButton *>(w) || qobject_cast<QTabBar *>(w) || qobject_cast<QAbstractScrollArea *>(w);
}

bool isTextOrGrid(QWidget *w)
{
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w);
}

// Siblings sorted as they are read: rows from the top (controls whose vertical centres lie within half
// the smaller height of each other share a row), and within a row from the leading edge.
QList<QWidget *> inReadingOrder(QList<QWidget *> widgets, bool rightToLeft)
{
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](QWidget *a, QWidget *b) { return a->geometry().center().y() < b->geometry().center().y(); });
    QList<QWidget *> sorted;
    for (int first = 0; first < widgets.size();) {
        const QRect anchor = widgets[first]->geometry();
        int end = first + 1;
        while (end < widgets.size()) {
            const QRect r = widgets[end]->geometry();
            const int tolerance = std::max(6, std::min(anchor.height(), r.height()) / 2);
            if (std::abs(r.center().y() - anchor.center().y()) > tolerance)
                break;
            ++end;
        }
        QList<QWidget *> row = widgets.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(), [rightToLeft](QWidget *a, QWidget *b) {
            const QRect ra = a->geometry(), rb = b->geometry();
            if (rightToLeft)
                return ra.right() != rb.right() ? ra.right() > rb.right() : ra.left() > rb.left();
            return ra.left() != rb.left() ? ra.left() < rb.left() : ra.right() < rb.right();
        });
        sorted << row;
        first = end;
    }
    return sorted;
}

// Every shown, enabled control under container, section by section: the children of each container
// are taken in reading order and a child that is not a control is read through before its next sibling.
void collect(QWidget *container, bool rightToLeft, QList<Spot> &spots)
{
    QList<QWidget *> children;
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && !w->isHidden() && w->isEnabled())
            children << w;
    }
    for (QWidget *w : inReadingOrder(children, rightToLeft)) {
        if (isControl(w) || isTextOrGrid(w)) {
            const StopKind role = roleOf(w);
            if (role != StopKind::None && (w->focusPolicy() & Qt::TabFocus))
                spots << Spot{w, role};
            // A scroll area that is no text box or grid holds a form of its own.
            if (role != StopKind::None || !qobject_cast<QAbstractScrollArea *>(w))
                continue;
        }
        collect(w, rightToLeft, spots);
    }
}

bool stopsAt(StopKind role, ReadingOrderNavigator::Stops stops)
{
    return role == StopKind::Field || (stops == ReadingOrderNavigator::Stops::All && role == StopKind::TabStop);
}

bool isPushButton(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) && !qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w);
}

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

bool ReadingOrderNavigator::isForwardEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return isEnter(key) && !(key->modifiers() & Qt::ShiftModifier);
}

void ReadingOrderNavigator::setEnterStop(QAbstractButton *button)
{
    button->setProperty(kEnterStop, true);
    button->setFocusPolicy(Qt::StrongFocus);
}

ReadingOrderNavigator::ReadingOrderNavigator(QWidget *root) : QObject(root), m_root(root)
{
    setObjectName(QStringLiteral("readingOrderNavigator"));
    // Enter reaches the root when the focused control leaves it unused; Tab never does, because each
    // widget spends it on Qt's own focus chain first, so it is taken before any widget sees it.
    root->installEventFilter(this);
    qApp->installEventFilter(this);
}

ReadingOrderNavigator *ReadingOrderNavigator::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *n = w->findChild<ReadingOrderNavigator *>(QStringLiteral("readingOrderNavigator"), Qt::FindDirectChildrenOnly))
            return n;
    return nullptr;
}

QList<QWidget *> ReadingOrderNavigator::order(Stops stops) const
{
    QList<QWidget *> widgets;
    if (!m_root)
        return widgets;
    QList<Spot> spots;
    collect(m_root, m_root->layoutDirection() == Qt::RightToLeft, spots);
    for (const Spot &s : spots)
        if (stopsAt(s.role, stops))
            widgets << s.widget;
    return widgets;
}

bool ReadingOrderNavigator::move(QWidget *from, bool forward, Stops stops)
{
    if (!m_root)
        return false;
    QList<Spot> spots;
    collect(m_root, m_root->layoutDirection() == Qt::RightToLeft, spots);
    const int n = spots.size();
    int at = -1;
    for (int i = 0; i < n && from; ++i)
        if (spots[i].widget == from || spots[i].widget->isAncestorOf(from)) {
            at = i;
            break;
        }
    // From outside every control the first step lands on the first (or, backwards, the last) stop.
    int i = at >= 0 ? at : (forward ? -1 : n);
    for (int step = 0; step < n; ++step) {
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        if (i == at)
            return false;
        if (!stopsAt(spots[i].role, stops))
            continue;
        QWidget *target = spots[i].widget;
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // A field below the fold of a scrolled form is brought into sight.
        for (QWidget *p = target->parentWidget(); p && p != m_root; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                scroll->ensureWidgetVisible(target);
        return true;
    }
    return false;
}

bool ReadingOrderNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_root)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The window's own focus, which is the application's while the window is active.
    QWidget *focus = m_root->window()->focusWidget();
    if (!focus || !(focus == m_root || m_root->isAncestorOf(focus)))
        return false;
    if (watched == m_root && isEnter(key)) {
        if (isPushButton(focus)) {
            auto *button = static_cast<QAbstractButton *>(focus);
            if (button->isEnabled())
                button->click();
            return true;
        }
        move(focus, !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && watched == focus && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        move(focus, !back, Stops::All);
        return true;
    }
    return false;
}
