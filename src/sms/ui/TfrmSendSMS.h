#pragma once
#include "common/ui/TvxDialog.h"

#include <QTimer>

class InternetProbe;
class QFrame;
class QLabel;
class QProgressBar;
class SmsQueueSender;
class TvxButton;

// Empties the SMS queue into the SMS panel. Starts by itself a second after it opens: checks that
// the panel can be reached (again every second until it can), then sends the unsent rows one by
// one and closes when all went out. After a failure it stays open with what went wrong, and
// "خروج" leaves it; the rows not sent stay queued. Shown by name ("frmSendSMS").
class TfrmSendSMS : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmSendSMS(QWidget *parent = nullptr);
    ~TfrmSendSMS() override;

    enum class State { Waiting, NoInternet, Sending, Stopped };
    State state() const { return m_state; }
    // Gives the dialog the look of a state; `message` is the text of Stopped.
    void showState(State state, const QString &message = QString());

    QProgressBar *aniBusy;           // the busy animation
    QLabel *lblMessage;
    QProgressBar *gugSendedProgress; // rows handled of the run
    QFrame *FToolBar;                // hidden until the user may leave
    TvxButton *FAbort;
    QTimer Timer1;

    static QString checkingMessage();
    static QString noInternetMessage();
    static QString sendingMessage();

public slots:
    // Leaves only once the exit button is offered.
    void reject() override;

private:
    void tick();
    void reachabilityAnswered(bool reachable);
    void runFinished(const QString &message);
    // Rows whose send was cut off by a death of the program: the user says whether to send them again.
    void decideUnsureRows();

    State m_state = State::Waiting;
    InternetProbe *m_probe;
    SmsQueueSender *m_sender;
};
