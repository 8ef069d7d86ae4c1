/*
 * Checks the message box and its form: a mode chooses the caption only when none was set, the form
 * shows its mode's picture and its non-blank buttons in set places, a modal ask returns an answer
 * for each way of closing, a warning uses shared wording, the title bar drags the dialog, and the
 * flat button has a click order and a disabled look. Modal runs go through ModalAnswerer, whose
 * onNext handler acts on the next dialog shown. Its messages list records each shown title and
 * text joined by a bar. Each test builds its widgets on the stack, so nothing carries over between
 * tests.
 */
#include "ModalAnswerer.h"
#include "common/ui/AppLook.h"
#include "common/ui/TFvxMessageForm.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class MessageBoxTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the shared look is asked for its font before any widget
    // is built.
    void initTestCase() { AppLook::fontFamily(); }

    void modeGivesTitleOnlyWhenCaptionEmpty_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        // There is one row per mode that carries a title; maNone is checked inside the test, where
        // it must clear the caption.
        QTest::newRow("confirm") << int(maConfirm) << QStringLiteral("تاییدیه");
        QTest::newRow("help") << int(maHelp) << QStringLiteral("راهنمایی");
        QTest::newRow("info") << int(maInfo) << QStringLiteral("اطلاعات");
        QTest::newRow("warning") << int(maWarning) << QStringLiteral("هشدار");
    }
    void modeGivesTitleOnlyWhenCaptionEmpty()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        TvxMessageBox box;
        // TMessageMode is rebuilt from the int column, since the data table holds the mode as an
        // int.
        box.setMessageMode(TMessageMode(mode));
        QCOMPARE(box.Caption, title);
        // Switching to maNone afterwards clears the title the previous mode set, so a mode's title
        // is not left behind.
        box.setMessageMode(maNone);
        QCOMPARE(box.Caption, QString());

        // A second box has its caption set by hand before any mode, and the mode set after it must
        // not overwrite that caption.
        TvxMessageBox own;
        own.Caption = QStringLiteral("هشدار");
        own.setMessageMode(maInfo); // a caption set first stays
        QCOMPARE(own.Caption, QStringLiteral("هشدار"));
    }

    void settingTheSameModeChangesNothing()
    {
        TvxMessageBox box;
        // The first call sets the warning title and the hand-set caption replaces it. The repeated
        // call with the same mode must then leave that caption, so setting an unchanged mode is
        // expected to do nothing.
        box.setMessageMode(maWarning);
        box.Caption = QStringLiteral("پیام");
        box.setMessageMode(maWarning);
        QCOMPARE(box.Caption, QStringLiteral("پیام"));
    }

    void formShowsOnlyItsModePictureAndNonBlankButtons()
    {
        TFvxMessageForm form;
        // The second button's text is three blanks, which counts as no text; the OK text is real,
        // so exactly one button shows.
        form.setup(QStringLiteral("هشدار"), maWarning, QStringLiteral("متن"), QStringLiteral("بله"), QStringLiteral("   "));
        // The form must be shown before isVisible() can be true for any of its children.
        form.show();
        QVERIFY(form.FWarningIcon->isVisible());
        QVERIFY(!form.FConfirmIcon->isVisible() && !form.FHelpIcon->isVisible() && !form.FInfoIcon->isVisible());
        QVERIFY(form.FOK->isVisible());
        QVERIFY(!form.FAbort->isVisible()); // blanks only hide the second button
        QCOMPARE(form.title(), QStringLiteral("هشدار"));
        // The width is exact at 404, while the height is only held to at least 180.
        QCOMPARE(form.width(), 404);
        QVERIFY(form.height() >= 180);
        QVERIFY(form.layoutDirection() == Qt::RightToLeft);
        // OK at the right edge, the second button at the left.
        form.setup(QString(), maNone, QString(), QStringLiteral("بله"), QStringLiteral("خیر"));
        // mapTo(&form, QPoint()) gives each button's top-left in the form's own coordinates; right
        // to left, OK must have the larger x. This second setup on the same form must also clear
        // the warning picture the first one showed.
        QVERIFY(form.FOK->mapTo(&form, QPoint()).x() > form.FAbort->mapTo(&form, QPoint()).x());
        QVERIFY(!form.FWarningIcon->isVisible());
    }

    void executeAnswersWhichButtonWasPressed_data()
    {
        QTest::addColumn<int>("press"); // 0 OK, 1 second button, 2 close mark
        QTest::addColumn<bool>("answer");
        // Only OK answers true; the second button and the close mark both answer false.
        QTest::newRow("OK") << 0 << true;
        QTest::newRow("second button") << 1 << false;
        QTest::newRow("close mark") << 2 << false;
    }
    void executeAnswersWhichButtonWasPressed()
    {
        QFETCH(int, press);
        QFETCH(bool, answer);
        ModalAnswerer answerer;
        // The handler runs on the dialog that ask opens, while ask is blocked in it, so the lambda
        // copies press rather than referring to it. The close mark is clicked with a mouse event
        // rather than click(), so it need not be a button.
        answerer.onNext([press](QDialog *d) {
            auto *form = qobject_cast<TFvxMessageForm *>(d);
            QVERIFY(form);
            if (press == 0)
                form->FOK->click();
            else if (press == 1)
                form->FAbort->click();
            else
                QTest::mouseClick(form->closeMark(), Qt::LeftButton);
        });
        // ask blocks until the handler has pressed something, then returns whether OK was the way
        // out.
        const bool result = TvxMessageBox::ask(nullptr, QStringLiteral("هشدار"), maWarning, QStringLiteral("حذف شود؟"),
                                               QStringLiteral("بله"), QStringLiteral("خیر"));
        QCOMPARE(result, answer);
        // Exactly one message went through, recorded as title and text joined by a bar.
        QCOMPARE(answerer.messages, QStringList{QStringLiteral("هشدار|حذف شود؟")});
    }

    void warningUsesTheSharedWording()
    {
        ModalAnswerer answerer;
        QString ok;
        // Starts true so that, if the handler never runs, the check below fails rather than
        // passing by default.
        bool abortShown = true;
        answerer.onNext([&](QDialog *d) {
            auto *form = qobject_cast<TFvxMessageForm *>(d);
            ok = form->FOK->text();
            abortShown = form->FAbort->isVisible();
            form->FOK->click();
        });
        // warn is given only the text; the title and the OK wording are expected to come from the
        // box itself.
        TvxMessageBox::warn(nullptr, QStringLiteral("پیام آزمایشی"));
        QCOMPARE(ok, QStringLiteral("متوجه شدم"));
        QVERIFY(!abortShown);
        QCOMPARE(answerer.messages.value(0), QStringLiteral("هشدار|پیام آزمایشی"));
    }

    void dialogMovesWhenTitleBarIsDragged()
    {
        TFvxMessageForm form;
        form.setup(QStringLiteral("پیام"), maInfo, QStringLiteral("متن"), QStringLiteral("تایید"), QString());
        form.show();
        // Waits for exposure so that pos() and mapToGlobal return real screen positions.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint before = form.pos();
        QWidget *bar = form.findChild<QWidget *>("FTitleBar");
        QVERIFY(bar);
        // A press at (50, 10) and a move to (90, 30) in bar coordinates make a drag of (40, 20),
        // so the form must end exactly 40 to the right and 20 down.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(50, 10));
        // The move is built by hand so that it carries the left button as held, as a real drag
        // does.
        QMouseEvent move(QEvent::MouseMove, QPointF(90, 30), bar->mapToGlobal(QPointF(90, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(90, 30));
        QCOMPARE(form.pos(), before + QPoint(40, 20));
    }

    void flatButtonRaisesClickThenIndex()
    {
        TvxButton b(QStringLiteral("خانه"));
        // 4 is an arbitrary index; buttonClick must pass back exactly this value.
        b.ButtonIndex = 4;
        QStringList order;
        connect(&b, &TvxButton::clicked, this, [&] { order << "click"; });
        connect(&b, &TvxButton::buttonClick, this, [&](int i) { order << QString::number(i); });
        b.resize(100, 30);
        b.show();
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5)); // anywhere on its face
        // QTRY_COMPARE keeps polling until its timeout, so buttonClick may arrive after the event
        // loop runs; the order must still be click first, then the index.
        QTRY_COMPARE(order, (QStringList{"click", "4"}));
    }

    // A disabled flat button is washed out, so that nobody wonders why a click does nothing.
    void disabledFlatButtonLooksDisabled()
    {
        TvxButton b(QStringLiteral("[NAME]"));
        b.Flat = true;
        // 0x7A on each channel is a grey of lightness 122, so the disabled pixel must be lighter
        // than 162.
        b.Color = QColor(0x7A, 0x7A, 0x7A);
        b.TextColor = Qt::white;
        b.resize(120, 30);
        const QImage enabled = b.grab().toImage();
        b.setEnabled(false);
        const QImage disabled = b.grab().toImage();
        // Pixel (3, 3) near the corner shows the face colour, as the first comparison requires.
        const QColor face = enabled.pixelColor(3, 3), washed = disabled.pixelColor(3, 3);
        QCOMPARE(face, QColor(0x7A, 0x7A, 0x7A));
        QVERIFY(washed.lightness() > face.lightness() + 40);
        b.setEnabled(true);
        // Enabling the button again must give back the very same image, so the wash-out leaves no
        // trace.
        QCOMPARE(b.grab().toImage(), enabled);
    }
};

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(MessageBoxTest)
#include "tst_messagebox.moc"
