#pragma once
#include "common/ui/OpenRequest.h"

#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class TvxButton;

// The main window: title bar, header with the menu of screens, the screen area, the SMS prompt
// and the footer. Screens are shown by name and created on first use.
class TfrmMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMainForm(QWidget *parent = nullptr);

    // Shows the screen of that name, creating it with `request` on first use; a screen already
    // shown is only raised (it keeps what it was opened with). A name not registered does nothing.
    QWidget *ShowFrame(const QString &frameName, const OpenRequest &request = {});
    // As ShowFrame, but a screen this version does not have yet is told to the user instead of
    // leaving a click without any answer.
    QWidget *openScreen(const QString &frameName, const OpenRequest &request = {});
    static QString screenNotReadyMessage();
    // The screen of that name if it exists.
    QWidget *frame(const QString &frameName) const;
    // The role warning shown when a user may not change data.
    static void ShowError(QWidget *owner);
    static QString roleChangeRefusedMessage();

    // The main window that holds a widget (null when there is none).
    static TfrmMainForm *of(QWidget *w);

    QFrame *FTitleBar;
    QLabel *FFormCaption, *FClose, *FMinimize, *FMaximize;
    QFrame *pnlHeader;
    QLabel *imgUserImage;
    QLabel *lblUserName;
    QLabel *imgLogo;
    QWidget *pnlTopMenu;
    TvxButton *btnHome, *btnSales, *btnStock, *btnReports, *btnBaseData, *btnUsers, *btnSetting, *btnAbout, *btnClose;
    QWidget *pnlParent;
    QFrame *pnlMessageBox;
    QLabel *lblMessageText;
    TvxButton *btnSendSMS;
    QFrame *pnlFooter;
    TvxButton *btnMoveToServer;
    QTimer tmrSMSCheck;
    QTimer tmrStart;

    // True from a queue check's start until its count has arrived.
    bool smsCheckUnderWay() const { return m_smsCheckRunning; }

public slots:
    void logOut();
    void checkSmsQueue();
    void sendSmsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The queue's count from the worker: offers to send when there is anything to send.
    void showSmsPrompt(qint64 count);
    bool m_smsCheckRunning = false; // a check under way: the next tick waits for it

    TvxButton *menuButton(const char *name, const QString &caption, const QString &glyph);
    void showSessionUser();
    void fitHeader();
    // The room of the user's name in the header: all of it on a wide screen, less on a narrow one.
    static constexpr int kShortestName = 70, kLongestName = 130;
    void layoutScreens();
};
