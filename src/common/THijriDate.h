#pragma once
#include <QDate>
#include <QString>

// Today's Jalali date with its month and weekday names, for stored rows whose date the user does
// not pick. It is computed on the same Jalali calendar as the date pickers (JalaliDate), so that
// every date of the program agrees, around the turn of the year as on any other day.
class THijriDate
{
public:
    THijriDate();                     // computes for today
    explicit THijriDate(const QDate &gregorian); // computes for the given day

    void Execute();                   // computes again for today
    void CalcHijriDate(const QDate &gregorian);

    int HYear = 0;
    int HMonth = 0;
    int HDay = 0;
    QString HMonthName;
    QString HDayName;
    QString HDate;

    static QString monthName(int month); // 1..12
    static QString dayName(int isoWeekday); // 1 Monday .. 7 Sunday
};
