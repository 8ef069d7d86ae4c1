/*
 * Checks the number-in-words routine and the national code check, both of which read text.
 * NumberToWords takes trimmed runs of up to 15 Latin digits, gives an empty string for "00" and
 * for empty text, and gives one fixed refusal message for anything else. IsValidNationalCode is
 * tried on ten-digit codes, on shorter ones that it pads with leading zeros, and on text it must
 * refuse.
 */
#include "common/NationalCode.h"
#include "common/NumberToWords.h"

#include <QtTest>

class PersianTextTest : public QObject
{
    Q_OBJECT
private slots:
    void numberToWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << "0" << QStringLiteral("صفر");
        // Some expected strings end in a space and the round numbers do not; QCOMPARE is exact, so
        // this trailing space is part of what is checked.
        QTest::newRow("7") << "7" << QStringLiteral("هفت ");
        QTest::newRow("105") << "105" << QStringLiteral("یکصد و پنج ");
        QTest::newRow("1000") << "1000" << QStringLiteral("یک هزار");
        QTest::newRow("1010") << "1010" << QStringLiteral("یک هزار و ده ");
        QTest::newRow("1250000") << "1250000" << QStringLiteral("یک میلیون و دویست و پنجاه هزار");
        QTest::newRow("2000000000") << "2000000000" << QStringLiteral("دو میلیارد");
        QTest::newRow("00") << "00" << QString();
        QTest::newRow("empty") << "" << QString();
        // Blanks around the digits are trimmed before the number is read.
        QTest::newRow("blanks trimmed") << "  12 " << QStringLiteral("دوازده ");
        QTest::newRow("teens after hundreds") << "315" << QStringLiteral("سیصد و پانزده ");
        QTest::newRow("tens and ones") << "99" << QStringLiteral("نود و نه ");
        // Fifteen nines is the largest input accepted; the refusal test shows that 16 digits are
        // turned down.
        QTest::newRow("15 digits")
            << "999999999999999"
            << QStringLiteral("نهصد و نود و نه تریلیون و نهصد و نود و نه میلیارد و نهصد و نود و نه میلیون و نهصد و نود و نه "
                              "هزار و نهصد و نود و نه ");
    }
    void numberToWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(NumberToWords(text), words);
    }

    void numberToWordsRefusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("16 digits") << "1234567890123456";
        QTest::newRow("negative") << "-5";
        QTest::newRow("decimal") << "12.5";
        QTest::newRow("separators") << "1,000";
        // Only Latin digits are read; the same number written in Persian digits is refused.
        QTest::newRow("Persian digits") << QStringLiteral("۱۲۳");
    }
    void numberToWordsRefusesWhatItCannotWrite()
    {
        QFETCH(QString, text);
        QCOMPARE(NumberToWords(text), QStringLiteral("عدد مورد نظر بسیار بزرگ است و یا معتبر نیست"));
    }

    void nationalCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Ten equal digits pass the check.
        QTest::newRow("ten zeros") << "0000000000" << true;
        QTest::newRow("ten ones") << "1111111111" << true;
        QTest::newRow("valid") << "0499370899" << true;
        QTest::newRow("wrong check digit") << "0499370898" << false;
        QTest::newRow("9 digits padded") << "499370899" << true;
        // The expected value is computed from the padded form, so this row only checks that an
        // 8-digit code is read as if it had two leading zeros.
        QTest::newRow("8 digits padded") << "13468229" << IsValidNationalCode("0013468229");
        // Characters after the tenth are ignored, so this reads as the valid code 0499370899.
        QTest::newRow("extra characters ignored") << "0499370899xyz" << true;
        QTest::newRow("too short") << "1234567" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter inside") << "04993a0899" << false;
        QTest::newRow("Persian digits") << QStringLiteral("۰۴۹۹۳۷۰۸۹۹") << false;
        // A leading blank is not trimmed, unlike in NumberToWords, so this ten-character text is
        // refused.
        QTest::newRow("blank in front") << " 499370899" << false;
    }
    void nationalCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(IsValidNationalCode(code), valid);
    }

    void eightDigitCodeCheckedWithTwoZeros()
    {
        // r = sum mod 11 over 0,0,1,3,4,6,8,2,2 → check digit decides; both forms agree either way.
        for (const char *code : {"13468229", "13468220", "12345678"})
            QCOMPARE(IsValidNationalCode(QString::fromLatin1(code)), IsValidNationalCode(QStringLiteral("00") + code));
    }
};

QTEST_GUILESS_MAIN(PersianTextTest)
#include "tst_persiantext.moc"
