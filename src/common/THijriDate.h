#pragma once
#include <QDate>
#include <QString>

// Today's Jalali date by the program's own arithmetic: the Jalali year is taken to begin on
// the 80th day of the Gregorian year. Used where a stored date is not picked by the user.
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
