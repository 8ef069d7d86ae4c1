/*
 * Unit tests for InvoiceDraft that check how typed text becomes whole numbers and quantities, and
 * how lines sum into a total without passing MoneyBounds::kMaxAmount or wrapping 64 bits. They
 * also check which single problem a draft reports first, with its field and row, and that a stored
 * InvoiceRecord survives fromRecord followed by fillRecord. The helpers line() and fine() build
 * the inputs. fine() is a valid baseline that each problems_data row copies and then breaks in one
 * place. Each _data slot feeds the slot of the same name through QTest columns.
 */
#include "common/MoneyBounds.h"
#include "sales/InvoiceDraft.h"

#include <QtTest>
#include <limits>

namespace {
using Line = InvoiceDraft::Line;
using Field = InvoiceDraft::Field;
using Amount = std::optional<qint64>;
using Quantity = std::optional<double>;
// Bound shared with the production checks, so the edge rows below move with it instead of
// hard-coding a figure.
constexpr qint64 kMax = MoneyBounds::kMaxAmount;

// Only the quantity and unit price vary; the other three fields are fixed, so a test changes
// nothing but the two numbers that drive the total.
Line line(Quantity quantity, Amount price) { return Line{QStringLiteral("7"), QString(), QString(), quantity, price}; }

// A draft whose terms and lines are all readable.
InvoiceDraft fine()
{
    // Two lines summing to 2 × 5,000,000 + 1.5 × 1,500,000 = 12,250,000, one cheque with an
    // amount, and terms whose first value equals that sum; problem() on this draft reports
    // nothing.
    InvoiceDraft d;
    d.lines << line(2.0, 5'000'000) << line(1.5, 1'500'000);
    d.cheques << InvoiceDraft::Cheque{QStringLiteral("ملت"), QStringLiteral("مرکزی"), QStringLiteral("123-4"),
                                      QStringLiteral("998877"), 9'000'000};
    d.terms = {12'250'000, 2'250'000, 10, 1'000'000, 5};
    return d;
}
} // namespace

// QTest columns and QFETCH carry values through QVariant, which needs these types registered as
// metatypes.
Q_DECLARE_METATYPE(Amount)
Q_DECLARE_METATYPE(Quantity)
Q_DECLARE_METATYPE(InvoiceDraft)

class TestInvoiceDraft : public QObject
{
    Q_OBJECT
private slots:
    void typedNumbers_data();
    void typedNumbers();
    void itemsTotal_data();
    void itemsTotal();
    void problems_data();
    void problems();
    void recordRoundTrip();
    void removedFileLeavesNoGap();
};

void TestInvoiceDraft::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Amount>("whole");
    QTest::addColumn<Quantity>("quantity");
    // Empty and blank text read as 0 for both readers, not as a failure, so an untouched field
    // counts as zero.
    QTest::newRow("empty is zero") << QString() << Amount(0) << Quantity(0.0);
    QTest::newRow("blank is zero") << QStringLiteral("  ") << Amount(0) << Quantity(0.0);
    QTest::newRow("whole") << QStringLiteral("1500000") << Amount(1'500'000) << Quantity(1'500'000.0);
    // A fraction is a valid quantity but not a whole amount; the empty optional means "not a
    // number".
    QTest::newRow("fraction") << QStringLiteral("1.5") << Amount() << Quantity(1.5);
    QTest::newRow("words") << QStringLiteral("دو") << Amount() << Quantity();
    QTest::newRow("trailing letter") << QStringLiteral("12a") << Amount() << Quantity();
    // This is one past the largest qint64, so the whole-number reader refuses it, while a double
    // still holds it.
    QTest::newRow("past 64 bits") << QStringLiteral("9223372036854775808") << Amount() << Quantity(9223372036854775808.0);
    // Text that parses as infinity or NaN is refused as a quantity even though it is a valid
    // floating-point spelling.
    QTest::newRow("infinity") << QStringLiteral("inf") << Amount() << Quantity();
    QTest::newRow("not a number") << QStringLiteral("nan") << Amount() << Quantity();
}

void TestInvoiceDraft::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(Amount, whole);
    QFETCH(Quantity, quantity);
    QCOMPARE(InvoiceDraft::readWholeNumber(typed), whole);
    QCOMPARE(InvoiceDraft::readQuantity(typed), quantity);
}

void TestInvoiceDraft::itemsTotal_data()
{
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<Amount>("total");
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    QTest::newRow("none") << QList<Line>{} << Amount(0);
    QTest::newRow("whole and fractional quantities")
        << QList<Line>{line(2.0, 5'000'000), line(1.5, 1'500'000)} << Amount(12'250'000);
    // kMax - 1 + 1 = kMax: reaching the bound exactly is allowed; one more rial in the next row
    // makes the total empty.
    QTest::newRow("exactly the largest amount") << QList<Line>{line(1.0, kMax - 1), line(1.0, 1)} << Amount(kMax);
    QTest::newRow("one rial past the largest amount") << QList<Line>{line(1.0, kMax), line(1.0, 1)} << Amount();
    // Each line fits in 64 bits; their sum would wrap to a negative figure that looks small.
    QTest::newRow("sum wraps") << QList<Line>{line(1.0, big / 2 + 1), line(1.0, big / 2 + 1)} << Amount();
    // 2 × qint64 max overflows while a single line is being multiplied, before any summing.
    QTest::newRow("a line past 64 bits") << QList<Line>{line(2.0, big)} << Amount();
    // A line with no number makes the whole total empty rather than silently counting it as zero.
    QTest::newRow("a line with no number") << QList<Line>{line(2.0, 10), line(Quantity(), 10)} << Amount();
    // A negative quantity subtracts: 2 × 100 + (-1) × 50 = 150.
    QTest::newRow("a returned line counts against the others") << QList<Line>{line(2.0, 100), line(-1.0, 50)} << Amount(150);
}

void TestInvoiceDraft::itemsTotal()
{
    QFETCH(QList<Line>, lines);
    QFETCH(Amount, total);
    InvoiceDraft d;
    d.lines = lines;
    QCOMPARE(d.itemsTotal(), total);
}

void TestInvoiceDraft::problems_data()
{
    QTest::addColumn<InvoiceDraft>("draft");
    // The message is compared exactly, so any change to the wording of a production message must
    // be copied here.
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("row");

    QTest::newRow("fine") << fine() << QString() << int(Field::None) << -1;

    InvoiceDraft d = fine();
    d.terms.total.reset();
    // Both the total and a line are broken; the expected Total field shows that the terms are
    // checked first.
    d.lines[1].unitPrice.reset();
    // The terms are named before the lines.
    QTest::newRow("total no number, bad line") << d << QStringLiteral("جمع مبلغ کل باید عدد صحیح باشد. لطفاً اصلاح نمایید.")
                                               << int(Field::Total) << -1;
    d = fine();
    // One past the bound gives the shared amount message naming the prepayment, not the "must be a
    // whole number" message.
    d.terms.prepayment = kMax + 1;
    QTest::newRow("prepayment past the bound") << d << MoneyBounds::amountMessage(QStringLiteral("مبلغ پیش پرداخت"))
                                               << int(Field::Prepayment) << -1;
    d = fine();
    // A count that does not fit in int is reported as not a whole number, not as too many
    // installments.
    d.terms.installmentCount = qint64(INT_MAX) + 1;
    QTest::newRow("count past int") << d << QStringLiteral("تعداد اقساط باید عدد صحیح باشد. لطفاً اصلاح نمایید.")
                                    << int(Field::InstallmentCount) << -1;
    d = fine();
    // Within int but past kMaxInstallments, the count gets its own bound message.
    d.terms.installmentCount = MoneyBounds::kMaxInstallments + 1;
    QTest::newRow("too many installments") << d << MoneyBounds::installmentCountMessage() << int(Field::InstallmentCount)
                                           << -1;
    d = fine();
    d.terms.payDay.reset();
    QTest::newRow("pay day no number") << d << QStringLiteral("روز پرداخت اقساط باید عدد صحیح باشد. لطفاً اصلاح نمایید.")
                                       << int(Field::PayDay) << -1;
    d = fine();
    d.lines[1].unitPrice.reset();
    // Messages number rows from 1 while the reported row index is 0-based: the second line is row
    // 1 here and "2" in the text.
    QTest::newRow("second line's price") << d << QStringLiteral("تعداد یا فی کالای ردیف 2 عدد معتبر نیست. لطفاً اصلاح نمایید.")
                                         << int(Field::LinePrice) << 1;
    d = fine();
    d.lines[0].quantity.reset();
    // With both values of one line broken, the quantity is the field reported.
    d.lines[0].unitPrice.reset();
    QTest::newRow("first line's quantity and price")
        << d << QStringLiteral("تعداد یا فی کالای ردیف 1 عدد معتبر نیست. لطفاً اصلاح نمایید.") << int(Field::LineQuantity) << 0;
    d = fine();
    // Each line is readable, but 12,250,000 + kMax passes the bound, so the problem is on Lines
    // with no particular row (-1).
    d.lines << line(1.0, kMax);
    QTest::newRow("lines past the bound") << d << MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل")) << int(Field::Lines)
                                          << -1;
    d = fine();
    // The second cheque has no amount; the problem points at cheque row index 1.
    d.cheques << InvoiceDraft::Cheque{QStringLiteral("سپه"), {}, {}, QStringLiteral("5"), Amount()};
    QTest::newRow("second cheque's amount") << d << QStringLiteral("مبلغ چک ردیف 2 عدد معتبر نیست. لطفاً اصلاح نمایید.")
                                            << int(Field::ChequeAmount) << 1;
}

void TestInvoiceDraft::problems()
{
    QFETCH(InvoiceDraft, draft);
    QFETCH(QString, message);
    QFETCH(int, field);
    QFETCH(int, row);
    // problem() returns one problem at a time; an empty message with Field::None and row -1 means
    // the draft is valid.
    const InvoiceDraft::Problem p = draft.problem();
    QCOMPARE(p.message, message);
    QCOMPARE(int(p.field), field);
    QCOMPARE(p.row, row);
}

void TestInvoiceDraft::recordRoundTrip()
{
    InvoiceRecord stored;
    stored.number = 41;
    // The stored total (12,000,000) differs from the lines' sum (12,250,000), as when a user types
    // over the total.
    stored.total = 12'000'000;
    stored.prepayment = 2'000'000;
    stored.installmentCount = 10;
    stored.installmentFee = 1'000'000;
    stored.payDay = 5;
    // InvoiceItem takes the row, the article code, the quantity and the unit fee, in that order.
    stored.items << InvoiceItem{1, QStringLiteral("7"), 2, 5'000'000} << InvoiceItem{2, QStringLiteral("8"), 1.5, 1'500'000};
    stored.cheques << InvoiceCheque{1, QStringLiteral("ملت"), QStringLiteral("مرکزی"), QStringLiteral("1"), QStringLiteral("2"),
                                    9'000'000};
    stored.files << InvoiceFile{1, QStringLiteral("a.png"), QStringLiteral("/x/a.png")};

    const InvoiceDraft d = InvoiceDraft::fromRecord(stored);
    // A record loaded from storage must itself be valid, or an unchanged invoice could not be
    // saved again.
    QVERIFY(d.problem().isNone());
    QCOMPARE(d.itemsTotal(), Amount(12'250'000));
    InvoiceRecord again;
    again.number = stored.number;
    // fillRecord writes into an existing record, so the number is set first; the fields compared
    // below come back from the draft.
    d.fillRecord(again);
    // The draft keeps the typed total instead of recomputing it from the lines, so 12,000,000
    // survives.
    QCOMPARE(again.total, stored.total); // the typed-over total stays as it was
    QCOMPARE(again.items, stored.items);
    QCOMPARE(again.cheques, stored.cheques);
    QCOMPARE(again.files, stored.files);
    QCOMPARE(again.installmentCount, stored.installmentCount);
    QCOMPARE(again.payDay, stored.payDay);
}

void TestInvoiceDraft::removedFileLeavesNoGap()
{
    InvoiceDraft d;
    // Files are kept in order of adding; removeFile takes a 0-based index.
    d.addFile(QStringLiteral("a.png"), QStringLiteral("/x/a.png"));
    d.addFile(QStringLiteral("b.png"), QStringLiteral("/x/b.png"));
    d.addFile(QStringLiteral("c.png"), QStringLiteral("/x/c.png"));
    d.removeFile(0);
    // An index past the end is ignored and leaves the list as it was.
    d.removeFile(7); // out of range: nothing happens
    InvoiceRecord r;
    d.fillRecord(r);
    // Stored file IDs are renumbered from 1 in list order, so removing the first file leaves b.png
    // as 1 and c.png as 2.
    QCOMPARE(r.files, (QList<InvoiceFile>{{1, QStringLiteral("b.png"), QStringLiteral("/x/b.png")},
                                          {2, QStringLiteral("c.png"), QStringLiteral("/x/c.png")}}));
}

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestInvoiceDraft)
#include "tst_invoicedraft.moc"
