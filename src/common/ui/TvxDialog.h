#pragma once
#include <QDialog>
#include <QPoint>

class QLabel;
class QFrame;

// The shared dialog look: no window border, right to left, a red title bar that moves the
// dialog when dragged and a close mark that closes it with the abort result.
class TvxDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TvxDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Where subclasses put their content (below the title bar).
    QWidget *body() const { return m_body; }
    QLabel *closeMark() const { return FClose; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QFrame *FTitleBar;
    QLabel *FFormCaption;
    QLabel *FClose;
    QPoint MouseDownPos;
    bool DragEnabled = false;

private:
    QWidget *m_body;
};
