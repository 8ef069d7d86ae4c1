#pragma once
#include <QObject>

class QWidget;

// Enter in a watched field moves the focus to the next control, or to the previous one while
// Shift is held, as the edit panels of the master-data screens expect.
class EnterKeyNavigator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void watch(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
