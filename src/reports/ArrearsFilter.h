#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

// Which unpaid installments the arrears list shows: a range of due dates (both ends inclusive),
// optionally one Jalali month, optionally one customer. Values are bound, never spliced.
class ArrearsFilter
{
public:
    // The periods of the screen's period list, in its order.
    enum Period { UpToToday = 0, CurrentMonth = 1, AllArrears = 2 };
    static QStringList periodCaptions();

    // The filter of a period on `today` (Jalali "YYYY/MM/DD"), for one customer or, with an empty
    // code, for all of them.
    static ArrearsFilter forPeriod(int period, const QString &today, const QString &customerCode = QString());

    QString dueFrom, dueTo; // Jalali "YYYY/MM/DD"; empty: open at that end
    int year = 0, month = 0; // the installment's year and month; 0: any
    QString customerCode;    // as typed; empty: every customer

    // Persian, when the filter cannot give a list (a range that ends before it starts, a date that
    // is not a Jalali date); empty otherwise.
    QString problem() const;

    // The condition on the installment row aliased `s`, with "?" for values(), unpaid rows only,
    // of customers that are stored.
    QString condition() const;
    QVariantList values() const;
    // The same without the check that the customer is stored (rowValues() for its "?").
    QString rowCondition() const;
    QVariantList rowValues() const;

    // A customer code as stored: digits as a whole number, anything else as the text itself
    // (it then matches nobody).
    static QVariant codeValue(const QString &code);
};
