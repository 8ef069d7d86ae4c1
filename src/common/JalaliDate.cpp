/*
 * Converts between QDate and Jalali "YYYY/MM/DD" text through one shared QCalendar. fromText
 * checks the fixed layout itself and leaves month and day ranges to the calendar. split only cuts
 * fixed positions and checks nothing. compose pads month and day but not the year.
 */
#include "JalaliDate.h"

#include <QCalendar>
#include <QLocale>

namespace {
const QCalendar &jalali()
{
    // Built once, on first use, and shared by every conversion.
    static const QCalendar cal(QCalendar::System::Jalali);
    return cal;
}
} // namespace

QString JalaliDate::toText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const Parts p = partsOf(date);
    return compose(p.year, p.month, p.day);
}

JalaliDate::Parts JalaliDate::partsOf(const QDate &date)
{
    Parts p;
    if (!date.isValid())
        return p;
    const QCalendar::YearMonthDay ymd = jalali().partsFromDate(date);
    p.year = ymd.year;
    p.month = ymd.month;
    p.day = ymd.day;
    return p;
}

QDate JalaliDate::fromText(const QString &text)
{
    // "YYYY/MM/DD" in ASCII digits, read by hand: schedules and ledgers read dates row by row.
    const QStringView t = QStringView(text).trimmed();
    // Only exactly ten characters with slashes at positions 4 and 7 go on, so "1402/1/5" is
    // refused rather than padded.
    if (t.size() != 10 || t[4] != u'/' || t[7] != u'/')
        return QDate();
    int value[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return QDate();
        value[part] = value[part] * 10 + (c - u'0');
    }
    // A month of 13, or a day past the end of its month, gives an invalid QDate from the calendar.
    return jalali().dateFromParts(value[0], value[1], value[2]);
}

bool JalaliDate::isValidText(const QString &text) { return fromText(text).isValid(); }

QString JalaliDate::today() { return toText(QDate::currentDate()); }

JalaliDate::Parts JalaliDate::split(const QString &text)
{
    Parts p;
    // Non-digits at these positions make toInt() give 0 for that part.
    p.year = text.mid(0, 4).toInt();
    p.month = text.mid(5, 2).toInt();
    p.day = text.mid(8, 2).toInt();
    return p;
}

QString JalaliDate::compose(int year, int month, int day)
{
    // A negative or three-digit month or day falls back to arg() padding. Otherwise month 7 and
    // day 3 become "/07/03" from their tens and units, and year 999 stays "999".
    if (month < 0 || month > 99 || day < 0 || day > 99)
        return QStringLiteral("%1/%2/%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    // Written digit by digit: a schedule composes one date per row.
    const char16_t tail[6] = {u'/', char16_t(u'0' + month / 10), char16_t(u'0' + month % 10),
                              u'/', char16_t(u'0' + day / 10),   char16_t(u'0' + day % 10)};
    QString text = QString::number(year);
    text.append(QStringView(tail, 6));
    return text;
}
