// The reports screen's printed lists and the customer statement, written to PDF and read back:
// rows in list order, each once, over several sheets with the column headings on each; the
// printed totals those of the screen.
#include "PdfText.h"
#include "PrintSamples.h"
#include "PrintedPages.h"
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "reports/ArrearsListStore.h"
#include "reports/CustomerStatementStore.h"
#include "reports/InvoiceStateListStore.h"
#include "reports/ReportTemplate.h"

#include <QApplication>
#include <QtTest>

using namespace ReportRows;

namespace {
// Customer keys, used both to seed the rows and as the digits searched for in the printed text.
const qint64 kAli = 1111111111, kSara = 2222222222, kReza = 3333333333;

// Forwards to the four-argument printedPages with ReportTemplate::reportBase() as the template
// base, so each test names only the page; the result holds one text per printed sheet.
QStringList printedPages(const QSqlDatabase &db, const QString &page, const QVariantMap &data)
{
    return printedPages(db, ReportTemplate::reportBase(), page, data);
}

// Every sheet carries the shop, the page's headings and its place among the sheets.
void checkSheets(const QStringList &pages, const QStringList &headings)
{
    // The index is zero-based, so sheet i is expected to read i + 1 of pages.size(): on three
    // sheets the second must carry 2 and 3.
    for (int i = 0; i < pages.size(); ++i) {
        // The same letterhead text must appear on every sheet, not only the first.
        QVERIFY(PdfText::has(pages.at(i), QStringLiteral("فروشگاه لوازم خانگی وانتور")));
        // The failure message carries the zero-based index of the sheet that lacks its own page
        // line.
        QVERIFY2(PdfText::has(pages.at(i), QStringLiteral("صفحه : %1 از : %2").arg(i + 1).arg(pages.size())),
                 qPrintable(QString::number(i)));
        // Every heading is checked on every sheet, since a list that breaks over sheets has to
        // repeat its column headings.
        for (const QString &h : headings)
            QVERIFY2(PdfText::has(pages.at(i), h), qPrintable(h + QStringLiteral(" on sheet ") + QString::number(i + 1)));
    }
}

// Three customers with 30 unpaid rows each (due dates all distinct), one paid row, one row due
// after "today" (1402/05/10).
QStringList seedLongArrears(const QSqlDatabase &db)
{
    customer(db, kAli, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
    // The apostrophe in this surname checks that quoting survives into the print (see the checks
    // after the order loop).
    customer(db, kSara, QStringLiteral("سارا"), QStringLiteral("O'Neil"), QStringLiteral("021-2"), QStringLiteral("0913"));
    // Double quotes in the surname, and no phone numbers given for this customer.
    customer(db, kReza, QStringLiteral("رضا"), QStringLiteral("\"کاظمی\""));
    // The due dates in the order they are seeded, which is also the order the printed list must
    // show.
    QStringList dues;
    // Installment ids are given explicitly and count up across all three customers.
    int id = 1;
    const qint64 customers[] = {kAli, kSara, kReza};
    for (int c = 0; c < 3; ++c) {
        // One invoice per customer, numbered 10, 11 and 12.
        invoice(db, 10 + c, customers[c], true);
        for (int r = 1; r <= 30; ++r) {
            // i runs from 0 to 89 across all customers, so every date below is distinct.
            const int i = c * 30 + r - 1;
            // Month is 1 + i / 28 and day is 1 + i % 28, zero-padded: i = 0 gives 1401/01/01, i =
            // 27 gives 1401/01/28, i = 28 gives 1401/02/01 and i = 89 gives 1401/04/06. Days never
            // pass 28, and the dates rise with i, so a string search can check their order.
            const QString due = QStringLiteral("1401/%1/%2").arg(1 + i / 28, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            // 90 unpaid rows of 1,250,000 each, which makes the 112,500,000 total checked later.
            installment(db, 10 + c, customers[c], r, due, 1250000, Unpaid, {}, id++);
            dues << due;
        }
    }
    // A paid row, which must not appear in the arrears.
    installment(db, 10, kAli, 31, QStringLiteral("1401/12/01"), 9990000, Paid, {}, id++);
    // Unpaid but due 1402/05/11, one day after the filter's "today", so it must also stay out.
    installment(db, 11, kSara, 31, QStringLiteral("1402/05/11"), 8880000, Unpaid, {}, id++);
    // Only the 90 expected dates are returned; the two excluded rows are checked separately.
    return dues;
}
} // namespace

class TestPrintedLists : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the cases: it installs the look on the running QApplication and points
    // templates at the folder given at build time.
    void initTestCase()
    {
        // The dereference relies on the running application being a QApplication.
        AppLook::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        ReportTemplate::setFolder(QStringLiteral(VX_REPORT_TEMPLATE_DIR));
    }

    void arrearsRunOverSheetsInListOrderWithTheirTotal()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        const QStringList dues = seedLongArrears(env.db());
        // "Today" is fixed at 1402/05/10 rather than taken from the clock, so the row due
        // 1402/05/11 is excluded on any day.
        const ArrearsFilter filter = ArrearsFilter::forPeriod(ArrearsFilter::UpToToday, QStringLiteral("1402/05/10"));
        // The caption of the chosen period, which must appear on the first sheet after the range
        // label.
        const QString caption = ArrearsFilter::periodCaptions().at(ArrearsFilter::UpToToday);
        // The store builds the page's data from the same filter the screen uses, and printedPages
        // renders it and splits the text by sheet.
        const QStringList pages = printedPages(env.db(), ArrearsListStore::page(), ArrearsListStore(env.db()).pageData(filter, caption));
        // 90 rows are expected to need at least three sheets, so the order and heading checks
        // cross sheet breaks.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        checkSheets(pages, {QStringLiteral("لیست معوقات"), QStringLiteral("کدملی مشتری"), QStringLiteral("شماره های تماس"),
                            QStringLiteral("تاریخ قسط"), QStringLiteral("مبلغ کل اقساط"), QStringLiteral("شماره فاکتور")});

        // Each due date once, in the list's order, wherever the sheets break.
        const QString all = PdfText::simplified(pages.join(QLatin1Char(' ')));
        // A search cursor: each date must be found after the end of the previous one, which
        // enforces list order, and the count of one catches a row repeated at a sheet break.
        qsizetype at = 0;
        for (const QString &due : dues) {
            const qsizetype found = all.indexOf(due, at);
            QVERIFY2(found >= 0, qPrintable(due + QStringLiteral(" missing or out of order")));
            QCOMPARE(all.count(due), 1);
            at = found + due.size();
        }
        QVERIFY(!all.contains(QStringLiteral("1401/12/01"))); // paid
        QVERIFY(!all.contains(QStringLiteral("1402/05/11"))); // not due yet
        // The apostrophe and the double quotes come through unchanged.
        QVERIFY(PdfText::has(all, QStringLiteral("O'Neil")));
        QVERIFY(PdfText::has(all, QStringLiteral("\"کاظمی\"")));
        // The contact column joins the numbers with slashes.
        QVERIFY(PdfText::has(all, QStringLiteral("021-1/0912/09350000000")));

        // The printed total is the screen's: 90 rows of 1,250,000 rials.
        const qint64 screenTotal = ArrearsListStore(env.db()).total(filter);
        // 90 × 1,250,000 = 112,500,000; checking the screen's figure first makes the printed check
        // below a comparison with the screen.
        QCOMPARE(screenTotal, qint64(112500000));
        // (pdftotext gives the parentheses of "(ریال)" mirrored, so the label is read up to them.)
        QVERIFY2(PdfText::has(pages.last(), QStringLiteral("جمع کل معوقات")), qPrintable(PdfText::words(pages.last()).right(500)));
        // The amount with thousands separators, followed by totalWords of the same total, so the
        // printed wording is the store's.
        QVERIFY(PdfText::has(pages.last(), QStringLiteral("112,500,000 ") + ArrearsListStore::totalWords(screenTotal)));
        QVERIFY(PdfText::has(pages.first(), QStringLiteral("بازه : ") + caption));
    }

    void aCustomerWithoutArrearsPrintsTheHeadingsOnly()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        seedLongArrears(env.db());
        // A fourth customer with no invoices or installments.
        customer(env.db(), 4444444444, QStringLiteral("بی"), QStringLiteral("قسط"));
        const ArrearsFilter filter =
            ArrearsFilter::forPeriod(ArrearsFilter::UpToToday, QStringLiteral("1402/05/10"), QStringLiteral("4444444444"));
        const QStringList pages = printedPages(env.db(), ArrearsListStore::page(), ArrearsListStore(env.db()).pageData(filter));
        // An empty list still prints one sheet, with headings but no total line and no rows.
        QCOMPARE(pages.size(), 1);
        checkSheets(pages, {QStringLiteral("لیست معوقات"), QStringLiteral("تاریخ قسط")});
        QVERIFY(!PdfText::has(pages.first(), QStringLiteral("جمع کل معوقات")));
        // Every seeded due date begins with "1401/", so none of them was printed.
        QVERIFY(!pages.first().contains(QStringLiteral("1401/")));
    }

    void invoiceListsByState_data()
    {
        // The state goes in as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        // Invoice 10: in progress (one of its rows unpaid); 11: not installmented; 12: closed.
        QTest::newRow("in progress")
            << int(InvoiceStateListStore::InProgress)
            << QStringList{"لیست فاکتورهای در جریان", "تعداد کل اقساط", "تعداد مانده", "مانده کل اقساط", "روز پرداخت",
                           "علی رضایی", "1111111111", "10,000,000", "2,000,000"}
            << QStringList{"سارا", "رضا"};
        // Invoice 11 has no installments at all.
        QTest::newRow("not installmented")
            << int(InvoiceStateListStore::NotInstallmented)
            << QStringList{"لیست فاکتورهای تقسیط نشده", "مانده کل اقساط", "مبلغ هر قسط", "سارا O'Neil", "2222222222"}
            << QStringList{"علی", "رضا"};
        // Invoice 12 has every row paid.
        QTest::newRow("closed")
            << int(InvoiceStateListStore::Closed)
            << QStringList{"لیست فاکتورهای بسته شده", "اقساط پرداخت شده", "مبلغ هر قسط", "3333333333"}
            << QStringList{"علی", "سارا"};
    }
    void invoiceListsByState()
    {
        QFETCH(int, state);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        TestEnvironment env;
        PrintSamples::settings(env.db());
        customer(env.db(), kAli, QStringLiteral("علی"), QStringLiteral("رضایی"));
        customer(env.db(), kSara, QStringLiteral("سارا"), QStringLiteral("O'Neil"));
        customer(env.db(), kReza, QStringLiteral("رضا"), QStringLiteral("کاظمی"));
        // One payment reused for every paid row in this case.
        const Payment paid{2000000, 0, 0, QStringLiteral("1402/01/15"), QStringLiteral("10:00:00"), QStringLiteral("T"), QStringLiteral("نقدی")};
        invoice(env.db(), 10, kAli, true);
        // Invoice 10 has row 0 paid and row 1 unpaid, so 2,000,000 remains.
        installment(env.db(), 10, kAli, 0, QStringLiteral("1402/01/15"), 2000000, Paid, paid);
        installment(env.db(), 10, kAli, 1, QStringLiteral("1402/02/05"), 2000000);
        // Invoice 11 is seeded with the flag false and without rows.
        invoice(env.db(), 11, kSara, false);
        invoice(env.db(), 12, kReza, true);
        // Both rows of invoice 12 are paid.
        installment(env.db(), 12, kReza, 0, QStringLiteral("1402/01/15"), 2000000, Paid, paid);
        installment(env.db(), 12, kReza, 1, QStringLiteral("1402/02/05"), 2000000, Paid, paid);

        const auto s = InvoiceStateListStore::State(state);
        const QStringList pages = printedPages(env.db(), InvoiceStateListStore::page(s), InvoiceStateListStore(env.db()).pageData(s));
        // Three invoices fit on one sheet.
        QCOMPARE(pages.size(), 1);
        checkSheets(pages, {QStringLiteral("ردیف"), QStringLiteral("شماره فاکتور"), QStringLiteral("مبلغ کل فاکتور")});
        // On failure all the sheet's words are shown to locate the difference.
        for (const QString &text : shown)
            QVERIFY2(PdfText::has(pages.first(), text), qPrintable(text + QStringLiteral("\n in: ") + PdfText::words(pages.first())));
        // The other customers' first names must be absent, which shows each list keeps only its
        // own state.
        for (const QString &text : notShown)
            QVERIFY2(!PdfText::has(pages.first(), text), qPrintable(text));
    }

    void statementShowsEveryRowAndItsSums()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        customer(env.db(), kAli, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
        invoice(env.db(), 7, kAli, true);
        // Row 0 is paid in full on its due date.
        installment(env.db(), 7, kAli, 0, QStringLiteral("1402/01/15"), 2000000, Paid,
                    {2000000, 0, 0, QStringLiteral("1402/01/15"), QStringLiteral("10:00:00"), QStringLiteral("TR-1"), QStringLiteral("نقدی")});
        // Row 1 is paid 13 days after its 1402/02/05 due date, 2,130,000 in all, that is 130,000
        // above the 2,000,000 due.
        installment(env.db(), 7, kAli, 1, QStringLiteral("1402/02/05"), 2000000, Paid,
                    {2130000, 13, 130000, QStringLiteral("1402/02/18"), QStringLiteral("11:30:00"), QStringLiteral("TR-2"), QStringLiteral("کارت")});
        // Row 2 stays unpaid.
        installment(env.db(), 7, kAli, 2, QStringLiteral("1402/03/05"), 2000000);

        const QStringList pages = printedPages(env.db(), CustomerStatementStore::page(),
                                               CustomerStatementStore(env.db()).pageData(QString::number(kAli)));
        QCOMPARE(pages.size(), 1);
        checkSheets(pages, {QStringLiteral("صورت وضعیت پرداخت های مشتری"), QStringLiteral("روز دیرکرد"),
                            QStringLiteral("کد رهگیری"), QStringLiteral("مبلغ پرداختی"), QStringLiteral("مانده")});
        const QString text = pages.first();
        // Totals: 3 × 2,000,000 = 6,000,000 due and 2,000,000 + 2,130,000 = 4,130,000 paid; the
        // remainder is the unpaid row's 2,000,000, not 6,000,000 − 4,130,000, so the extra 130,000
        // does not reduce it.
        for (const QString &s : {QStringLiteral("کدملی مشتری : 1111111111"), QStringLiteral("نام مشتری : علی رضایی"),
                                 QStringLiteral("تلفن مشتری : 021-1"), QStringLiteral("تلفن همراه : 0912"),
                                 QStringLiteral("آدرس مشتری : خیابان 'بهار'، پلاک ۳"), QStringLiteral("پیش پرداخت"),
                                 QStringLiteral("TR-2"), QStringLiteral("2,130,000"), QStringLiteral("130,000"),
                                 // Each total read as label, then amount, at the right of the sheet.
                                 QStringLiteral("جمع کل اقساط : 6,000,000"), QStringLiteral("جمع کل پرداختی : 4,130,000"),
                                 QStringLiteral("مانده قابل پرداخت : 2,000,000")})
            QVERIFY2(PdfText::has(text, s), qPrintable(s + QStringLiteral("\n in: ") + PdfText::words(text)));
        // The rows in their order: prepayment first, then the installments.
        const QString plain = PdfText::simplified(text);
        // indexOf finds the first occurrence; 1402/01/15 is both row 0's due date and its payment
        // date.
        QVERIFY(plain.indexOf(QStringLiteral("1402/01/15")) < plain.indexOf(QStringLiteral("1402/02/05")));
        QVERIFY(plain.indexOf(QStringLiteral("1402/02/05")) < plain.indexOf(QStringLiteral("1402/03/05")));
    }
};

// QTEST_MAIN creates the application and runs the slots in order; the moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPrintedLists)
#include "tst_printedlists.moc"
