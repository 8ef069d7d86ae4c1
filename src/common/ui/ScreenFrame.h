#pragma once
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class ReadingOrderNavigator;
class TvxButton;

// Base of the screens shown in the main window's screen area: a title row with the
// "بازگشت" back button and a content area. A screen closes itself with closeScreen();
// it is destroyed once the current event has finished, and the next showing creates it anew.
// The keyboard works alike on every screen: Enter and Tab move through the fields in reading
// order (ReadingOrderNavigator), and Escape presses the back or exit button in sight.
class ScreenFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenFrame(const QString &title, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    TvxButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }
    ReadingOrderNavigator *navigator() const { return m_navigator; }
    // The shown back or exit button ("بازگشت", "خروج") that Escape presses; null when none is in sight.
    QAbstractButton *leaveButton() const;

public slots:
    void closeScreen();

protected:
    // The title row's back button: closes the screen. A screen that asks before leaving overrides it.
    virtual void backClick();
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ReadingOrderNavigator *m_navigator;
    QWidget *m_content;
    QLabel *m_title;
    TvxButton *m_back;
};
