#pragma once
#include <QObject>
#include <functional>

class QWidget;

// Reads a screen's data when it comes into sight rather than when it is built or while it is hidden:
// a screen made and never shown runs no statement, and saves elsewhere while it is hidden cost it
// one read when it shows again instead of one per save. Starts out wanting a read.
class RefreshWhenShown : public QObject
{
public:
    RefreshWhenShown(QWidget *widget, std::function<void()> refresh);

    // Reads now when the widget is in sight, otherwise once it shows.
    void request();
    bool pending() const { return m_pending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    std::function<void()> m_refresh;
    bool m_pending = true;
};
