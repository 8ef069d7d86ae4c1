/*
 * Builds the birthday queue's customer record from the customer editor's data and lets the queue
 * decide whether a greeting is offered at all. Only then is the user asked. The result is a
 * deferred write the caller runs later; an empty function means there is nothing to queue. A
 * static initialiser installs offer as the editor's BirthdayGreetings hook when this unit is
 * loaded.
 */
#include "BirthdayGreetingPrompt.h"
#include "common/ui/TvxMessageBox.h"
#include "data/TDM.h"
#include "masterdata/ui/TfrmCustomers.h"
#include "sms/BirthdayGreetingQueue.h"

#include <QDateTime>

std::function<void()> BirthdayGreetingPrompt::offer(QWidget *owner, const PersonData &customer, bool sexIsFirstChoice)
{
    BirthdayGreetingQueue::Customer c;
    c.code = customer.Code;
    c.name = customer.Name;
    c.family = customer.Family;
    // A true sexIsFirstChoice stores the title text; otherwise the field stays empty.
    c.sex = sexIsFirstChoice ? QStringLiteral("آقا") : QString();
    c.birthday = customer.Birthday;
    c.mobile = customer.Mobile1;
    // When the queue does not offer a greeting, the empty function returns before the user sees
    // any question.
    if (!BirthdayGreetingQueue(TDM::instance().db()).offered(c))
        return {};
    if (!TvxMessageBox::ask(owner, QStringLiteral("پیام"), maInfo,
                            QStringLiteral("آیا پیامک تبریک تولد به این مشتری ارسال شود؟"), QStringLiteral("بله"),
                            QStringLiteral("خیر")))
        return {};
    // The record is captured by value, so it outlives this call; the database and the timestamp
    // are read only when the caller runs the write.
    return [c] { BirthdayGreetingQueue(TDM::instance().db()).queue(c, QDateTime::currentDateTime()); };
}

namespace {
// Defined after the editor's header, so the hook itself is initialised first.
[[maybe_unused]] const bool kInstalled = [] {
    TfrmCustomers::BirthdayGreetings = &BirthdayGreetingPrompt::offer;
    return true;
}();
} // namespace
