/*
 * Runs a small state machine. A one-second timer starts reachability probes; a negative answer
 * shows NoInternet and the timer keeps probing, while a positive one stops the timer, moves to
 * Sending, settles rows left unsure by earlier runs and starts the queue sender. The sender's
 * progress feeds the green bar. Its finishing message either closes the dialog (empty) or shows
 * Stopped with that text. m_state gates tick and the probe's answer, so nothing restarts a run
 * once Sending or Stopped is reached.
 */
#include "TfrmSendSMS.h"
#include "common/Palette.h"
#include "common/InternetProbe.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "sms/SmsPanelConfig.h"
#include "sms/SmsQueueSender.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// Registers the dialog so it can be opened by the name "frmSendSMS".
REGISTER_SCREEN(TfrmSendSMS, "frmSendSMS");

QString TfrmSendSMS::checkingMessage() { return QStringLiteral("در حال بررسی اتصال به سامانه پیامکی..."); }

QString TfrmSendSMS::noInternetMessage()
{
    return QStringLiteral("اتصال به اینترنت در دسترس نمی باشد.\nلطفاً اتصال را برقرار نموده و مجدداً تلاش نمایید.");
}

QString TfrmSendSMS::sendingMessage()
{
    return QStringLiteral("در حال ارسال اطلاعات به سامانه پیامکی. لطفاً کمی صبر کنید...");
}

// The probe and the sender are children of the dialog and are deleted with it.
TfrmSendSMS::TfrmSendSMS(QWidget *parent)
    : TvxDialog(parent), m_probe(new InternetProbe(this)), m_sender(new SmsQueueSender(TDM::instance().db(), this))
{
    setObjectName(QStringLiteral("frmSendSMS"));
    setTitle(QStringLiteral("ارسال پیامک ها به سامانه"));
    setModal(true);
    // The exit button is the only way out, and only once it is offered.
    closeMark()->hide();
    setMinimumWidth(440);

    QWidget *b = body();
    auto *outer = new QVBoxLayout(b);
    outer->setContentsMargins(16, 14, 16, 12);
    outer->setSpacing(10);

    aniBusy = new QProgressBar(b);
    aniBusy->setObjectName(QStringLiteral("aniBusy"));
    // A range of 0..0 makes Qt draw the indeterminate busy indicator.
    aniBusy->setRange(0, 0); // no range: the bar runs to and fro
    aniBusy->setTextVisible(false);
    aniBusy->setFixedHeight(5);
    // Palette::sheet resolves the @ names first; %1 is then filled with the red accent.
    aniBusy->setStyleSheet(Palette::sheet(QStringLiteral("QProgressBar { border: none; background: @AccentPale; }"
                                          "QProgressBar::chunk { background: %1; }")).arg(AppLook::TitleRed.name()));
    outer->addWidget(aniBusy);

    lblMessage = new QLabel(checkingMessage(), b);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setFont(AppLook::font(14));
    lblMessage->setMinimumHeight(48);
    lblMessage->setStyleSheet(QStringLiteral("color: %1;").arg(AppLook::TextGrey.name()));
    outer->addWidget(lblMessage, 1);

    gugSendedProgress = new QProgressBar(b);
    gugSendedProgress->setObjectName(QStringLiteral("gugSendedProgress"));
    gugSendedProgress->setTextVisible(false);
    gugSendedProgress->setFixedHeight(6);
    // A range of 0..1 at value 0 shows an empty bar until the first progress signal.
    gugSendedProgress->setRange(0, 1);
    gugSendedProgress->setValue(0);
    gugSendedProgress->setStyleSheet(Palette::sheet(QStringLiteral(
        "QProgressBar { border: none; background: @PanelBorder; }"
        "QProgressBar::chunk { background: %1; }")).arg(AppLook::Green.name()));
    outer->addWidget(gugSendedProgress);

    FToolBar = new QFrame(b);
    FToolBar->setObjectName(QStringLiteral("FToolBar"));
    auto *bar = new QHBoxLayout(FToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    FAbort = TvxButton::filled(FToolBar, "FAbort", QStringLiteral("خروج"), AppLook::TitleRed, 32);
    FAbort->setMinimumWidth(110);
    bar->addStretch(1);
    bar->addWidget(FAbort);
    FToolBar->hide();
    outer->addWidget(FToolBar);

    // Aborts the sender first, then calls QDialog::reject directly, bypassing this class's reject,
    // which would refuse while the toolbar is hidden.
    connect(FAbort, &TvxButton::clicked, this, [this] {
        m_sender->abort();
        QDialog::reject();
    });
    connect(m_probe, &InternetProbe::answered, this, &TfrmSendSMS::reachabilityAnswered);
    connect(m_sender, &SmsQueueSender::progress, this, [this](int handled, int total) {
        // qMax keeps a real range when total is 0: with no rows the range is 0..1, not the busy
        // 0..0.
        gugSendedProgress->setRange(0, qMax(total, 1));
        gugSendedProgress->setValue(handled);
    });
    connect(m_sender, &SmsQueueSender::finished, this, &TfrmSendSMS::runFinished);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmSendSMS::tick);
    // The first tick comes one second after construction.
    Timer1.start();
}

// Stops any run still in progress, however the dialog is destroyed.
TfrmSendSMS::~TfrmSendSMS() { m_sender->abort(); }

void TfrmSendSMS::tick()
{
    // A slow check must not be overtaken by the next tick.
    if (m_probe->isRunning() || m_state == State::Sending || m_state == State::Stopped)
        return;
    // The configuration is read on every tick, so a changed address takes effect at the next
    // probe.
    const SmsPanelConfig config = SmsPanelConfig::current();
    if (!config.hasAddress()) {
        // Nothing to wait for: the run says what is missing.
        reachabilityAnswered(true);
        return;
    }
    // The probe's time-out is capped at 10000 ms: a configured 30000 gives 10000, while 5000 stays
    // 5000.
    m_probe->start(config.reachabilityAddress(), qMin(config.timeoutMs, 10000));
}

void TfrmSendSMS::reachabilityAnswered(bool reachable)
{
    // A probe answer that arrives after sending has begun, or after the run has stopped, is
    // ignored.
    if (m_state == State::Sending || m_state == State::Stopped)
        return;
    if (!reachable) {
        showState(State::NoInternet);
        return;
    }
    // The state becomes Sending before decideUnsureRows opens its modal question, so ticks and
    // answers delivered during that question return early.
    Timer1.stop();
    showState(State::Sending);
    decideUnsureRows();
    m_sender->start();
}

void TfrmSendSMS::decideUnsureRows()
{
    QList<SmsQueueSender::Row> unsure;
    try {
        // A database error here skips the question; the sender's own run then reports the error.
        unsure = SmsQueueSender::recoverAbandonedRuns(TDM::instance().db());
    } catch (const DbError &) {
        return; // the run itself reports what the database says
    }
    if (unsure.isEmpty())
        return;
    // Asked with no transaction open; the rows stay unsure until the user answers.
    const bool resend = TvxMessageBox::ask(this, QStringLiteral("وضعیت نامعلوم"), maWarning,
                                           SmsQueueSender::unsureMessage(unsure), QStringLiteral("ارسال مجدد"),
                                           QStringLiteral("ارسال شده است"));
    // Every unsure row gets the single answer the user gave for the whole list.
    QList<qint64> rowids;
    for (const SmsQueueSender::Row &r : unsure)
        rowids << r.rowid;
    try {
        // resend true sends the rows again; false records them as already sent.
        SmsQueueStore(TDM::instance().db()).decideUnsure(rowids, resend);
    } catch (const DbError &) {
        // Left unsure: asked again at the next run.
    }
}

void TfrmSendSMS::runFinished(const QString &message)
{
    // An empty message means every row went out, so the dialog closes with accept.
    if (message.isEmpty())
        accept();
    else
        showState(State::Stopped, message);
}

void TfrmSendSMS::showState(State state, const QString &message)
{
    m_state = state;
    switch (state) {
    case State::Waiting:
        lblMessage->setText(checkingMessage());
        break;
    case State::NoInternet:
        lblMessage->setText(noInternetMessage());
        // Exit is offered, but the timer keeps probing and the busy bar keeps running.
        FToolBar->show();
        break;
    case State::Sending:
        // The exit offered while the internet was away stays: it drops the call in flight.
        lblMessage->setText(sendingMessage());
        break;
    case State::Stopped:
        // Only Stopped hides the busy bar: nothing more happens after it.
        aniBusy->hide();
        lblMessage->setText(message);
        FToolBar->show();
        break;
    }
    // Focus goes to exit whenever it is visible, including in a Sending state entered after
    // NoInternet.
    if (!FToolBar->isHidden())
        FAbort->setFocus();
    // Resizes the dialog to fit the new message text.
    adjustSize();
}

void TfrmSendSMS::reject()
{
    // Escape and other rejects are ignored until the exit button is shown.
    if (!FToolBar->isHidden())
        QDialog::reject();
}
