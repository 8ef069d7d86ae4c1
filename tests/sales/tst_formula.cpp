/*
 * Tests the sale formula engine: `EvaluateFormula` returns the raw value, `ApplyFormula` rounds it
 * with `RoundUpToThousand`, and `CheckFormula` checks a formula against an allowed token set
 * without requiring a result. Faults are thrown as `FormulaError`, which carries a message and a
 * 1-based character position; position 0 means the message has no position suffix. Each `_data`
 * slot builds rows that its same-named slot fetches and compares exactly. `sample()` binds
 * [KALAFEE]=1000, [PISH]=200, [TASHILAT]=800 and [GESTQTY]=4.
 */
#include "sales/InstallmentFormula.h"

#include <QtTest>

#include <limits>

namespace {
// These are the same two formulas the invoice fixture stores in its settings.
const QString kPrepayment = QStringLiteral("[KALAFEE]*0.3");
const QString kInstallment = QStringLiteral("([KALAFEE]-[PISH])*1.2/[GESTQTY]");

// price 1000, prepayment 200, financed 800, count 4
FormulaValues sample() { return SaleFormulaValues(1000, 200, 800, 4); }

const QString kDivisionByZero = QStringLiteral("تقسیم بر صفر در فرمول رخ داده است.");
const QString kBeyond = QStringLiteral("حاصل بخشی از فرمول بیرون از حد عددهای قابل محاسبه است.");
const QString kDecimalComma = QStringLiteral("جداکننده «%1» تنها میان آرگومان های یک تابع به کار می رود؛ "
                                             "عدد را بی جداکننده هزارگان و با ممیز نقطه بنویسید (مثلاً 0.3 به جای 0,3).");
// Appends the position suffix the engine puts on located faults; rows with position 0 use the bare
// message instead.
QString at(const QString &message, int position) { return message + QStringLiteral(" (نویسه %1 فرمول)").arg(position); }
} // namespace

// Amounts compared exactly: QCOMPARE's fuzzy compare of doubles would let 123456789012999.98 pass
// for 123456789013000.
#define COMPARE_EXACTLY(actual, expected)                                                                         \
    do {                                                                                                          \
        const double a_ = (actual);                                                                               \
        const double e_ = (expected);                                                                             \
        QVERIFY2(a_ == e_, qPrintable(QStringLiteral("got %1, expected %2").arg(a_, 0, 'g', 17).arg(e_, 0, 'g', 17))); \
    } while (false)

// Data-driven Qt test; each slot below is run once per row of its `_data` companion.
class FormulaTest : public QObject
{
    Q_OBJECT
private slots:
    void roundUpToThousand_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::newRow("up to the next thousand") << 1234567.0 << 1235000.0;
        QTest::newRow("whole thousand stays") << 1235000.0 << 1235000.0;
        QTest::newRow("fraction below a thousand") << 999.5 << 1000.0;
        // The value is first taken to a tenth, giving 1000000.0, which is already a whole thousand
        // and so stays.
        QTest::newRow("within a twentieth of a rial") << 1000000.04 << 1000000.0;
        QTest::newRow("a tenth above a thousand") << 1000000.1 << 1001000.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        // Negative amounts are not raised to a thousand, only rounded to a tenth.
        QTest::newRow("negative only to a tenth") << -1500.26 << -1500.3;
        QTest::newRow("one rial") << 1.0 << 1000.0;
        // The rounding to a tenth breaks ties to even, so 1000.05 becomes 1000.0, which then stays
        // as a whole thousand.
        QTest::newRow("half a tenth goes to the even tenth") << 1000.05 << 1000.0;
        QTest::newRow("below half a tenth is zero") << 0.04 << 0.0;
        QTest::newRow("negative half a tenth to the even tenth") << -1500.35 << -1500.4;
        QTest::newRow("fraction on a fifteen-digit amount") << 123456789012345.6 << 123456789013000.0;
        // The highest row, where rounding up crosses into sixteen digits.
        QTest::newRow("largest amount below a quadrillion") << 999999999999999.0 << 1000000000000000.0;
        QTest::newRow("a quadrillion stays") << 1000000000000000.0 << 1000000000000000.0;
        QTest::newRow("large whole thousand stays") << 987654321098000.0 << 987654321098000.0;
        // A tie at .25 goes to the even tenth .2, not away from zero.
        QTest::newRow("large negative tie to the even tenth") << -98765432109876.25 << -98765432109876.2;
    }
    void roundUpToThousand()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        COMPARE_EXACTLY(RoundUpToThousand(amount), rounded);
    }

    void roundUpToThousandNeverGivesNegativeZero()
    {
        // −0.04 rounds to zero, and `0*-5` would be −0 in IEEE arithmetic; both must come back as
        // +0.
        QVERIFY(!std::signbit(RoundUpToThousand(-0.04)));
        QVERIFY(!std::signbit(ApplyFormula("0*-5", sample())));
    }

    void workedExamples_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("prepayment");
        QTest::addColumn<double>("installment");
        // 10,000,000 × 0.3 = 3,000,000; (10,000,000 − 3,000,000) × 1.2 / 6 = 1,400,000.
        QTest::newRow("ten million in six") << 10000000.0 << 3000000.0 << 1400000.0;
        // 9,999,999 × 0.3 = 2,999,999.7, rounded up to 3,000,000; (9,999,999 − 3,000,000) × 1.2 /
        // 6 = 1,399,999.8, rounded up to 1,400,000.
        QTest::newRow("one rial less rounds up the same") << 9999999.0 << 3000000.0 << 1400000.0;
    }
    void workedExamples()
    {
        QFETCH(double, price);
        QFETCH(double, prepayment);
        QFETCH(double, installment);
        // The prepayment is computed first and its rounded value is fed into the installment
        // formula, as a sale does.
        const double pish = ApplyFormula(kPrepayment, SaleFormulaValues(price, 0, price, 6));
        COMPARE_EXACTLY(pish, prepayment);
        COMPARE_EXACTLY(ApplyFormula(kInstallment, SaleFormulaValues(price, pish, price, 6)), installment);
    }

    void unroundedValuesOfTheSecondExample()
    {
        // The unrounded figures behind the second worked example, checked to the last digit.
        COMPARE_EXACTLY(EvaluateFormula(kPrepayment, SaleFormulaValues(9999999, 0, 0, 6)), 2999999.7);
        COMPARE_EXACTLY(EvaluateFormula(kInstallment, SaleFormulaValues(9999999, 3000000, 0, 6)), 1399999.8);
    }

    void evaluation_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("value");
        // Tokens and layout.
        QTest::newRow("lower-case token") << "[kalafee]*2" << 2000.0;
        QTest::newRow("mixed-case token") << "[KalaFee]+[pish]" << 1200.0;
        // 1000 + 200 + 800 + 4.
        QTest::newRow("every token") << "[KALAFEE]+[PISH]+[TASHILAT]+[GESTQTY]" << 2004.0;
        QTest::newRow("line feed between lines") << "[KALAFEE]\n*0.5" << 500.0;
        QTest::newRow("carriage return and line feed") << "([KALAFEE]-[PISH])\r\n/[GESTQTY]" << 200.0;
        QTest::newRow("surrounding blanks and controls") << " \t [TASHILAT] \n" << 800.0;
        // A leading '=' is dropped, as in a spreadsheet cell.
        QTest::newRow("leading equals sign") << "=[PISH]*2" << 400.0;
        // 1000 × 0.5 + 12 = 512, with Persian digits and decimal mark read as ASCII.
        QTest::newRow("Persian digits and decimal separator") << QStringLiteral("[KALAFEE]*۰٫۵+۱۲") << 512.0;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("[KALAFEE]*٣") << 3000.0;
        // 1000 × 3 ÷ 4 = 750.
        QTest::newRow("times and division signs") << QStringLiteral("[KALAFEE]×3÷4") << 750.0;
        QTest::newRow("exponent") << "1E3+2.5e-1" << 1000.25;
        // Precedence, as in a spreadsheet.
        QTest::newRow("precedence") << "2+3*4" << 14.0;
        QTest::newRow("brackets") << "(2+3)*4" << 20.0;
        // 100/10/5 = 2, then 2 − 3 − 2 = −3.
        QTest::newRow("left to right") << "100/10/5-3-2" << -3.0;
        QTest::newRow("unary minus") << "-[PISH]+1000" << 800.0;
        QTest::newRow("minus after an operator") << "10*-2" << -20.0;
        QTest::newRow("double minus") << "--5" << 5.0;
        QTest::newRow("triple minus") << "---5" << -5.0;
        QTest::newRow("unary plus") << "+5-+2" << 3.0;
        QTest::newRow("minus before a negative token") << "1000--[PISH]" << 1200.0;
        // Unary minus applies before '^', so this is (−2)² = 4, as spreadsheets compute it.
        QTest::newRow("unary minus binds tighter than power") << "-2^2" << 4.0;
        QTest::newRow("negative exponent") << "2^-2" << 0.25;
        // '^' groups left to right: (2³)² = 64.
        QTest::newRow("power from left to right") << "2^3^2" << 64.0;
        QTest::newRow("power above product") << "2*3^2" << 18.0;
        QTest::newRow("per cent") << "[KALAFEE]*30%" << 300.0;
        // '%' divides by 100 before the power: 0.5² = 0.25.
        QTest::newRow("per cent before power") << "50%^2" << 0.25;
        // Comparisons and IF.
        QTest::newRow("IF true") << "IF([GESTQTY]>3, 1, 2)" << 1.0;
        QTest::newRow("if false, lower case") << "if([GESTQTY]>=5, 1, 2)" << 2.0;
        QTest::newRow("spreadsheet equals") << "IF([GESTQTY]=4, 7, 9)" << 7.0;
        QTest::newRow("spreadsheet not equal") << "IF([GESTQTY]<>4, 7, 9)" << 9.0;
        // 1 from the first IF plus 0 from the second.
        QTest::newRow("double equals and !=") << "IF([GESTQTY]==4, 1, 0) + IF([GESTQTY]!=4, 10, 0)" << 1.0;
        QTest::newRow("less or equal") << "IF([PISH]<=200, 1, 0)" << 1.0;
        // Comparisons round both sides to 15 significant digits, so 0.30000000000000004 equals
        // 0.3.
        QTest::newRow("equal at 15 digits") << "IF(0.1+0.2=0.3, 1, 0)" << 1.0;
        QTest::newRow("not greater at 15 digits") << "IF(0.1+0.2>0.3, 1, 0)" << 0.0;
        QTest::newRow("not unequal at 15 digits") << "IF(0.1+0.2<>0.3, 1, 0)" << 0.0;
        // A difference inside the first 15 digits still counts as unequal.
        QTest::newRow("differs in the 15th digit") << "IF(0.1+0.2=0.30000000000001, 1, 0)" << 0.0;
        // A comparison yields 1 or 0: 1 × 10 + 0 = 10.
        QTest::newRow("comparison as a number") << "([KALAFEE]>500)*10 + ([KALAFEE]<500)" << 10.0;
        // IF evaluates only the branch it chooses, so the untaken division or overflow raises no
        // fault.
        QTest::newRow("IF avoids a division by zero") << "IF([GESTQTY]-4=0, 0, 1/([GESTQTY]-4))" << 0.0;
        QTest::newRow("IF computes only its branch") << "IF(1, 2, 10^400)" << 2.0;
        // Functions.
        QTest::newRow("MIN and MAX") << "MIN(5, [GESTQTY], 9) + MAX(1, [PISH])" << 204.0;
        // Inside a function, ';' and the Persian comma separate arguments just as ',' does.
        QTest::newRow("semicolon separator") << "MAX(1; 3)" << 3.0;
        QTest::newRow("Persian comma separator") << QStringLiteral("MAX(1، 3)") << 3.0;
        QTest::newRow("ABS") << "ABS(-[PISH])" << 200.0;
        // Halves round away from zero: 3 + (−3) = 0.
        QTest::newRow("ROUND halves away") << "ROUND(2.5, 0) + ROUND(-2.5, 0)" << 0.0;
        QTest::newRow("ROUND to thousands") << "ROUND(1234567, -3)" << 1235000.0;
        // 2.675 is held in binary just below itself, yet it rounds to 2.68, so rounding works on
        // the decimal value.
        QTest::newRow("ROUND of a binary fraction") << "ROUND(2.675, 2)" << 2.68;
        QTest::newRow("ROUND of 1.005") << "ROUND(1.005, 2)" << 1.01;
        QTest::newRow("ROUND of a large half") << "ROUND(999999999999.5, 0)" << 1000000000000.0;
        // The digits argument is truncated to 1, and 2.25 then rounds half away from zero to 2.3.
        QTest::newRow("ROUND decimals truncated") << "ROUND(2.25, 1.9)" << 2.3;
        // 1.3 − (−1.3) = 2.6.
        QTest::newRow("ROUNDUP away from zero") << "ROUNDUP(1.21, 1) - ROUNDUP(-1.21, 1)" << 2.6;
        QTest::newRow("ROUNDUP of a large fraction") << "ROUNDUP(1234567890.3, 0)" << 1234567891.0;
        QTest::newRow("ROUNDUP of a whole number stays") << "ROUNDUP(1234567890, 0)" << 1234567890.0;
        QTest::newRow("ROUNDUP to thousands at 15 digits") << "ROUNDUP(123456789012345, -3)" << 123456789013000.0;
        // 7 × 0.1 is 0.7000000000000001 in binary; ROUNDUP must still give 0.7, not 0.8.
        QTest::newRow("ROUNDUP ignores binary noise") << "ROUNDUP(7*0.1, 1)" << 0.7;
        // 1000 / 3 = 333.33… is cut to 333; function names are also matched without regard to
        // case.
        QTest::newRow("ROUNDDOWN toward zero") << "RoundDown([KALAFEE]/3, 0)" << 333.0;
        QTest::newRow("ROUNDDOWN of a large fraction") << "ROUNDDOWN(999999999.7, 0)" << 999999999.0;
        QTest::newRow("ROUNDDOWN of a negative") << "ROUNDDOWN(-2.99, 1)" << -2.9;
        // Rounding to far more places than a double holds gives 0.
        QTest::newRow("ROUNDDOWN beyond the digits") << "ROUNDDOWN(5, -1000)" << 0.0;
        // The result as a cell shows it, at 15 significant digits.
        QTest::newRow("result without binary noise") << "0.1+0.2" << 0.3;
    }
    void evaluation()
    {
        QFETCH(QString, formula);
        QFETCH(double, value);
        COMPARE_EXACTLY(EvaluateFormula(formula, sample()), value);
    }

    void fractionalAndNegativeValuesAreUsedExactly()
    {
        // Token values are used as given, without prior rounding: 2,999,999.7 × 10 = 29,999,997.
        COMPARE_EXACTLY(EvaluateFormula("[PISH]*10", SaleFormulaValues(0, 2999999.7, 0, 0)), 29999997.0);
        COMPARE_EXACTLY(EvaluateFormula("[PISH]^2", SaleFormulaValues(0, -5, 0, 0)), 25.0);
        COMPARE_EXACTLY(EvaluateFormula("[KALAFEE]-[PISH]", SaleFormulaValues(1000, -5, 0, 0)), 1005.0);
        // The delay value set binds [DLYDAY] and [INSMFEE]: 12 × 1,400,000 / 1000 = 16,800.
        COMPARE_EXACTLY(EvaluateFormula("[DLYDAY]*[insmfee]/1000", DelayFormulaValues(12, 1400000)), 16800.0);
    }

    void longButShallowFormulasAreComputed()
    {
        // A thousand terms and 150 nested brackets stay within the engine's limits, unlike the
        // 300-deep and 5000-term cases refused below.
        QStringList ones(1000, QStringLiteral("1"));
        COMPARE_EXACTLY(EvaluateFormula(ones.join(QLatin1Char('+')), sample()), 1000.0);
        COMPARE_EXACTLY(EvaluateFormula(QString(150, QLatin1Char('(')) + "7" + QString(150, QLatin1Char(')')), sample()), 7.0);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("position");
        // A comma outside a function's brackets: a decimal comma, never the end of the formula.
        QTest::newRow("decimal comma") << "[KALAFEE]*0,3" << at(kDecimalComma.arg(","), 12) << 12;
        QTest::newRow("two numbers") << "1,2" << at(kDecimalComma.arg(","), 2) << 2;
        QTest::newRow("thousands separator") << "[KALAFEE]-1,000" << at(kDecimalComma.arg(","), 12) << 12;
        QTest::newRow("Persian decimal comma") << QStringLiteral("[KALAFEE]*0،3") << at(kDecimalComma.arg(QStringLiteral("،")), 12)
                                               << 12;
        QTest::newRow("semicolon") << "[KALAFEE];2" << at(kDecimalComma.arg(";"), 10) << 10;
        QTest::newRow("Persian semicolon") << QStringLiteral("1؛2") << at(kDecimalComma.arg(QStringLiteral("؛")), 2) << 2;
        // Plain brackets are not a function, so the comma inside them is still a decimal comma.
        QTest::newRow("comma inside plain brackets") << "([KALAFEE]*0,3)" << at(kDecimalComma.arg(","), 13) << 13;
        QTest::newRow("comma after a function") << "MAX(1, 2),5" << at(kDecimalComma.arg(","), 10) << 10;
        QTest::newRow("leading comma") << ",5" << at(kDecimalComma.arg(","), 1) << 1;
        // Inside a function the second, empty comma gets its own message, at character 7.
        QTest::newRow("empty argument") << "MAX(1,,2)" << at(QStringLiteral("جداکننده «,» در این جا نابجاست."), 7) << 7;
        // Values that are not finite numbers, at any step.
        QTest::newRow("division by zero") << "[KALAFEE]/([GESTQTY]-4)" << kDivisionByZero << 0;
        QTest::newRow("division by zero inside MIN") << "MIN(1/0, 5)" << kDivisionByZero << 0;
        // Zero to a negative power is reported as a division by zero.
        QTest::newRow("zero to a negative power") << "0^-1" << kDivisionByZero << 0;
        // The fault sits at the operator whose result is not finite, here the '^' at character 6.
        QTest::newRow("power beyond the numbers") << "12/10^400" << at(kBeyond, 6) << 6;
        // The product overflows at the '*', even though the whole expression would come to 0.
        QTest::newRow("product beyond the numbers") << "1E308*10-1E308*10" << at(kBeyond, 6) << 6;
        QTest::newRow("sum beyond the numbers") << "1.5E308+1.5E308" << at(kBeyond, 8) << 8;
        // For a function the fault points at its name, character 1.
        QTest::newRow("rounding beyond the numbers") << "ROUNDUP(1.5E308, -308)" << at(kBeyond, 1) << 1;
        // The cube root of a negative number is not a real number under '^', reported at character
        // 5.
        QTest::newRow("root of a negative") << "(-8)^(1/3)" << at(QStringLiteral("حاصل بخشی از فرمول عدد نیست."), 5) << 5;
        QTest::newRow("number beyond the numbers") << "[KALAFEE]*1E400"
                                                   << at(QStringLiteral("عدد «1E400» بیرون از حد عددهای قابل محاسبه است."), 11) << 11;
        // Syntax.
        QTest::newRow("conditional operator") << "1?2:3" << at(QStringLiteral("نویسه «?» در فرمول مجاز نیست."), 2) << 2;
        // The second '<', at character 4, is refused rather than chaining two comparisons.
        QTest::newRow("chained comparison")
            << "1<2<3" << at(QStringLiteral("عملگر «<» در این جا نابجاست؛ دو مقایسه را نمی توان پشت سر هم نوشت."), 4) << 4;
        QTest::newRow("unknown name") << "[KALAFEE]*rate" << at(QStringLiteral("عبارت «rate» شناخته شده نیست."), 11) << 11;
        QTest::newRow("function without brackets") << "ABS+1" << at(QStringLiteral("پس از نام تابع «ABS» پرانتز لازم است."), 1) << 1;
        // [DLYDAY] belongs to the delay formula, so it is undefined among the sale values.
        QTest::newRow("token of another formula")
            << "[KALAFEE]*[DLYDAY]" << at(QStringLiteral("عبارت «[DLYDAY]» در این فرمول تعریف نشده است."), 11) << 11;
        QTest::newRow("token not closed") << "2*[KALAFEE" << at(QStringLiteral("کروشه «[» بسته نشده است."), 3) << 3;
        QTest::newRow("missing bracket") << "([KALAFEE]-[PISH]*2" << at(QStringLiteral("پرانتز باز شده بسته نشده است."), 1) << 1;
        QTest::newRow("missing bracket of a function") << "MAX(1, (2)" << at(QStringLiteral("پرانتز باز شده بسته نشده است."), 4) << 4;
        QTest::newRow("unexpected bracket") << "[KALAFEE])*2" << at(QStringLiteral("پرانتز «)» در این جا نابجاست."), 10) << 10;
        QTest::newRow("empty brackets") << "2*()" << at(QStringLiteral("پرانتز «)» در این جا نابجاست."), 4) << 4;
        QTest::newRow("bracket after a number")
            << "2(3)" << at(QStringLiteral("پرانتز «(» در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است."), 2) << 2;
        QTest::newRow("two operators") << "[KALAFEE]*/2" << at(QStringLiteral("عملگر «/» در این جا نابجاست."), 11) << 11;
        QTest::newRow("ends with an operator")
            << "[KALAFEE]*" << at(QStringLiteral("فرمول ناتمام است؛ پس از آخرین عملگر یا پرانتز، عدد یا عبارتی لازم است."), 10) << 10;
        QTest::newRow("missing operator")
            << "[KALAFEE] 2" << at(QStringLiteral("عدد یا عبارت «2» در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است."), 11) << 11;
        QTest::newRow("too few arguments")
            << "2*ROUND(2.5)" << at(QStringLiteral("تعداد آرگومان های تابع «ROUND» کمتر از حد لازم است."), 3) << 3;
        QTest::newRow("no arguments") << "ABS()" << at(QStringLiteral("تعداد آرگومان های تابع «ABS» کمتر از حد لازم است."), 1) << 1;
        QTest::newRow("too many arguments")
            << "ABS(IF(1, 2, 3), 4)" << at(QStringLiteral("تعداد آرگومان های تابع «ABS» بیش از حد مجاز است."), 1) << 1;
        QTest::newRow("Persian letter") << QStringLiteral("[KALAFEE]*ب") << at(QStringLiteral("نویسه «ب» در فرمول مجاز نیست."), 11) << 11;
        // Three hundred brackets are refused at character 201 rather than evaluated recursively
        // without end.
        QTest::newRow("nested too deeply") << QString(300, QLatin1Char('(')) + "1" + QString(300, QLatin1Char(')'))
                                           << at(QStringLiteral("فرمول بیش از حد طولانی یا تو در تو است."), 201) << 201;
        // Blanks and line breaks alone, or a bare '=', leave an empty formula, reported without a
        // position.
        QTest::newRow("empty") << " \r\n " << QStringLiteral("فرمول خالی است.") << 0;
        QTest::newRow("equals sign alone") << "=" << QStringLiteral("فرمول خالی است.") << 0;
    }
    void faults()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        QFETCH(int, position);
        // Any result at all fails the row; only a `FormulaError` with the expected message and
        // position passes.
        try {
            const double v = EvaluateFormula(formula, sample());
            QFAIL(qPrintable(QStringLiteral("no error, computed %1").arg(v, 0, 'g', 17)));
        } catch (const FormulaError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.position(), position);
        }
        // `ApplyFormula` must throw the same fault instead of rounding a value.
        QVERIFY_THROWS_EXCEPTION(FormulaError, ApplyFormula(formula, sample()));
    }

    void aValueThatIsNotANumberIsRefused_data()
    {
        QTest::addColumn<double>("price");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void aValueThatIsNotANumberIsRefused()
    {
        QFETCH(double, price);
        try {
            // An infinite or NaN price is refused at its token, character 8 of "[PISH]+[KALAFEE]".
            EvaluateFormula("[PISH]+[KALAFEE]", SaleFormulaValues(price, 0, 0, 6));
            QFAIL("no error");
        } catch (const FormulaError &e) {
            QCOMPARE(e.message(), at(QStringLiteral("مقدار [KALAFEE] عدد نیست."), 8));
        }
    }

    void veryLongChainsAreRefusedNotCrashing()
    {
        const QString sum = QStringList(5000, QStringLiteral("1")).join(QLatin1Char('+'));
        // 5000 terms, or 5000 unary minus signs, must end in a `FormulaError` rather than a stack
        // overflow.
        QVERIFY_THROWS_EXCEPTION(FormulaError, EvaluateFormula(sum, sample()));
        QVERIFY_THROWS_EXCEPTION(FormulaError, EvaluateFormula(QString(5000, QLatin1Char('-')) + "1", sample()));
    }

    void checkWhileTyping()
    {
        // The tokens allowed in the sale formulas; the check refuses any others.
        const QStringList sale{FormulaToken::Price, FormulaToken::Prepayment, FormulaToken::Financed, FormulaToken::Count};
        QCOMPARE(CheckFormula(kInstallment, sale), QString());
        // An empty formula passes the check, although evaluating it throws.
        QCOMPARE(CheckFormula(QString(), sale), QString());
        QCOMPARE(CheckFormula("[TASHILAT]/([GESTQTY]-1)", sale), QString()); // zero only with the sample figures
        // The innermost bracket left open is reported: the '(' at character 16, not the function's
        // bracket at 4.
        QCOMPARE(CheckFormula("MAX([KALAFEE], (2", sale), at(QStringLiteral("پرانتز باز شده بسته نشده است."), 16));
        QCOMPARE(CheckFormula("[KALAFEE]*0,3", sale), at(kDecimalComma.arg(","), 12));
        // The check stops at the first undefined token, character 1.
        QCOMPARE(CheckFormula("[INSMFEE]*[DLYDAY]", sale),
                 at(QStringLiteral("عبارت «[INSMFEE]» در این فرمول تعریف نشده است."), 1));
        // The same tokens pass once the delay set is the allowed one.
        QCOMPARE(CheckFormula("[INSMFEE]*[DLYDAY]/100", {FormulaToken::DelayDays, FormulaToken::InstallmentFee}), QString());
        // The first fault from the left is the one reported.
        QCOMPARE(CheckFormula("2*/[DLYDAY]", sale), at(QStringLiteral("عملگر «/» در این جا نابجاست."), 3));
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(FormulaTest)
#include "tst_formula.moc"
