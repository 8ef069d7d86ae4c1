#include "sales/InstallmentFormula.h"

#include <QtTest>

namespace {
const QString kPrepayment = QStringLiteral("[KALAFEE]*0.3");
const QString kInstallment = QStringLiteral("([KALAFEE]-[PISH])*1.2/[GESTQTY]");
} // namespace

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
        QTest::newRow("within a twentieth of a rial") << 1000000.04 << 1000000.0;
        QTest::newRow("a tenth above a thousand") << 1000000.1 << 1001000.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative only to a tenth") << -1500.26 << -1500.3;
        QTest::newRow("one rial") << 1.0 << 1000.0;
    }
    void roundUpToThousand()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QCOMPARE(RoundUpToThousand(amount), rounded);
    }

    void workedExamples_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("prepayment");
        QTest::addColumn<double>("installment");
        QTest::newRow("ten million in six") << 10000000.0 << 3000000.0 << 1400000.0;
        QTest::newRow("one rial less rounds up the same") << 9999999.0 << 3000000.0 << 1400000.0;
    }
    void workedExamples()
    {
        QFETCH(double, price);
        QFETCH(double, prepayment);
        QFETCH(double, installment);
        const double pish = ApplyFormula(kPrepayment, SaleFormulaValues(price, 0, price, 6));
        QCOMPARE(pish, prepayment);
        QCOMPARE(ApplyFormula(kInstallment, SaleFormulaValues(price, pish, price, 6)), installment);
    }

    void unroundedValuesOfTheSecondExample()
    {
        QCOMPARE(EvaluateFormula(kPrepayment, SaleFormulaValues(9999999, 0, 0, 6)), 2999999.7);
        QCOMPARE(EvaluateFormula(kInstallment, SaleFormulaValues(9999999, 3000000, 0, 6)), 1399999.8);
    }

    void evaluation_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("value");
        // price 1000, prepayment 200, financed 800, count 4
        QTest::newRow("lower-case token") << "[kalafee]*2" << 2000.0;
        QTest::newRow("mixed-case token") << "[KalaFee]+[pish]" << 1200.0;
        QTest::newRow("every token") << "[KALAFEE]+[PISH]+[TASHILAT]+[GESTQTY]" << 2004.0;
        QTest::newRow("line feed between lines") << "[KALAFEE]\n*0.5" << 500.0;
        QTest::newRow("carriage return and line feed") << "([KALAFEE]-[PISH])\r\n/[GESTQTY]" << 200.0;
        QTest::newRow("surrounding blanks and controls") << " \t [TASHILAT] \n" << 800.0;
        QTest::newRow("precedence") << "2+3*4" << 14.0;
        QTest::newRow("brackets") << "(2+3)*4" << 20.0;
        QTest::newRow("unary minus") << "-[PISH]+1000" << 800.0;
        QTest::newRow("minus after an operator") << "10*-2" << -20.0;
        QTest::newRow("power binds tighter than unary minus") << "-2^2" << -4.0;
        QTest::newRow("per cent") << "[KALAFEE]*30%" << 300.0;
        QTest::newRow("IF true") << "IF([GESTQTY]>3, 1, 2)" << 1.0;
        QTest::newRow("if false, lower case") << "if([GESTQTY]>=5, 1, 2)" << 2.0;
        QTest::newRow("spreadsheet equals") << "IF([GESTQTY]=4, 7, 9)" << 7.0;
        QTest::newRow("spreadsheet not equal") << "IF([GESTQTY]<>4, 7, 9)" << 9.0;
        QTest::newRow("less or equal") << "IF([PISH]<=200, 1, 0)" << 1.0;
        QTest::newRow("MIN and MAX") << "MIN(5, [GESTQTY], 9) + MAX(1, [PISH])" << 204.0;
        QTest::newRow("ROUND halves away") << "ROUND(2.5, 0) + ROUND(-2.5, 0)" << 0.0;
        QTest::newRow("ROUND to thousands") << "ROUND(1234567, -3)" << 1235000.0;
        QTest::newRow("ROUND of a binary fraction") << "ROUND(2.675, 2)" << 2.68;
        QTest::newRow("ROUNDUP away from zero") << "ROUNDUP(1.21, 1) - ROUNDUP(-1.21, 1)" << 2.6;
        QTest::newRow("ROUNDDOWN toward zero") << "RoundDown([KALAFEE]/3, 0)" << 333.0;
        QTest::newRow("ABS") << "ABS(-[PISH])" << 200.0;
        QTest::newRow("IF avoids a division by zero") << "IF([GESTQTY]-4=0, 0, 1/([GESTQTY]-4))" << 0.0;
        QTest::newRow("leading equals sign") << "=[PISH]*2" << 400.0;
        QTest::newRow("Persian digits") << QString::fromUtf8("[KALAFEE]*۲") << 2000.0;
        QTest::newRow("semicolon separator") << "MAX(1; 3)" << 3.0;
    }
    void evaluation()
    {
        QFETCH(QString, formula);
        QFETCH(double, value);
        QCOMPARE(EvaluateFormula(formula, SaleFormulaValues(1000, 200, 800, 4)), value);
    }

    void fractionalAndNegativeValuesAreFilledInExactly()
    {
        QCOMPARE(EvaluateFormula("[PISH]*10", SaleFormulaValues(0, 2999999.7, 0, 0)), 29999997.0);
        QCOMPARE(EvaluateFormula("[PISH]^2", SaleFormulaValues(0, -5, 0, 0)), 25.0);
        QCOMPARE(EvaluateFormula("[DLYDAY]*[insmfee]/1000", DelayFormulaValues(12, 1400000)), 16800.0);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("position");
        QTest::newRow("division by zero") << "[KALAFEE]/([GESTQTY]-4)"
                                          << QStringLiteral("تقسیم بر صفر در فرمول رخ داده است.") << 0;
        QTest::newRow("division by zero inside MIN") << "MIN(1/0, 5)"
                                                     << QStringLiteral("تقسیم بر صفر در فرمول رخ داده است.") << 0;
        QTest::newRow("unknown name") << "[KALAFEE]*rate"
                                      << QStringLiteral("عبارت «rate» شناخته شده نیست. (نویسه 11 فرمول)") << 11;
        QTest::newRow("token of another formula") << "[KALAFEE]*[DLYDAY]"
                                                  << QStringLiteral("عبارت «[DLYDAY]» در این فرمول تعریف نشده است. (نویسه 11 فرمول)")
                                                  << 11;
        QTest::newRow("missing bracket") << "([KALAFEE]-[PISH]*2"
                                         << QStringLiteral("پرانتز باز شده بسته نشده است. (نویسه 1 فرمول)") << 1;
        QTest::newRow("unexpected bracket") << "[KALAFEE])*2"
                                            << QStringLiteral("پرانتز «)» در این جا نابجاست. (نویسه 10 فرمول)") << 10;
        QTest::newRow("two operators") << "[KALAFEE]*/2"
                                       << QStringLiteral("عملگر «/» در این جا نابجاست. (نویسه 11 فرمول)") << 11;
        QTest::newRow("ends with an operator")
            << "[KALAFEE]*" << QStringLiteral("فرمول ناتمام است؛ پس از آخرین عملگر یا پرانتز، عدد یا عبارتی لازم است. (نویسه 10 فرمول)") << 10;
        QTest::newRow("missing operator") << "[KALAFEE] 2"
                                          << QStringLiteral("عدد یا عبارت «2» در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است. (نویسه 11 فرمول)")
                                          << 11;
        QTest::newRow("too few arguments") << "2*ROUND(2.5)"
                                           << QStringLiteral("تعداد آرگومان های تابع «ROUND» کمتر از حد لازم است. (نویسه 3 فرمول)") << 3;
        QTest::newRow("too many arguments") << "ABS(IF(1, 2, 3), 4)"
                                            << QStringLiteral("تعداد آرگومان های تابع «ABS» بیش از حد مجاز است. (نویسه 1 فرمول)") << 1;
        QTest::newRow("Persian letter") << QStringLiteral("[KALAFEE]*ب")
                                        << QStringLiteral("نویسه «ب» در فرمول مجاز نیست. (نویسه 11 فرمول)") << 11;
        QTest::newRow("empty") << " \r\n " << QStringLiteral("فرمول خالی است.") << 0;
        QTest::newRow("equals sign alone") << "=" << QStringLiteral("فرمول خالی است.") << 0;
    }
    void faults()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        QFETCH(int, position);
        try {
            EvaluateFormula(formula, SaleFormulaValues(1000, 200, 800, 4));
            QFAIL("no error");
        } catch (const FormulaError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.position(), position);
        }
        QVERIFY_THROWS_EXCEPTION(FormulaError, ApplyFormula(formula, SaleFormulaValues(1000, 200, 800, 4)));
    }

    void checkWhileTyping()
    {
        const QStringList sale{FormulaToken::Price, FormulaToken::Prepayment, FormulaToken::Financed, FormulaToken::Count};
        QCOMPARE(CheckFormula(kInstallment, sale), QString());
        QCOMPARE(CheckFormula(QString(), sale), QString());
        QCOMPARE(CheckFormula("[TASHILAT]/([GESTQTY]-1)", sale), QString()); // zero only with the sample figures
        QCOMPARE(CheckFormula("MAX([KALAFEE], (2", sale), QStringLiteral("پرانتز باز شده بسته نشده است. (نویسه 16 فرمول)"));
        QCOMPARE(CheckFormula("[INSMFEE]*[DLYDAY]", sale),
                 QStringLiteral("عبارت «[INSMFEE]» در این فرمول تعریف نشده است. (نویسه 1 فرمول)"));
        QCOMPARE(CheckFormula("[INSMFEE]*[DLYDAY]/100", {FormulaToken::DelayDays, FormulaToken::InstallmentFee}), QString());
    }
};

QTEST_MAIN(FormulaTest)
#include "tst_formula.moc"
