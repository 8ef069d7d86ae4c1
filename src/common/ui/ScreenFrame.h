#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;
class TvxButton;

// Base of the screens shown in the main window's screen area: a title row with the
// "بازگشت" back button and a content area. A screen closes itself with closeScreen();
// it is destroyed once the current event has finished, and the next showing creates it anew.
class ScreenFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenFrame(const QString &title, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    TvxButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

public slots:
    void closeScreen();

private:
    QWidget *m_content;
    QLabel *m_title;
    TvxButton *m_back;
};
