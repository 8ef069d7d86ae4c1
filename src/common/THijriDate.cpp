#include "THijriDate.h"

THijriDate::THijriDate() { Execute(); }

THijriDate::THijriDate(const QDate &gregorian) { CalcHijriDate(gregorian); }

void THijriDate::Execute() { CalcHijriDate(QDate::currentDate()); }

QString THijriDate::monthName(int month)
{
    // Spelled with the Arabic yeh (U+064A), as the stored texts are.
    static const char16_t *names[] = {u"فروردين", u"ارديبهشت", u"خرداد", u"تير",  u"مرداد", u"شهريور",
                                      u"مهر",     u"آبان",     u"آذر",   u"دي",   u"بهمن",  u"اسفند"};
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
    int lengths[12] = {31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};
    const int g = gregorian.year();
    const int d = gregorian.dayOfYear();
    int yearLength = 365;
    if (QDate::isLeapYear(g - 1)) {
        yearLength = 366;
        lengths[11] = 30;
    }
    int year, rest;
    if (d > 79) {
        year = g - 621;
        rest = d - 79;
    } else {
        year = g - 622;
        rest = yearLength + d - 79;
    }
    int month = 1;
    while (month < 12 && lengths[month - 1] < rest) {
        rest -= lengths[month - 1];
        ++month;
    }
    HYear = year;
    HMonth = month;
    HDay = rest;
    HMonthName = monthName(month);
    HDayName = dayName(gregorian.dayOfWeek());
    HDate = QStringLiteral("%1/%2/%3")
                .arg(year)
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(rest, 2, 10, QLatin1Char('0'));
}
