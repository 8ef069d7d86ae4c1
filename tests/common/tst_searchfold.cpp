/*
 * Data-driven checks of SearchFold::fold. Each row pairs an input with the exact string fold must
 * return. The rows cover Persian and Arabic-Indic digits turned into ASCII digits, Arabic letter
 * forms turned into their Persian forms, removal of joiners, direction marks, tatweel and vowel
 * signs, and lowering of ASCII letters only. A separate case passes Qt::CaseSensitive, which keeps
 * ASCII case while the rest of the folding still happens.
 */
#include "common/SearchFold.h"

#include <QtTest>

class SearchFoldTest : public QObject
{
    Q_OBJECT
private slots:
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Even in text that is otherwise left alone, the Persian digit is folded, so the expected
        // side differs by that one character.
        QTest::newRow("Persian text unchanged") << QStringLiteral("کریمی ۱") << QStringLiteral("کریمی 1");
        QTest::newRow("Arabic yeh, alef maksura and kaf") << QStringLiteral("\u0643ريم\u0649") << QStringLiteral("کریمی");
        QTest::newRow("Persian digits") << QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹") << QStringLiteral("09123456789");
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("0123456789");
        QTest::newRow("half-space removed") << QStringLiteral("می\u200Cخواهم") << QStringLiteral("میخواهم");
        QTest::newRow("zero-width and direction marks removed")
            << QStringLiteral("\u200F۱۲\u200E/\u200B۳\u200D\u202B۴\u202C\u2067۵\u2069\uFEFF\u061C")
            << QStringLiteral("12/345");
        QTest::newRow("tatweel and vowel signs removed") << QStringLiteral("مُحَمّـــد") << QStringLiteral("محمد");
        QTest::newRow("ASCII lowered") << QStringLiteral("Ali@Example.IR") << QStringLiteral("ali@example.ir");
        QTest::newRow("other letters keep their case") << QStringLiteral("ÉЖ") << QStringLiteral("ÉЖ");
        // Leading and trailing spaces, quotes, % and _ come back as they went in, so fold does no
        // trimming.
        QTest::newRow("spaces and signs kept") << QStringLiteral(" a%_\"b ") << QStringLiteral(" a%_\"b ");
        // Input made only of removed marks folds to nothing. The null QString on the right
        // compares equal to an empty result, because QString equality treats null and empty alike.
        QTest::newRow("only marks") << QStringLiteral("\u200C\u200F") << QString();
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(SearchFold::fold(text), folded);
    }

    void foldKeepingCase()
    {
        QCOMPARE(SearchFold::fold(QStringLiteral("Ali ي۱\u200C"), Qt::CaseSensitive), QStringLiteral("Ali ی1"));
    }
};

QTEST_GUILESS_MAIN(SearchFoldTest)
#include "tst_searchfold.moc"
