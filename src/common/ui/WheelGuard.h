#pragma once
#include <QObject>

class QApplication;

// Keeps the mouse wheel from changing a field the user is not typing in: over a date, number or
// list field without the keyboard focus the wheel scrolls whatever holds the field instead, so a
// form scrolled on its way to "ذخیره" keeps every value it shows.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Installs the guard on the whole program once.
    static void install(QApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
