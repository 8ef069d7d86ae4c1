// Previews of the SMS sending dialog in each of its states.
#include "PreviewRegistry.h"
#include "sms/SmsQueueSender.h"
#include "sms/ui/TfrmSendSMS.h"

#include <QProgressBar>

namespace {
// The dialog held in one state: its timer stopped, so that it never reaches for the network.
QWidget *sendDialog(TfrmSendSMS::State state, int handled = 0, int total = 0, const QString &message = QString())
{
    auto *d = new TfrmSendSMS;
    d->Timer1.stop();
    if (total > 0) {
        d->gugSendedProgress->setRange(0, total);
        d->gugSendedProgress->setValue(handled);
    }
    if (state == TfrmSendSMS::State::Sending)
        d->showState(TfrmSendSMS::State::NoInternet); // the exit stays once offered
    d->showState(state, message);
    return d;
}
} // namespace

REGISTER_PREVIEW("sendsms_checking", [] { return sendDialog(TfrmSendSMS::State::Waiting); });
REGISTER_PREVIEW("sendsms_no_internet", [] { return sendDialog(TfrmSendSMS::State::NoInternet); });
REGISTER_PREVIEW("sendsms_sending", [] {
    auto *d = new TfrmSendSMS;
    d->Timer1.stop();
    d->gugSendedProgress->setRange(0, 36);
    d->gugSendedProgress->setValue(14);
    d->showState(TfrmSendSMS::State::Sending);
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("sendsms_sending_after_wait", [] { return sendDialog(TfrmSendSMS::State::Sending, 5, 12); });
REGISTER_PREVIEW("sendsms_failed", [] {
    return sendDialog(TfrmSendSMS::State::Stopped, 1, 3,
                      QStringLiteral("ارسال پیامک 2 از 3 (گیرنده 09121234567) انجام نشد.\n"
                                     "سامانه پیامکی در زمان مقرر پاسخ نداد. اتصال اینترنت را بررسی نموده و مجدداً تلاش نمایید.\n"
                                     "این پیامک و پیامک های بعدی در صف باقی ماندند و در نوبت بعد ارسال می شوند."));
});
REGISTER_PREVIEW("sendsms_kept_back", [] {
    return sendDialog(TfrmSendSMS::State::Stopped, 12, 12, SmsQueueSender::skippedMessage(2));
});
