#pragma once
#include <QString>

// A loose check of a receiver's number before it is handed to the SMS panel: only what can never
// be a mobile number is refused, the panel decides about the rest.
class MobileNumber
{
public:
    // Ten to fifteen digits (Latin, Persian or Arabic-Indic), with an optional leading "+" and
    // spaces or dashes between them: "09121234567", "+98 912 123 4567", "۰۹۱۲۱۲۳۴۵۶۷".
    static bool looksLikeMobile(const QString &number);
};
