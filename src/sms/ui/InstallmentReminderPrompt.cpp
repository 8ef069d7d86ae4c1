/*
 * Asks the installment-reminder question with the info icon over owner; true only for the yes
 * button.
 */
#include "InstallmentReminderPrompt.h"
#include "common/ui/TvxMessageBox.h"

bool InstallmentReminderPrompt::ask(QWidget *owner)
{
    return TvxMessageBox::ask(owner, QStringLiteral("پیام"), maInfo,
                              QStringLiteral("آیا پیامک سررسید اقساط به این مشتری ارسال شود؟"), QStringLiteral("بله"),
                              QStringLiteral("خیر"));
}
