/*
 * Fills a day's Jalali year, month and day, its month and weekday names and its composed text from
 * a Gregorian QDate. Each constructor and Execute end in CalcHijriDate, which takes the parts from
 * JalaliDate so these fields agree with the date pickers.
 */
#include "THijriDate.h"

#include "JalaliDate.h"

THijriDate::THijriDate() { Execute(); }

THijriDate::THijriDate(const QDate &gregorian) { CalcHijriDate(gregorian); }

void THijriDate::Execute() { CalcHijriDate(QDate::currentDate()); }

QString THijriDate::monthName(int month)
{
    // Spelled with the Arabic yeh (U+064A), as the stored texts are.
    static const char16_t *names[] = {u"فروردين", u"ارديبهشت", u"خرداد", u"تير",  u"مرداد", u"شهريور",
                                      u"مهر",     u"آبان",     u"آذر",   u"دي",   u"بهمن",  u"اسفند"};
    // A month outside 1..12 gets an empty name instead of a read past the table.
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

QString THijriDate::dayName(int isoWeekday)
{
    static const char16_t *names[] = {u"دوشنبه", u"سه شنبه", u"چهارشنبه", u"پنج شنبه", u"جمعه", u"شنبه", u"يکشنبه"};
    if (isoWeekday < 1 || isoWeekday > 7)
        return QString();
    return QString::fromUtf16(names[isoWeekday - 1]);
}

void THijriDate::CalcHijriDate(const QDate &gregorian)
{
    const JalaliDate::Parts p = JalaliDate::partsOf(gregorian);
    HYear = p.year;
    HMonth = p.month;
    HDay = p.day;
    HMonthName = monthName(p.month);
    // An invalid date takes weekday 0, which dayName answers with an empty name, and HDate stays
    // empty too.
    HDayName = dayName(gregorian.isValid() ? gregorian.dayOfWeek() : 0);
    HDate = gregorian.isValid() ? JalaliDate::compose(p.year, p.month, p.day) : QString();
}
