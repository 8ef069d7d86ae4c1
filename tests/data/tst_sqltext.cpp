/*
 * Tests how the Sql helpers carry texts and numbers into and out of a TestEnvironment database.
 * Lone UTF-16 surrogates must be stripped on the way in, both through run() and through prepare()
 * with exec(). Null and empty texts must stay apart. Sql::text must turn stored numbers into texts
 * that keep every decimal and read back as the same number. Each test function makes its own
 * TestEnvironment, so rows written in one do not reach another.
 */
#include "TestEnvironment.h"
#include "data/Sql.h"

#include <QtTest>

// How texts and numbers travel through the SQL helpers.
class SqlTextTest : public QObject
{
    Q_OBJECT
private slots:
    void loneSurrogatesAreDroppedWhenStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A high and a low surrogate, which together make one character beyond the 16-bit range.
        const QChar high(0xD83D), low(0xDE00);
        const QString smile = QString(high) + low;
        QTest::newRow("high before a letter") << QString(QStringLiteral("سلا") + high + QStringLiteral("م")) << QStringLiteral("سلام");
        QTest::newRow("high at the end") << QString(QStringLiteral("abc") + high) << QStringLiteral("abc");
        QTest::newRow("low alone") << QString(QStringLiteral("a") + low + QStringLiteral("b")) << QStringLiteral("ab");
        // Only the second high has a low after it, so the first high is dropped and the pair
        // survives.
        QTest::newRow("two highs then a low") << QString(QString(high) + high + low) << smile;
        QTest::newRow("pair kept") << QString(QStringLiteral("x") + smile + QStringLiteral("y")) << QString(QStringLiteral("x") + smile + QStringLiteral("y"));
        QTest::newRow("persian unchanged") << QStringLiteral("فروشگاه آریا") << QStringLiteral("فروشگاه آریا");
    }
    void loneSurrogatesAreDroppedWhenStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Checked on the helper itself first, then through the database.
        QCOMPARE(Sql::withoutLoneSurrogates(typed), stored);

        TestEnvironment env;
        // Both ways of binding: values handed to run() and values bound to a prepared query.
        Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (1, ?)", {typed});
        QSqlQuery insert = Sql::prepare(env.db(), "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (2, ?)");
        insert.addBindValue(typed);
        Sql::exec(insert);
        // Both rows, written the two different ways, must hold the same stripped text.
        for (int code : {1, 2}) {
            const QString back = Sql::scalar(env.db(), "SELECT ARTG_Name FROM ArticleGroups WHERE ARTG_Code = ?", {code}).toString();
            QCOMPARE(back, stored);
            // The same text finds the row again.
            QCOMPARE(Sql::scalar(env.db(), "SELECT ARTG_Code FROM ArticleGroups WHERE ARTG_Name = ? AND ARTG_Code = ?",
                                 {typed, code}).toInt(), code);
        }
    }

    void nullAndEmptyTextsStayAsTheyAre()
    {
        TestEnvironment env;
        // A null QString value must be stored as NULL.
        Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (1, ?)", {QVariant(QMetaType(QMetaType::QString))});
        // An empty, non-null text must be stored as empty text, not turned into NULL.
        Sql::run(env.db(), "INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (2, ?)", {QString(QLatin1String(""))});
        QVERIFY(Sql::scalar(env.db(), "SELECT ARTG_Name FROM ArticleGroups WHERE ARTG_Code = 1").isNull());
        QCOMPARE(Sql::scalar(env.db(), "SELECT typeof(ARTG_Name) FROM ArticleGroups WHERE ARTG_Code = 2").toString(),
                 QStringLiteral("text"));
    }

    void numbersReadAsTextKeepEveryDecimal_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("four decimals") << QVariant(1500.1234) << "1500.1234";
        QTest::newRow("one decimal") << QVariant(2.5) << "2.5";
        QTest::newRow("small fraction") << QVariant(0.001) << "0.001";
        QTest::newRow("negative") << QVariant(-7.125) << "-7.125";
        // A whole double must be shown without a decimal part.
        QTest::newRow("whole double") << QVariant(45000000.0) << "45000000";
        // An integer beyond 32-bit range must come back with all its digits.
        QTest::newRow("integer") << QVariant(qint64(123456789012345)) << "123456789012345";
    }
    void numbersReadAsTextKeepEveryDecimal()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        TestEnvironment env;
        Sql::run(env.db(), "INSERT INTO Articles (ART_Code, ART_Fee) VALUES (1, ?)", {stored});
        // run() hands back the executed query, ready to be read.
        QSqlQuery q = Sql::run(env.db(), "SELECT ART_Fee FROM Articles");
        QVERIFY(q.next());
        QCOMPARE(Sql::text(q.value(0)), text);
        // What is shown reads back as the very number stored.
        QCOMPARE(Sql::text(q.value(0)).toDouble(), stored.toDouble());
    }
};

QTEST_MAIN(SqlTextTest)
#include "tst_sqltext.moc"
