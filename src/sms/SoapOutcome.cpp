/*
 * Turns a SoapOutcome's status into the Persian sentence shown to the user. Ok gives an empty
 * string. Fault and HttpError put the call's own details into the text, and NoAddress borrows its
 * wording from the panel configuration.
 */
#include "SoapOutcome.h"
#include "SmsPanelConfig.h"

QString SoapOutcome::message() const
{
    switch (status) {
    case Ok:
        return QString();
    case Fault:
        // With an empty detail the bare refusal sentence is returned; otherwise the fault string
        // follows a colon.
        return detail.isEmpty() ? QStringLiteral("سامانه پیامکی درخواست را نپذیرفت.")
                                : QStringLiteral("سامانه پیامکی درخواست را نپذیرفت: %1").arg(detail);
    case Timeout:
        return QStringLiteral("سامانه پیامکی در زمان مقرر پاسخ نداد. اتصال اینترنت را بررسی نموده و مجدداً تلاش نمایید.");
    case Transport:
        return QStringLiteral("ارتباط با سامانه پیامکی برقرار نشد. اتصال اینترنت را بررسی نموده و مجدداً تلاش نمایید.");
    case HttpError:
        return QStringLiteral("سامانه پیامکی به جای پاسخ، صفحه خطا فرستاد (کد %1). لطفاً بعداً مجدداً تلاش نمایید.")
            .arg(httpStatus);
    case Unreadable:
        return QStringLiteral("پاسخ سامانه پیامکی قابل خواندن نیست. نشانی سامانه را بررسی نمایید.");
    case Aborted:
        return QStringLiteral("ارتباط با سامانه پیامکی قطع شد.");
    case NoAddress:
        // The text comes from SmsPanelConfig::missingAddressMessage rather than a literal of its
        // own.
        return SmsPanelConfig::missingAddressMessage();
    case TooLarge:
        return QStringLiteral("پاسخ سامانه پیامکی بیش از حد بزرگ است (بیش از یک مگابایت) و پذیرفته نشد. نشانی سامانه را بررسی نمایید.");
    }
    // Reached only for a status value outside the enumerators, such as one cast from an int.
    return QString();
}
