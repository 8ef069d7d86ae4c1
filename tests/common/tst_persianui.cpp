/*
 * Checks the Persian side of the interface. Qt's own dialogs must be translated once the
 * application installs its translations. Amounts are shown with thousands separators and stored
 * bare, and the cursor stays among the digits while an amount is typed. SMS template lines on the
 * settings screen must lie from the right. Translations are installed once in initTestCase, the
 * amount format is attached to each field by AmountFieldFormat::attach, and the SMS test opens the
 * settings screen in a fresh environment with an admin session.
 */
#include "TestEnvironment.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "settings/ui/TfrmSetting.h"
#include "shell/UserRights.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

class PersianUiTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QTEST_MAIN provides a QApplication, so the cast yields the running one.
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QVERIFY(AppLook::installQtTranslations(*app));
    }

    void qtsOwnDialogsSpeakPersian_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::newRow("file dialog") << "QFileDialog" << "Look in:";
        QTest::newRow("file name") << "QFileDialog" << "File &name:";
        QTest::newRow("dialog buttons") << "QPlatformTheme" << "Cancel";
        QTest::newRow("print preview") << "QPrintPreviewDialog" << "Print Preview";
    }

    void qtsOwnDialogsSpeakPersian()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        // A translated text differs from its English source and reads right to left; an
        // untranslated one comes back as the source and fails both checks.
        const QString shown = QCoreApplication::translate(context.toLatin1(), source.toLatin1());
        QVERIFY2(shown != source && shown.isRightToLeft(), qPrintable(shown));
    }

    void amountsShowThousandsSeparators_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // grouped and plain are checked as a pair: grouping the stored value gives the shown text,
        // and plain on the shown text gives the stored value back.
        QTest::newRow("salary") << "180000000" << "180,000,000";
        QTest::newRow("three digits") << "950" << "950";
        QTest::newRow("four digits") << "1000" << "1,000";
        QTest::newRow("decimals kept") << "1250.5" << "1,250.5";
        QTest::newRow("empty") << "" << "";
        // Text that is not a number is left as it is in both directions.
        QTest::newRow("words stay") << "زیاد" << "زیاد";
    }

    void amountsShowThousandsSeparators()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(AmountFieldFormat::grouped(value), shown);
        QCOMPARE(AmountFieldFormat::plain(shown), value);
        QLineEdit field;
        AmountFieldFormat::attach(&field);
        field.setText(value); // a stored value loaded into the field
        // attach must regroup text set from code, such as a loaded value, and not only what is
        // typed.
        QCOMPARE(field.text(), shown);
    }

    void amountTypedWithPersianDigitsOrSeparatorsIsStoredBare_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Persian digits") << "۱۸۰۰۰۰۰۰۰" << "180000000";
        // Persian digits become Latin digits, and the Arabic thousands separator is dropped just
        // as a Latin comma is.
        QTest::newRow("Arabic separator") << "۱۲٬۵۰۰" << "12500";
        QTest::newRow("Latin separators") << "1,000,000" << "1000000";
        // With two points the text is not a number, so plain leaves it untouched and a later check
        // can still refuse it.
        QTest::newRow("two points stay refusable") << "1.000.000" << "1.000.000";
    }

    void amountTypedWithPersianDigitsOrSeparatorsIsStoredBare()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(AmountFieldFormat::plain(typed), stored);
    }

    void typingIntoAnAmountKeepsTheCursorAmongTheDigits()
    {
        QLineEdit field;
        AmountFieldFormat::attach(&field);
        field.show();
        QTest::keyClicks(&field, "1800000");
        QCOMPARE(field.text(), QStringLiteral("1,800,000"));
        // A digit typed after the first one lands there, not at the end.
        field.setCursorPosition(1);
        QTest::keyClicks(&field, "2");
        QCOMPARE(field.text(), QStringLiteral("12,800,000"));
        QTest::keyClicks(&field, "5");
        QCOMPARE(field.text(), QStringLiteral("125,800,000"));
        QTest::keyClick(&field, Qt::Key_End);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("12,580,000"));
    }

    void smsTemplateLinesReadRightToLeft_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("line");
        QTest::newRow("reminder, placeholder first") << "mmoScheduleText" << "[INSMFEE] می باشد.";
        QTest::newRow("reminder, words first") << "mmoScheduleText" << "باتشکر";
        QTest::newRow("birthday, placeholder first") << "mmoHappyBirthday" << "[NAME] زادروزتان خجسته باد.";
    }

    void smsTemplateLinesReadRightToLeft()
    {
        QFETCH(QString, box);
        QFETCH(QString, line);
        TestEnvironment env;
        // The settings screen is opened as an admin in a fresh environment.
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmSetting screen;
        screen.resize(1200, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *memo = screen.findChild<QPlainTextEdit *>(box);
        QVERIFY(memo);
        auto *tabs = screen.findChild<QTabWidget *>();
        // Climbs from the memo to the widget that is a page of the tab control, so that page can
        // be made current before the memo is measured.
        QWidget *page = memo;
        while (page && tabs->indexOf(page) < 0)
            page = page->parentWidget();
        QVERIFY(page);
        tabs->setCurrentWidget(page);
        memo->setPlainText(line);
        // Lets the layout settle before cursor rectangles are read.
        QApplication::processEvents();
        // The line begins at the right, where a Persian reader begins, and ends at the left.
        QTextCursor start(memo->document());
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::EndOfBlock);
        // cursorRect at the block's start and end gives x positions in the viewport; right-to-left
        // text starts at the larger x.
        const int startX = memo->cursorRect(start).center().x();
        const int endX = memo->cursorRect(end).center().x();
        QVERIFY2(startX > endX, qPrintable(QStringLiteral("starts at %1, ends at %2").arg(startX).arg(endX)));
        // The start must also lie in the right quarter of the viewport, e.g. past 300 for a
        // 400-pixel viewport, so the line is placed against the right edge.
        QVERIFY(startX > memo->viewport()->width() * 3 / 4);
    }
};

QTEST_MAIN(PersianUiTest)
#include "tst_persianui.moc"
