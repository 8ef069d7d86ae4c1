#pragma once
#include <QDate>
#include <QString>

// Conversions between dates and the stored Jalali text "YYYY/MM/DD" through Qt's Jalali calendar.
class JalaliDate
{
public:
    // "YYYY/MM/DD" of the date in the Jalali calendar (ASCII digits).
    static QString toText(const QDate &date);
    // The date of a "YYYY/MM/DD" Jalali text; invalid when the text is not a valid Jalali date.
    static QDate fromText(const QString &text);
    static bool isValidText(const QString &text);
    static QString today();

    // Year, month and day read from the fixed positions of a date text.
    struct Parts {
        int year = 0, month = 0, day = 0;
    };
    static Parts split(const QString &text);
    // Year, month and day of the date in the Jalali calendar; all 0 for an invalid date.
    static Parts partsOf(const QDate &date);
    // "YYYY/MM/DD" from numbers, month and day padded to two digits.
    static QString compose(int year, int month, int day);
};
