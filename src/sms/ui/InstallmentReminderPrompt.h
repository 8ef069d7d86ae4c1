#pragma once
#include <functional>

class QWidget;

// The question before an installment schedule gets its due-date reminders, for
// InstallmentSchedule::GenerateInstallmentSchedule and InvoiceSaving.
class InstallmentReminderPrompt
{
public:
    // Asks "آیا پیامک سررسید اقساط به این مشتری ارسال شود؟" over owner; true for "بله".
    static bool ask(QWidget *owner);
    static std::function<bool()> question(QWidget *owner)
    {
        return [owner] { return ask(owner); };
    }
};
