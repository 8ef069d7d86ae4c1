#include "common/JalaliDate.h"
#include "common/THijriDate.h"

#include <QtTest>

class DatesTest : public QObject
{
    Q_OBJECT
private slots:
    void hijriDateWorkedValues_data()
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
    }
    void hijriDateWorkedValues()
    {
        QFETCH(QDate, gregorian);
        QFETCH(QString, hdate);
        QFETCH(QString, monthName);
        THijriDate d(gregorian);
        QCOMPARE(d.HDate, hdate);
        QCOMPARE(d.HMonthName, monthName);
        QCOMPARE(d.HYear, hdate.left(4).toInt());
        QCOMPARE(d.HMonth, hdate.mid(5, 2).toInt());
        QCOMPARE(d.HDay, hdate.mid(8, 2).toInt());
    }

    void hijriWeekdayNames()
    {
        QCOMPARE(THijriDate(QDate(2024, 9, 22)).HDayName, QStringLiteral("يکشنبه")); // a Sunday
        QCOMPARE(THijriDate(QDate(2024, 9, 23)).HDayName, QStringLiteral("دوشنبه"));
        QCOMPARE(THijriDate(QDate(2024, 9, 28)).HDayName, QStringLiteral("شنبه"));
    }

    void everyDayOfAYearGivesAValidDate()
    {
        // Walks two years (one after a leap year) and checks the days follow each other.
        QDate g(2024, 1, 1);
        THijriDate prev(g);
        for (int i = 1; i < 731; ++i) {
            THijriDate d(g.addDays(i));
            QVERIFY(d.HMonth >= 1 && d.HMonth <= 12);
            QVERIFY(d.HDay >= 1 && d.HDay <= 31);
            QVERIFY2(d.HDate > prev.HDate, qPrintable(d.HDate));
            prev = d;
        }
    }

    void pickerCalendarRoundTrip()
    {
        QCOMPARE(JalaliDate::toText(QDate(2025, 3, 20)), QStringLiteral("1403/12/30"));
        QCOMPARE(JalaliDate::fromText("1403/12/30"), QDate(2025, 3, 20));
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
        QTest::newRow("no padding") << "1403/7/1";
        QTest::newRow("Persian digits") << QStringLiteral("۱۴۰۳/۰۷/۰۱");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abcd/ef/gh";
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
        QVERIFY(QStringLiteral("1403/09/30") < QStringLiteral("1403/10/01")); // text order is date order
    }
};

QTEST_GUILESS_MAIN(DatesTest)
#include "tst_dates.moc"
