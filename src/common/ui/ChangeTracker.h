#pragma once
#include <QObject>

class QWidget;

// Tells whether the user changed anything in a part of a screen since it was loaded or saved: every
// editable control under the scope (fields, lists, check boxes, text boxes and grids, shown or not)
// marks it changed through its own change signal. Call markClean() after filling the controls from
// stored data and after a save; leaving then asks to save only when isChanged().
class ChangeTracker : public QObject
{
    Q_OBJECT
public:
    // Watches the controls that exist under scope now.
    explicit ChangeTracker(QWidget *scope);
    bool isChanged() const { return m_changed; }
    void markClean() { m_changed = false; }
    void markChanged() { m_changed = true; }
    // Stops watching a control whose contents the screen itself rearranges (a working store kept out of sight).
    void ignore(QWidget *control);

private:
    void watch(QWidget *scope);
    bool m_changed = false;
};
