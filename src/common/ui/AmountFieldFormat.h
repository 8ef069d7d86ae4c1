#pragma once
#include <QString>

class QLineEdit;

// Amounts typed into plain text fields (a salary, an income) are shown with thousands
// separators, "180,000,000", while the stored value stays the bare digits "180000000".
// Fields take Latin digits; Persian digits typed on a Persian keyboard become Latin ones.
class AmountFieldFormat
{
public:
    // Groups the field's digits as the user types and when a stored value is set.
    static void attach(QLineEdit *edit);
    // The value behind a shown amount: "180,000,000" gives "180000000", "۱۲٬۵۰۰" gives "12500".
    // A text that is not an amount is handed back trimmed, for the caller's check to refuse.
    static QString plain(const QString &shown);
    // "180000000" gives "180,000,000" and "1250.5" gives "1,250.5"; other texts come back unchanged.
    static QString grouped(const QString &value);
};
