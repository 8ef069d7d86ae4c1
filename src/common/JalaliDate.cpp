#include "JalaliDate.h"

#include <QCalendar>
#include <QLocale>
#include <QRegularExpression>

namespace {
const QCalendar &jalali()
{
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
    static const QRegularExpression form(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return QDate();
    const Parts p = split(t);
    return jalali().dateFromParts(p.year, p.month, p.day);
}

bool JalaliDate::isValidText(const QString &text) { return fromText(text).isValid(); }

QString JalaliDate::today() { return toText(QDate::currentDate()); }

JalaliDate::Parts JalaliDate::split(const QString &text)
{
    Parts p;
    p.year = text.mid(0, 4).toInt();
    p.month = text.mid(5, 2).toInt();
    p.day = text.mid(8, 2).toInt();
    return p;
}

QString JalaliDate::compose(int year, int month, int day)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}
