// The bounds every screen checks amounts and counts against, and the checked sums.
#include "common/MoneyBounds.h"

#include <QtTest>
#include <limits>

using QList64 = QList<qint64>;

class MoneyBoundsTest : public QObject
{
    Q_OBJECT
private slots:
    // Sums near 2^63 are either exact or reported, never wrapped: checked against 128-bit arithmetic.
    void sumsNearTheLimit_data()
    {
        // These are 2^63 - 1 and -2^63, the ends of the range that Sum works in.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::addColumn<QList64>("values");
        QTest::newRow("max alone") << QList64{max};
        // max plus 1 goes past the top by one and must be reported.
        QTest::newRow("max plus 1") << QList64{max, 1};
        QTest::newRow("max minus 1 plus 1") << QList64{max - 1, 1};
        // max / 2 is 4611686018427387903, so the first two values add to exactly max and the final
        // 1 overflows.
        QTest::newRow("two halves and 1") << QList64{max / 2 + 1, max / 2, 1};
        // 1.8e19 is above max, which is about 9.22e18.
        QTest::newRow("9e18 twice") << QList64{9'000'000'000'000'000'000, 9'000'000'000'000'000'000};
        QTest::newRow("min minus 1") << QList64{min, -1};
        // The exact sum comes back into range at the end, but Sum must still report the overflow:
        // once overflowed, it stays so.
        QTest::newRow("overflow then back") << QList64{max, 1, -1};
        // 9223 × 10^15 = 9.223e18 still fits under max and 9224 × 10^15 does not, so the last
        // amount tips the sum over.
        QTest::newRow("9223 amounts of 10^15") << QList64(9223, MoneyBounds::kMaxAmount);
        QTest::newRow("9224 amounts of 10^15") << QList64(9224, MoneyBounds::kMaxAmount);
    }
    void sumsNearTheLimit()
    {
        QFETCH(QList64, values);
        MoneyBounds::Sum sum;
        __int128 exact = 0;
        bool left = false; // the exact running sum left 64 bits at some step
        // Each value goes both into Sum and into the 128-bit sum, which cannot overflow at these
        // sizes.
        for (qint64 v : values) {
            sum += v;
            exact += v;
            // left is sticky, matching what overflowed() is expected to report.
            left = left || exact > std::numeric_limits<qint64>::max() || exact < std::numeric_limits<qint64>::min();
        }
        QCOMPARE(sum.overflowed(), left);
        // value() must hold the number only when no step overflowed, and be empty otherwise.
        if (!left)
            QCOMPARE(*sum.value(), qint64(exact));
        else
            QVERIFY(!sum.value());
        // Rows with two values also test add and multiply on the same pair; add must succeed
        // exactly when the sum never left 64 bits.
        if (values.size() == 2) {
            const std::optional<qint64> two = MoneyBounds::add(values[0], values[1]);
            QCOMPARE(bool(two), !left);
            // Two 64-bit values multiply to at most 126 bits, so this product is exact: 9e18 ×
            // 9e18 is 8.1e37, far past max, and multiply must be empty.
            const __int128 product = __int128(values[0]) * values[1];
            const bool fits = product <= std::numeric_limits<qint64>::max() && product >= std::numeric_limits<qint64>::min();
            QCOMPARE(bool(MoneyBounds::multiply(values[0], values[1])), fits);
        }
    }

    void bounds_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("isAmount");
        QTest::addColumn<bool>("isCount"); // under the default bound
        QTest::newRow("0") << qint64(0) << true << true;
        QTest::newRow("1") << qint64(1) << true << true;
        QTest::newRow("120") << qint64(120) << true << true;
        // 120 is the default count bound, and 121 is the first count above it.
        QTest::newRow("121") << qint64(121) << true << false;
        QTest::newRow("2^31-1") << qint64(2147483647) << true << false;
        QTest::newRow("-1") << qint64(-1) << false << false;
        // 10^15 is the largest amount; one more is refused.
        QTest::newRow("10^15") << qint64(1'000'000'000'000'000) << true << false;
        QTest::newRow("10^15+1") << qint64(1'000'000'000'000'001) << false << false;
        QTest::newRow("9e18") << qint64(9'000'000'000'000'000'000) << false << false;
    }
    void bounds()
    {
        QFETCH(qint64, value);
        QFETCH(bool, isAmount);
        QFETCH(bool, isCount);
        QCOMPARE(MoneyBounds::isAmount(value), isAmount);
        QCOMPARE(MoneyBounds::isInstallmentCount(value), isCount);
    }

    // A shop's own bound is held to the ceiling; 0 means the default.
    void installmentLimitOfAShop_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("default, 120") << 0 << qint64(120) << true;
        QTest::newRow("default, 121") << 0 << qint64(121) << false;
        QTest::newRow("raised to 360, 360") << 360 << qint64(360) << true;
        QTest::newRow("raised to 360, 361") << 360 << qint64(361) << false;
        // A chosen bound of 1000 is cut to the ceiling of 360, so 361 is refused here as well.
        QTest::newRow("asked 1000, held at 360") << 1000 << qint64(361) << false;
        QTest::newRow("lowered to 24, 25") << 24 << qint64(25) << false;
    }
    void installmentLimitOfAShop()
    {
        QFETCH(int, chosen);
        QFETCH(qint64, count);
        QFETCH(bool, allowed);
        QCOMPARE(MoneyBounds::isInstallmentCount(count, chosen), allowed);
        // Whatever bound applies, the message must show its number, e.g. 120 for a chosen 0.
        QVERIFY(MoneyBounds::installmentCountMessage(chosen).contains(QString::number(MoneyBounds::installmentLimit(chosen))));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(MoneyBoundsTest)
#include "tst_moneybounds.moc"
