/*
 * Tests JalaliDateEdit, a date field read and written as fixed yyyy/mm/dd Jalali text. setDateText
 * refuses an invalid date and keeps the old one, while loadStoredText keeps even an unreadable
 * text until the user picks a date. Typing is driven by synthetic key events in a shown
 * right-to-left window, and the result is read back with dateText after Tab moves the focus away.
 * The calendar popup is checked for a Saturday week start and a distinct colour for Friday.
 */
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QtTest>

namespace {
// QTest::keyClicks takes Latin-1 only; a Persian keyboard sends Persian digits.
void typeText(QWidget *w, const QString &text)
{
    // Each character becomes a press and release pair. Digits, Latin or Persian, take the key code
    // of their digit value, so a Persian four gives Qt::Key_0 + 4. Anything else is sent as a
    // slash key, and the real character is kept as the event text.
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Slash;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}
} // namespace

class DateEditTest : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWritesStoredTextInAnRtlWindow()
    {
        QWidget window;
        // The right-to-left window puts the edit inside a Persian interface layout, which is what
        // the text order check below is about.
        window.setLayoutDirection(Qt::RightToLeft);
        auto *edit = new JalaliDateEdit(&window);
        window.show();
        QVERIFY(edit->setDateText("1362/07/15"));
        QCOMPARE(edit->dateText(), QStringLiteral("1362/07/15"));
        // 1362/07/15 is 7 October 1983 in the Gregorian calendar.
        QCOMPARE(edit->date(), QDate(1983, 10, 7));
        // The year stays on the left as users read stored dates.
        QCOMPARE(edit->findChild<QLineEdit *>()->text(), QStringLiteral("1362/07/15"));
        // Month 13 does not exist, so the call reports failure.
        QVERIFY(!edit->setDateText("1362/13/01"));
        QCOMPARE(edit->dateText(), QStringLiteral("1362/07/15")); // unchanged by a bad text
    }

    void unreadableStoredTextIsKeptUntilTheUserPicks()
    {
        JalaliDateEdit edit;
        edit.loadStoredText("1362/7/5"); // written elsewhere, not a date text of ours
        QCOMPARE(edit.dateText(), QStringLiteral("1362/7/5"));
        // Picking a date replaces the kept text with the zero-padded form of that date.
        edit.setDate(QDate(1983, 10, 7)); // the user picks a date
        QCOMPARE(edit.dateText(), QStringLiteral("1362/07/15"));
        edit.loadStoredText("1370/01/01");
        QCOMPARE(edit.dateText(), QStringLiteral("1370/01/01"));
    }

    void typingDigitsOverTheFieldGivesThatDate_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("yearSelected"); // as focus by Tab leaves it, instead of all the text
        QTest::newRow("digits only") << "1362/07/15" << "14031225" << "1403/12/25" << false;
        QTest::newRow("with slashes") << "1362/07/15" << "1403/12/25" << "1403/12/25" << false;
        // Only the year section is selected, yet the typed digits must still replace the whole
        // date.
        QTest::newRow("over the selected year") << "1362/07/15" << "14031225" << "1403/12/25" << true;
        QTest::newRow("Persian digits") << "1362/07/15" << "۱۴۰۳۱۲۲۵" << "1403/12/25" << false;
        // From the 31st of a long month into a month of 30 days, and a leap-year 30 Esfand.
        QTest::newRow("day beyond the start month") << "1403/01/31" << "14030730" << "1403/07/30" << false;
        // 1403 is a leap year, so 30 Esfand is accepted, starting from a day in a 31-day month of
        // 1402.
        QTest::newRow("30 Esfand of a leap year") << "1402/05/31" << "14031230" << "1403/12/30" << true;
        QTest::newRow("single-digit month and day") << "1362/07/15" << "1400/1/5" << "1400/01/05" << false;
        // Not a date: the field keeps the date it had.
        QTest::newRow("30 Esfand of a common year") << "1362/07/15" << "14021230" << "1362/07/15" << false;
        // Six digits cannot fill year, month and day, so the typed text is dropped.
        QTest::newRow("too few digits") << "1362/07/15" << "140312" << "1362/07/15" << false;
    }

    void typingDigitsOverTheFieldGivesThatDate()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(bool, yearSelected);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *edit = new JalaliDateEdit(&window);
        window.show();
        // Key events are sent only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(edit->setDateText(start));
        edit->setFocus();
        if (yearSelected)
            edit->setSelectedSection(QDateTimeEdit::YearSection);
        else
            edit->findChild<QLineEdit *>()->selectAll();
        typeText(edit, typed);
        // Tab ends the editing, which is when the typed text is taken as a date or rejected.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->dateText(), expected);
    }

    void calendarWeekStartsOnSaturdayWithFridayAsWeekend()
    {
        JalaliDateEdit edit;
        QCalendarWidget *popup = edit.calendarWidget();
        QVERIFY(popup);
        QCOMPARE(popup->firstDayOfWeek(), Qt::Saturday);
        // Friday's colour is the reference that every other weekday must differ from.
        const QColor friday = popup->weekdayTextFormat(Qt::Friday).foreground().color();
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday})
            QVERIFY2(popup->weekdayTextFormat(day).foreground().color() != friday, qPrintable(QString::number(day)));
    }
};

QTEST_MAIN(DateEditTest)
#include "tst_dateedit.moc"
