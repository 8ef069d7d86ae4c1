/*
 * Drives the formula calculator dialog and the formula designer dialog through clicks and
 * keystrokes, then checks the figures they compute and what they hand back. Each test builds its
 * own TestEnvironment. Tests that use stored formulas write them with storeFormulas before the
 * dialog is constructed. ModalAnswerer catches the message boxes the dialogs raise, so the test
 * can count them and compare their texts. QSignalSpy records each dialog's applied signal, which
 * shows what Apply hands over and that Exit hands over nothing.
 */
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "sales/ui/FormulaAmountEdit.h"
#include "sales/ui/FormulaFigures.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "sales/ui/TfrmFormulaCreator.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
// Starts from the store's defaults, so every setting other than the three sale formulas keeps its
// default value in the saved row.
void storeFormulas(const QSqlDatabase &db, const QString &prepayment, const QString &installment, const QString &cheque)
{
    SettingsRecord r = SettingsStore::defaults();
    r.prepaymentFormula = prepayment;
    r.installmentFormula = installment;
    r.chequeFormula = cheque;
    SettingsStore(db).save(r);
}

// These three formulas form the worked example used throughout. A price of 10,000,000 gives a
// prepayment of 10,000,000*0.3 = 3,000,000. With the default six installments, each installment is
// (10,000,000-3,000,000)*1.2/6 = 1,400,000. The cheque is 1.5 times the financed amount.
const QString kPrepayment = QStringLiteral("[KALAFEE]*0.3");
const QString kInstallment = QStringLiteral("([KALAFEE]-[PISH])*1.2/[GESTQTY]");
const QString kCheque = QStringLiteral("[TASHILAT]*1.5");

// selectAll makes the typed digits replace the box's whole current text rather than add to it. The
// digits are typed key by key, so the box parses and groups them as it would for a user.
void typeAmount(QAbstractSpinBox *box, const QString &digits)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, digits);
}
} // namespace

class FormulaDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    // In stand-alone mode the test expects only Calculate, not Apply. The price box starts at zero
    // with focus, and the installment count starts at six.
    void calculatorWorksTheExampleOut()
    {
        TestEnvironment env;
        storeFormulas(env.db(), kPrepayment, kInstallment, kCheque);
        TfrmFormulaCalculate dialog(CalculatorRequest{CalculatorRequest::StandAlone});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.btnApply->isVisible()); // stand-alone
        QVERIFY(dialog.btnCalculate->isVisible());
        QCOMPARE(dialog.title(), QStringLiteral("محاسبه اقساط"));
        FormulaFigures *f = dialog.figures;
        QTRY_VERIFY(f->edtKalaFee->hasFocus());
        QCOMPARE(f->edtKalaFee->value(), 0.0);
        QCOMPARE(f->edtGestQty->value(), 6);

        // Typing the worked-example price and calculating gives the prepayment 3,000,000 and the
        // installment 1,400,000 traced in the constants above.
        typeAmount(f->edtKalaFee, "10000000");
        dialog.btnCalculate->click();
        QCOMPARE(f->edtPish->value(), 3000000.0);
        QCOMPARE(f->edtInsmFee->value(), 1400000.0);
        QCOMPARE(f->edtInsmFeeWords->text(), QStringLiteral("یک میلیون و چهارصد هزار ریال"));
        QCOMPARE(f->edtTashilat->value(), 0.0); // only the Enter key fills the financed amount
        QCOMPARE(f->edtChequeFee->value(), 0.0);
        // The prepayment box shows its amount with grouped thousands and the rial suffix.
        QCOMPARE(f->edtPish->text(), QStringLiteral("3,000,000 ريال"));

        // With a price of 9,999,999, the raw results are 2,999,999.7 and
        // (9,999,999-3,000,000)*1.2/6 = 1,399,999.8. They must still show as the whole amounts
        // 3,000,000 and 1,400,000.
        typeAmount(f->edtKalaFee, "9999999");
        dialog.btnCalculate->click();
        QCOMPARE(f->edtPish->value(), 3000000.0);
        QCOMPARE(f->edtInsmFee->value(), 1400000.0);
    }

    // Enter in the price box copies the price into the empty financed amount, giving 5,000,000. It
    // also computes the prepayment as 5,000,000*0.3 = 1,500,000.
    void enterKeyFillsFinancedAmountAndPrepayment()
    {
        TestEnvironment env;
        storeFormulas(env.db(), kPrepayment, kInstallment, kCheque);
        TfrmFormulaCalculate dialog(CalculatorRequest{CalculatorRequest::StandAlone});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        FormulaFigures *f = dialog.figures;
        typeAmount(f->edtKalaFee, "5000000");
        QTest::keyClick(f->edtKalaFee, Qt::Key_Return);
        QCOMPARE(f->edtTashilat->value(), 5000000.0);
        QCOMPARE(f->edtPish->value(), 1500000.0);
        // The prepayment is the formula's, not typed: Enter passes over it both ways.
        QVERIFY(f->edtPish->isReadOnly());
        // Enter moves focus forward to the installment count, and Shift+Enter moves it back to the
        // price, both times skipping the read-only prepayment box.
        QVERIFY(f->edtGestQty->hasFocus());
        QTest::keyClick(f->edtGestQty, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(f->edtKalaFee->hasFocus());
        QTest::keyClick(f->edtKalaFee, Qt::Key_Return);
        QVERIFY(f->edtGestQty->hasFocus());
        // A financed amount already entered stays.
        typeAmount(f->edtTashilat, "4000000");
        // The keypad Enter on the financed amount moves focus to Calculate. The typed 4,000,000
        // gives a cheque of 4,000,000*1.5 = 6,000,000, also spelled out in words.
        QTest::keyClick(f->edtTashilat, Qt::Key_Enter);
        QCOMPARE(f->edtTashilat->value(), 4000000.0);
        QVERIFY(dialog.btnCalculate->hasFocus());
        dialog.btnCalculate->click();
        QCOMPARE(f->edtChequeFee->value(), 6000000.0);
        QCOMPARE(f->edtChequeFeeWords->text(), QStringLiteral("شش میلیون ریال"));
    }

    // Within one run, the prepayment formula reads [PISH] as the value shown before the run. The
    // first time that is 0, giving 0+1000 = 1000. The installment and cheque formulas then read
    // the new 1000, giving 1000 and 2000. The second run starts from 1000 and gives 2000 and 4000.
    // The dialog is never shown here.
    void prepaymentTokenIsThePrepaymentShownBefore()
    {
        TestEnvironment env;
        storeFormulas(env.db(), "[PISH]+[KALAFEE]", "[PISH]", "[PISH]*2");
        TfrmFormulaCalculate dialog(CalculatorRequest{CalculatorRequest::StandAlone});
        dialog.figures->edtKalaFee->setValue(1000);
        dialog.btnCalculate->click();
        QCOMPARE(dialog.figures->edtPish->value(), 1000.0); // 0 the first time
        QCOMPARE(dialog.figures->edtInsmFee->value(), 1000.0);
        QCOMPARE(dialog.figures->edtChequeFee->value(), 2000.0);
        dialog.btnCalculate->click();
        QCOMPARE(dialog.figures->edtPish->value(), 2000.0);
        QCOMPARE(dialog.figures->edtChequeFee->value(), 4000.0);
    }

    // In invoice mode the price comes from the request. Apply is visible, and appliedFigures stays
    // empty until Apply is clicked.
    void invoiceModeHandsTheFiguresOver()
    {
        TestEnvironment env;
        storeFormulas(env.db(), kPrepayment, kInstallment, kCheque);
        const CalculatorRequest forInvoice{CalculatorRequest::ForInvoice, 10000000};
        TfrmFormulaCalculate dialog(forInvoice);
        QVERIFY(!dialog.appliedFigures());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.btnApply->isVisible());
        QCOMPARE(dialog.figures->edtKalaFee->value(), 10000000.0);

        // Without calculating: six installments and zero amounts.
        QSignalSpy applied(&dialog, &TfrmFormulaCalculate::applied);
        dialog.btnApply->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(applied.count(), 1);
        // The applied signal's single argument unpacks as a CalculatorResult.
        const auto handed = applied.at(0).at(0).value<CalculatorResult>();
        QCOMPARE(handed.CalculatorInstallmentCount, 6);
        QCOMPARE(handed.CalculatorPrepayment, 0.0);
        QCOMPARE(handed.CalculatorInstallmentFee, 0.0);
        QVERIFY(dialog.appliedFigures());
        QCOMPARE(dialog.appliedFigures()->CalculatorInstallmentCount, 6);

        // A second dialog with ten installments calculates before applying. The installment is
        // (10,000,000-3,000,000)*1.2/10 = 840,000.
        TfrmFormulaCalculate second(forInvoice);
        second.figures->edtGestQty->setValue(10);
        second.btnCalculate->click();
        second.btnApply->click();
        QVERIFY(second.appliedFigures());
        QCOMPARE(second.appliedFigures()->CalculatorInstallmentCount, 10);
        QCOMPARE(second.appliedFigures()->CalculatorPrepayment, 3000000.0);
        QCOMPARE(second.appliedFigures()->CalculatorInstallmentFee, 840000.0);
    }

    // Exit rejects the dialog and hands nothing over, even after a calculation has filled the
    // figures.
    void exitHandsNothingOver()
    {
        TestEnvironment env;
        storeFormulas(env.db(), kPrepayment, kInstallment, kCheque);
        TfrmFormulaCalculate dialog(CalculatorRequest{CalculatorRequest::ForInvoice, 10000000});
        QSignalSpy applied(&dialog, &TfrmFormulaCalculate::applied);
        dialog.show();
        dialog.btnCalculate->click();
        dialog.btnExit->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.appliedFigures());
        QCOMPARE(applied.count(), 0);
    }

    // Two cases count as missing formulas: no settings row at all, and a cheque formula made only
    // of blanks.
    void missingFormulasWarnAndHideCalculate_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("cheque");
        QTest::newRow("no settings row") << false << QString();
        QTest::newRow("cheque formula empty") << true << QStringLiteral("   ");
    }
    // Expects one warning, recorded as its title and text joined by "|". Calculate is hidden,
    // while Apply stays visible in invoice mode.
    void missingFormulasWarnAndHideCalculate()
    {
        QFETCH(bool, row);
        QFETCH(QString, cheque);
        TestEnvironment env;
        if (row)
            storeFormulas(env.db(), kPrepayment, kInstallment, cheque);
        ModalAnswerer answerer;
        answerer.answerMessage();
        TfrmFormulaCalculate dialog(CalculatorRequest{CalculatorRequest::ForInvoice, 0});
        dialog.show();
        // QTRY_COMPARE keeps processing events until the answerer has recorded the warning.
        QTRY_COMPARE(answerer.messages.size(), 1);
        QCOMPARE(answerer.messages.first(), QStringLiteral("هشدار|") + TfrmFormulaCalculate::missingFormulasMessage());
        QVERIFY(!dialog.btnCalculate->isVisible());
        QVERIFY(dialog.btnApply->isVisible());
    }

    // The installment formula divides by [GESTQTY]-6, which is zero at the default six
    // installments. The run shows one message and stops there. The prepayment 2,000,000*0.3 =
    // 600,000 computed before the fault stays, and the preset cheque amount is left as it was.
    void aFaultyFormulaStopsTheRunAndKeepsEarlierResults()
    {
        TestEnvironment env;
        storeFormulas(env.db(), kPrepayment, "[KALAFEE]/([GESTQTY]-6)", kCheque);
        TfrmFormulaCalculate dialog(CalculatorRequest{CalculatorRequest::StandAlone});
        dialog.show();
        dialog.figures->edtKalaFee->setValue(2000000);
        dialog.figures->edtChequeFee->setValue(77000);
        ModalAnswerer answerer;
        answerer.answerMessage();
        dialog.btnCalculate->click();
        QCOMPARE(answerer.messageTexts(),
                 QStringList{QStringLiteral("فرمول محاسبه اقساط قابل محاسبه نیست:\nتقسیم بر صفر در فرمول رخ داده است.")});
        QCOMPARE(dialog.figures->edtPish->value(), 600000.0); // computed before the fault
        QCOMPARE(dialog.figures->edtChequeFee->value(), 77000.0); // not reached
    }

    // The designer fills its four text boxes from the handed FormulaTexts. An empty cheque text
    // stays empty.
    void designerStartsFromTheHandedTexts()
    {
        TestEnvironment env;
        const FormulaTexts handed{kPrepayment, kInstallment, QString(), QStringLiteral("[INSMFEE]*[DLYDAY]/1000")};
        TfrmFormulaCreator designer(handed);
        QVERIFY(!designer.appliedTexts());
        QCOMPARE(designer.title(), QStringLiteral("طراحی فرمول محاسبه اقساط"));
        QCOMPARE(designer.mmoPishPardakht->toPlainText(), kPrepayment);
        QCOMPARE(designer.mmoFormula->toPlainText(), kInstallment);
        QVERIFY(designer.mmoCheque_Guarantee->toPlainText().isEmpty());
        QCOMPARE(designer.mmoDelay->toPlainText(), handed.DelayFormulaText);
    }

    // The box column indexes the boxes array in the test: 0 prepayment, 1 installment, 2 cheque, 3
    // delay.
    void tokenButtonsAppendAtTheEnd_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("token");
        QTest::newRow("prepayment: price") << 0 << QStringLiteral("مبلغ کل") << "[KALAFEE]";
        QTest::newRow("installment: prepayment") << 1 << QStringLiteral("پیش پرداخت") << "[PISH]";
        QTest::newRow("cheque: financed") << 2 << QStringLiteral("تسهیلات") << "[TASHILAT]";
        QTest::newRow("cheque: count") << 2 << QStringLiteral("تعداد اقساط") << "[GESTQTY]";
        QTest::newRow("delay: days") << 3 << QStringLiteral("روزهای دیرکرد") << "[DLYDAY]";
        QTest::newRow("delay: installment") << 3 << QStringLiteral("مبلغ اقساط") << "[INSMFEE]";
    }
    void tokenButtonsAppendAtTheEnd()
    {
        QFETCH(int, box);
        QFETCH(QString, caption);
        QFETCH(QString, token);
        TestEnvironment env;
        TfrmFormulaCreator designer(FormulaTexts{});
        QPlainTextEdit *boxes[] = {designer.mmoPishPardakht, designer.mmoFormula, designer.mmoCheque_Guarantee,
                                   designer.mmoDelay};
        QPlainTextEdit *edit = boxes[box];
        // The cursor is placed at the start, yet the token must still land after the existing
        // "2*".
        edit->setPlainText("2*");
        QTextCursor start = edit->textCursor();
        start.setPosition(0);
        edit->setTextCursor(start); // the cursor at the start does not matter
        TvxButton *b = designer.tokenButton(edit, caption);
        QVERIFY(b);
        b->click();
        QCOMPARE(edit->toPlainText(), "2*" + token);
        // The delay box has only its own two tokens, the others not the delay ones.
        QCOMPARE(designer.tokenButton(edit, QStringLiteral("روزهای دیرکرد")) != nullptr, box == 3);
        QCOMPARE(designer.tokenButton(edit, QStringLiteral("مبلغ کل")) != nullptr, box != 3);
    }

    // The error label updates on each typed key. An unclosed parenthesis is reported at character
    // 1, and typing the closing part hides the label.
    void designerReportsFaultsAsTheyAreTyped()
    {
        TestEnvironment env;
        TfrmFormulaCreator designer(FormulaTexts{});
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.mmoFormula->setFocus();
        QTest::keyClicks(designer.mmoFormula, "([KALAFEE]-[PISH]");
        QVERIFY(designer.lblFormulaError->isVisible());
        QCOMPARE(designer.lblFormulaError->text(), QStringLiteral("پرانتز باز شده بسته نشده است. (نویسه 1 فرمول)"));
        QTest::keyClicks(designer.mmoFormula, ")/[GESTQTY]");
        QVERIFY(!designer.lblFormulaError->isVisible());
        // A token of the delay formula is foreign to the sale formulas, and the other way round.
        designer.mmoPishPardakht->setPlainText("[DLYDAY]*2");
        QCOMPARE(designer.lblPishPardakhtError->text(),
                 QStringLiteral("عبارت «[DLYDAY]» در این فرمول تعریف نشده است. (نویسه 1 فرمول)"));
        designer.mmoDelay->setPlainText("[INSMFEE]*[DLYDAY]");
        QVERIFY(!designer.lblDelayError->isVisible());
        designer.mmoDelay->setPlainText("[KALAFEE]");
        QVERIFY(designer.lblDelayError->isVisible());
    }

    // An error line that comes and goes with each typed character must not move what is under the pointer.
    void designerKeepsItsLayoutWhileFaultsComeAndGo()
    {
        TestEnvironment env;
        TfrmFormulaCreator designer(FormulaTexts{});
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // Collects the dialog's own rect plus the dialog-relative rect of every visible button and
        // text box. This list is compared before and after, so any shift caused by an error label
        // shows up.
        auto placesOfControls = [&designer] {
            QList<QRect> places{designer.rect()};
            for (QWidget *w : designer.findChildren<QWidget *>())
                if (w->isVisible() && (qobject_cast<TvxButton *>(w) || qobject_cast<QPlainTextEdit *>(w)))
                    places << QRect(w->mapTo(&designer, QPoint(0, 0)), w->size());
            return places;
        };
        const QList<QRect> before = placesOfControls();
        const QList<QPair<QPlainTextEdit *, QLabel *>> boxes{{designer.mmoPishPardakht, designer.lblPishPardakhtError},
                                                            {designer.mmoFormula, designer.lblFormulaError},
                                                            {designer.mmoCheque_Guarantee, designer.lblCheque_GuaranteeError},
                                                            {designer.mmoDelay, designer.lblDelayError}};
        for (const auto &[box, error] : boxes) {
            // This text holds both an unclosed parenthesis and an unknown token, to produce a long
            // error message in every box.
            box->setPlainText("([KALAFEE]-[PISH]*[UNKNOWN]");
            // Lets pending layout and show events run before visibility and geometry are read.
            QCoreApplication::processEvents();
            QVERIFY(error->isVisible());
            // The whole message fits in the room kept for it.
            QVERIFY(error->heightForWidth(error->width()) <= error->height());
        }
        QCOMPARE(placesOfControls(), before);
        // Valid text hides all four labels, and the layout must again match the first snapshot.
        for (const auto &[box, error] : boxes)
            box->setPlainText("[KALAFEE]");
        QCoreApplication::processEvents();
        QCOMPARE(placesOfControls(), before);
    }

    // Calculate in the designer uses the texts in its boxes, not the stored formulas. A formula
    // split over two lines gives the same 1,400,000, and the cheque is 2,000,000*1.5 = 3,000,000.
    void designerTriesTheBoxesAsTheyStand()
    {
        TestEnvironment env;
        storeFormulas(env.db(), "[KALAFEE]*0.9", "1", "1"); // the stored formulas are not used here
        TfrmFormulaCreator designer(FormulaTexts{});
        designer.show();
        designer.mmoPishPardakht->setPlainText(kPrepayment);
        designer.mmoFormula->setPlainText("([KALAFEE]-[PISH])*1.2\n/[GESTQTY]"); // two lines
        designer.mmoCheque_Guarantee->setPlainText("[TASHILAT]*1.5");
        designer.figures->edtKalaFee->setValue(10000000);
        designer.figures->edtTashilat->setValue(2000000);
        designer.btnCalculate->click();
        QCOMPARE(designer.figures->edtPish->value(), 3000000.0);
        QCOMPARE(designer.figures->edtInsmFee->value(), 1400000.0);
        QCOMPARE(designer.figures->edtChequeFee->value(), 3000000.0);
        QCOMPARE(designer.figures->edtChequeFeeWords->text(), QStringLiteral("سه میلیون ریال"));
    }

    // Apply trims blanks and line breaks from both ends of each text but keeps inner line breaks.
    // It emits applied once and sets appliedTexts.
    void designerApplyHandsTrimmedTextsBack()
    {
        TestEnvironment env;
        TfrmFormulaCreator designer(FormulaTexts{});
        designer.mmoPishPardakht->setPlainText("  [KALAFEE]*0.3 \n");
        designer.mmoFormula->setPlainText("([KALAFEE]-[PISH])\n/[GESTQTY]");
        designer.mmoCheque_Guarantee->setPlainText("[TASHILAT]");
        designer.mmoDelay->setPlainText(" [INSMFEE]*[DLYDAY]/1000 ");
        QSignalSpy applied(&designer, &TfrmFormulaCreator::applied);
        designer.btnApply->click();
        QCOMPARE(applied.count(), 1);
        const auto texts = applied.at(0).at(0).value<FormulaTexts>();
        QCOMPARE(texts.PrepaymentFormulaText, QStringLiteral("[KALAFEE]*0.3"));
        QCOMPARE(texts.InstallmentFormulaText, QStringLiteral("([KALAFEE]-[PISH])\n/[GESTQTY]"));
        QCOMPARE(texts.ChequeFormulaText, QStringLiteral("[TASHILAT]"));
        QCOMPARE(texts.DelayFormulaText, QStringLiteral("[INSMFEE]*[DLYDAY]/1000"));
        QVERIFY(designer.appliedTexts());
        QCOMPARE(designer.appliedTexts()->PrepaymentFormulaText, QStringLiteral("[KALAFEE]*0.3"));

        // A designer edited and then closed with Exit hands back no texts and emits no signal.
        TfrmFormulaCreator other(texts);
        QSignalSpy otherApplied(&other, &TfrmFormulaCreator::applied);
        other.mmoFormula->setPlainText("1");
        other.btnExit->click();
        QVERIFY(!other.appliedTexts());
        QCOMPARE(otherApplied.count(), 0);
    }
};

QTEST_MAIN(FormulaDialogsTest)
#include "tst_formuladialogs.moc"
