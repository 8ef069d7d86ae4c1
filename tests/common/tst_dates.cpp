/*
 * Tests two Gregorian-to-Jalali conversions against fixed dates and against each other. THijriDate
 * fills public fields from a QDate: the text date, year, month, day, and the month and weekday
 * names. JalaliDate is the text conversion the date pickers use. Table rows pin known days,
 * including year starts and days of 30 Esfand. One test walks every day from 1 Farvardin 1370
 * through 1412 to check month lengths and leap years. Others check round trips, the strict text
 * format that fromText and isValidText accept, and the fixed-position split and compose helpers.
 */
#include "common/JalaliDate.h"
#include "common/THijriDate.h"

#include <QtTest>

class DatesTest : public QObject
{
    Q_OBJECT
private slots:
    // The worked values of the year-starts-on-day-80 arithmetic that the calendar agrees with,
    // and the days on which that arithmetic was wrong, with the calendar's answer.
    void hijriDateValues_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<QString>("hdate");
        QTest::addColumn<QString>("monthName");
        QTest::newRow("2024-01-01") << QDate(2024, 1, 1) << "1402/10/11" << QStringLiteral("دي");
        QTest::newRow("2024-03-19") << QDate(2024, 3, 19) << "1402/12/29" << QStringLiteral("اسفند");
        QTest::newRow("2024-03-20") << QDate(2024, 3, 20) << "1403/01/01" << QStringLiteral("فروردين");
        QTest::newRow("2024-09-22") << QDate(2024, 9, 22) << "1403/07/01" << QStringLiteral("مهر");
        QTest::newRow("2025-03-20 (30 Esfand)") << QDate(2025, 3, 20) << "1403/12/30" << QStringLiteral("اسفند");
        QTest::newRow("2025-03-21") << QDate(2025, 3, 21) << "1404/01/01" << QStringLiteral("فروردين");
        QTest::newRow("2022-03-20") << QDate(2022, 3, 20) << "1400/12/29" << QStringLiteral("اسفند");
        QTest::newRow("2026-03-20 (1404 has 29 Esfand)") << QDate(2026, 3, 20) << "1404/12/29" << QStringLiteral("اسفند");
        QTest::newRow("2026-05-15") << QDate(2026, 5, 15) << "1405/02/25" << QStringLiteral("ارديبهشت");
        // Where the day-80 arithmetic gave dates no calendar has, or was a day off.
        QTest::newRow("1992-03-20 (30 Esfand 1370)") << QDate(1992, 3, 20) << "1370/12/30" << QStringLiteral("اسفند");
        QTest::newRow("1992-03-21 (1371 begins)") << QDate(1992, 3, 21) << "1371/01/01" << QStringLiteral("فروردين");
        QTest::newRow("1992-12-31 (all of 1371)") << QDate(1992, 12, 31) << "1371/10/10" << QStringLiteral("دي");
        QTest::newRow("2029-03-20 (1408 begins)") << QDate(2029, 3, 20) << "1408/01/01" << QStringLiteral("فروردين");
        QTest::newRow("2029-09-22 (all of 1408)") << QDate(2029, 9, 22) << "1408/07/01" << QStringLiteral("مهر");
        QTest::newRow("2030-03-20 (30 Esfand 1408)") << QDate(2030, 3, 20) << "1408/12/30" << QStringLiteral("اسفند");
        QTest::newRow("2033-03-20 (1412 begins)") << QDate(2033, 3, 20) << "1412/01/01" << QStringLiteral("فروردين");
    }
    void hijriDateValues()
    {
        QFETCH(QDate, gregorian);
        QFETCH(QString, hdate);
        QFETCH(QString, monthName);
        THijriDate d(gregorian);
        QCOMPARE(d.HDate, hdate);
        QCOMPARE(d.HMonthName, monthName);
        // HDate is yyyy/mm/dd, so year, month and day sit at characters 0-3, 5-6 and 8-9;
        // 1403/07/01 gives 1403, 7 and 1.
        QCOMPARE(d.HYear, hdate.left(4).toInt());
        QCOMPARE(d.HMonth, hdate.mid(5, 2).toInt());
        QCOMPARE(d.HDay, hdate.mid(8, 2).toInt());
        // The same day as the date pickers show, both ways.
        QCOMPARE(JalaliDate::toText(gregorian), hdate);
        // Both directions must agree with THijriDate, so the pickers and the THijriDate fields
        // name the same day.
        QCOMPARE(JalaliDate::fromText(d.HDate), gregorian);
    }

    void hijriWeekdayNames()
    {
        // 22 September 2024 is a Sunday; the next day and the following Saturday check two more
        // names, including the first day of the week.
        QCOMPARE(THijriDate(QDate(2024, 9, 22)).HDayName, QStringLiteral("يکشنبه")); // a Sunday
        QCOMPARE(THijriDate(QDate(2024, 9, 23)).HDayName, QStringLiteral("دوشنبه"));
        QCOMPARE(THijriDate(QDate(2024, 9, 28)).HDayName, QStringLiteral("شنبه"));
    }

    void hijriDaysFollowTheCalendar()
    {
        // Every day from 1 Farvardin 1370 to the end of 1412 follows the one before it, months
        // 1-6 have 31 days, 7-11 have 30, and Esfand has 30 days exactly in the leap years of the
        // official calendar.
        const QList<int> leapYears{1370, 1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403, 1408, 1412};
        // Years whose Esfand reached day 30, in the order met; the list must equal leapYears
        // exactly.
        QList<int> longEsfand;
        // 21 March 1991 is 1 Farvardin 1370, the first day of the walk.
        QDate g(1991, 3, 21);
        THijriDate prev(g);
        QCOMPARE(prev.HDate, QStringLiteral("1370/01/01"));
        // The loop ends once prev is 1 Farvardin 1413, so the step out of the last day of 1412 is
        // still checked.
        while (prev.HYear <= 1412) {
            g = g.addDays(1);
            const THijriDate d(g);
            const bool sameMonth = d.HYear == prev.HYear && d.HMonth == prev.HMonth;
            // A year is recorded when its Esfand reaches day 30, one step before the year changes.
            if (prev.HMonth == 12 && prev.HDay == 30)
                longEsfand << prev.HYear;
            if (sameMonth) {
                // Within a month the day grows by one and never passes the month's length; for
                // Esfand the bound used here is 30.
                const int length = prev.HMonth <= 6 ? 31 : 30; // Esfand's end is checked below
                QVERIFY2(d.HDay == prev.HDay + 1 && d.HDay <= length, qPrintable(d.HDate));
            } else if (prev.HMonth < 12) {
                const int length = prev.HMonth <= 6 ? 31 : 30;
                QVERIFY2(prev.HDay == length && d.HYear == prev.HYear && d.HMonth == prev.HMonth + 1 && d.HDay == 1,
                         qPrintable(d.HDate));
            } else {
                // Esfand may end on day 29 or 30; which years reach 30 is settled by the
                // comparison after the loop.
                QVERIFY2(prev.HDay >= 29 && d.HYear == prev.HYear + 1 && d.HMonth == 1 && d.HDay == 1, qPrintable(d.HDate));
            }
            prev = d;
        }
        QCOMPARE(longEsfand, leapYears);
    }

    void pickerCalendarRoundTrip()
    {
        QCOMPARE(JalaliDate::toText(QDate(2025, 3, 20)), QStringLiteral("1403/12/30"));
        QCOMPARE(JalaliDate::fromText("1403/12/30"), QDate(2025, 3, 20));
        // A stored date padded with spaces (a fixed-width column) still reads.
        QCOMPARE(JalaliDate::fromText(" 1403/12/30  "), QDate(2025, 3, 20));
        // Weekly steps over 800 days, a little more than two years, cover dates in every month of
        // both calendars.
        for (int i = 0; i < 800; i += 7) {
            const QDate d = QDate(2023, 1, 1).addDays(i);
            QCOMPARE(JalaliDate::fromText(JalaliDate::toText(d)), d);
        }
    }

    void invalidTextsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("month 13") << "1403/13/01";
        QTest::newRow("day 31 in Mehr") << "1403/07/31";
        // Months and days must be zero-padded to two digits.
        QTest::newRow("no padding") << "1403/7/1";
        // Only Latin digits are read from stored text, even though the date field accepts Persian
        // digits as typed keys.
        QTest::newRow("Persian digits") << QStringLiteral("۱۴۰۳/۰۷/۰۱");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abcd/ef/gh";
        QTest::newRow("dashes") << "1403-07-01";
        QTest::newRow("separator moved") << "1403//7/01";
        QTest::newRow("signed year") << "+403/07/01";
        QTest::newRow("letter in the day") << "1403/07/0a";
        QTest::newRow("time after the day") << "1403/07/01 10:00";
    }
    void invalidTextsAreRefused()
    {
        QFETCH(QString, text);
        QVERIFY(!JalaliDate::fromText(text).isValid());
        QVERIFY(!JalaliDate::isValidText(text));
    }

    void splitAndComposeByFixedPositions()
    {
        const JalaliDate::Parts p = JalaliDate::split("1403/07/01");
        QCOMPARE(p.year, 1403);
        QCOMPARE(p.month, 7);
        QCOMPARE(p.day, 1);
        QCOMPARE(JalaliDate::compose(1403, 7, 1), QStringLiteral("1403/07/01"));
        // Because every part is zero-padded and fixed-width, comparing stored texts as strings
        // orders them by date.
        QVERIFY(QStringLiteral("1403/09/30") < QStringLiteral("1403/10/01")); // text order is date order
    }
};

QTEST_GUILESS_MAIN(DatesTest)
#include "tst_dates.moc"
