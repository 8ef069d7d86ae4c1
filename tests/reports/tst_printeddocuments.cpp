// Every printed document of the engine filled from a sample shop and read back from its PDF:
// the labels and values each page must show, rows in their order, what must not be printed.
#include "PdfText.h"
#include "PrintSamples.h"
#include "PrintedPages.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "data/Sql.h"
#include "reports/ArticleListPrint.h"
#include "reports/BookletPrint.h"
#include "reports/CustomerSheetPrint.h"
#include "reports/InvoicePrint.h"
#include "reports/ReportLayout.h"
#include "reports/StockPrint.h"

#include <QApplication>
#include "common/JalaliDate.h"
#include "reports/ReceiptPrint.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"

#include <QtTest>

namespace {
using Maker = std::function<QVariantMap(const QSqlDatabase &)>;

// Holds each sheet's text apart so per-sheet checks can be made; all() joins them with spaces for
// phrases that may be on any sheet.
struct Printed {
    QStringList pages; // pdftotext, one per sheet
    QString all() const { return pages.join(QLatin1Char(' ')); }
};

// The maker reads the data from the database filled beforehand, and the named template lays it out
// into sheets that are read back as text.
Printed print(const QSqlDatabase &db, const QString &base, const QString &page, const Maker &maker)
{
    return {printedPages(db, base, page, maker(db))};
}

// Index of the phrase's words in the text's words; -1 when absent.
qsizetype wordsAt(const QString &text, const QString &phrase)
{
    // The spaces on both sides make only whole words match, so "یخچال مدل 1" is not found inside
    // "یخچال مدل 12". The index is into the padded text, which only orderings use.
    return (QLatin1Char(' ') + PdfText::words(text) + QLatin1Char(' ')).indexOf(QLatin1Char(' ') + PdfText::words(phrase) + QLatin1Char(' '));
}

// The sample invoice's number as text, the form in which the loaders take it.
const QString kInvoice = QString::number(PrintSamples::invoiceNo());
} // namespace

class PrintedDocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The look needs the application object, which QTEST_MAIN creates as a QApplication since
        // that header is included.
        AppLook::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        // Stops every test at once when PdfText::words gives nothing for a one-letter text.
        QVERIFY2(!PdfText::words(QStringLiteral("x")).isEmpty(), "support");
    }

    // Each row names a template by base and page, a maker that loads its data, phrases that must
    // appear and phrases that must not.
    void documentsShowTheirLabelsAndValues_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("page");
        QTest::addColumn<Maker>("maker");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        const QString code = PrintSamples::customerCode();
        QTest::newRow("article list")
            << ArticleListPrint::base() << ArticleListPrint::page() << Maker(ArticleListPrint::load)
            << QStringList{"لیست محصولات", "تصویر", "نام کالا", "مشخصات فنی", "مقیاس", "قیمت مصرف کننده", "یخچال مدل 1",
                           "کلاس انرژی A", "دستگاه", "152,500,000", "180,000,000", "یخچال مدل 12"}
            << QStringList{};
        QTest::newRow("customer data sheet")
            << CustomerSheetPrint::base() << CustomerSheetPrint::page()
            << Maker([code](const QSqlDatabase &db) { return CustomerSheetPrint::load(db, code); })
            << QStringList{"مشخصات مشتری", "کدملی مشتری: 0012345679", "نام مشتری : علیرضا کریمی", "نام پدر : محمد",
                           "تاریخ تولد : 1360/04/12", "شماره شناسنامه : 4521", "تلفن 2", "031-32214455",
                           "همراه 3", "09131234567", "آدرس ایمیل : customer@example.ir", "کدپستی : 8173945611",
                           "نام محل کار : شرکت نور", "تلفن محل کار : 031-36612233", "شغل : کارمند", "مدت اشتغال : 5 سال",
                           "درآمد ماهیانه : 85,000,000 ریال", "مشخصات ضامن 1", "کدملی ضامن : 1234567891",
                           "نام ضامن : فاطمه موسوی", "مشخصات ضامن 2", "نام ضامن : حسین رضایی", "مشخصات آشنایان",
                           "نام آشنا : مریم احمدی", "نسبت : خواهر", "تلفن ثابت : 031-33334444",
                           "تلفن همراه : 09137778899", "نام آشنا : رضا کریمی"}
            << QStringList{};
        QTest::newRow("invoice with its cheques")
            << InvoicePrint::base() << InvoicePrint::page()
            << Maker([code](const QSqlDatabase &db) { return InvoicePrint::load(db, kInvoice, code); })
            << QStringList{"فاکتور فروش", "شماره فاکتور : 501", "تاریخ فاکتور : 1403/05/10", "نام مشتری : علیرضا کریمی",
                           "یخچال مدل 1", "152,500,000", "30,000,000", "مبلغ کل فاکتور : 182,500,000 ریال",
                           "یکصد و هشتاد و دو میلیون و پانصد هزار ریال", "پیش پرداخت : 32,500,000 ریال",
                           "مبلغ هر قسط : 25,000,000 ریال", "تعداد اقساط : 6",
                           "جمع پیش پرداخت و اقساط : 182,500,000 ریال", "چک های ضمانت", "778899", "90,000,000",
                           "فاطمه موسوی", "اقساط در موعد مقرر پرداخت شود."}
            << QStringList{};
        // The prepayment of 32,500,000 gets no coupon, so neither coupon 0 nor that amount may
        // appear.
        QTest::newRow("booklet")
            << BookletPrint::base() << BookletPrint::page()
            << Maker([](const QSqlDatabase &db) { return BookletPrint::load(db, kInvoice); })
            << QStringList{"دفترچه اقساط", "کدملی مشتری: 0012345679", "نام مشتری : علیرضا کریمی", "شماره فاکتور : 501",
                           "تاریخ فروش : 1403/05/10", "تعداد کل اقساط : 6", "تاریخ شروع اقساط : 1403/06/15",
                           "تاریخ پایان اقساط : 1403/11/15", "تاریخ سررسید : 1403/06/15", "قسط شماره : 1 از : 6",
                           "قسط شماره : 6 از : 6", "مبلغ قسط : 25,000,000 ریال", "شماره حساب : 1234567890",
                           "شماره کارت : 6104-3377-1234-5678", "نام بانک و شعبه : بانک ملت شعبه چهارباغ", "صاحب حساب : رضا آریا",
                           "شماره پیگیری", "تایید پرداخت"}
            << QStringList{"قسط شماره : 0 از : 6", "32,500,000"}; // the prepayment has no coupon
        // The payment is made inside the maker so the receipt exists in the freshly filled
        // database before it is loaded.
        QTest::newRow("receipt")
            << ReceiptPrint::base() << ReceiptPrint::page()
            << Maker([code](const QSqlDatabase &db) {
                   // 40,000,000 paid on the sale's day: the prepayment and part of installment 1.
                   PaymentRequest r;
                   r.invoiceNo = kInvoice.toLongLong();
                   r.customerCode = code;
                   r.payDate = JalaliDate::fromText(QStringLiteral("1403/05/10"));
                   r.payTime = QTime(12, 30);
                   // Of 40,000,000, 32,500,000 covers the prepayment and 7,500,000 goes to
                   // installment 1, leaving 182,500,000 - 40,000,000 = 142,500,000, all of which
                   // the receipt must show.
                   r.amount = 40000000;
                   // The third pay mode, which the expected text shows as "کارت به کارت".
                   r.payMode = InstallmentPayment::payModes().at(2);
                   r.trackingCode = QStringLiteral("884411");
                   r.user = QStringLiteral("admin");
                   // The receipt number comes from the payment just made, not from a fixed value.
                   const PaymentOutcome out = PaymentLedger(db).pay(r);
                   return ReceiptPrint::load(db, out.receiptNo);
               })
            << QStringList{"رسید پرداخت شماره 1", "شماره فاکتور : 501", "نام مشتری : علیرضا کریمی", "40,000,000",
                           "چهل میلیون ریال", "کارت به کارت", "884411", "پیش پرداخت", "32,500,000", "7,500,000",
                           "142,500,000"}
            << QStringList{};
        // Delivered quantities are stored negative but must print without sign; SN-1002 and
        // SN-0001 are rows of other documents.
        QTest::newRow("delivery sheet")
            << StockPrint::base() << StockPrint::deliveryPage()
            << Maker([](const QSqlDatabase &db) { return StockPrint::loadDelivery(db, QStringLiteral("20")); })
            << QStringList{"برگ تحویل کالا به مشتری", "شماره سند: 20", "تاریخ: 1403/05/11", "کد مشتری : 0012345679",
                           "نام و نام خانوادگی : علیرضا کریمی", "تلفن : 09131234567",
                           "آدرس : اصفهان، خیابان چهارباغ، کوچه ۱۲", "کد کالا", "سریال کالا", "شرح", "تعداد",
                           "SN-1001", "تحویل در محل", "قوانین و شرایط: کالای تحویل شده تا هفت روز با فاکتور قابل تعویض است.",
                           "نام و نام خانوادگی و امضای تحویل گیرنده:", "نام و نام خانوادگی و امضا و مهر تحویل دهنده:"}
            << QStringList{"-2", "-1", "SN-1002", "SN-0001"}; // quantities without sign; other documents' rows
        // The document number and its type together pick the rows, so document 11 as a return
        // shows only its own serial.
        QTest::newRow("return document")
            << StockPrint::base() << StockPrint::documentPage()
            << Maker([](const QSqlDatabase &db) { return StockPrint::loadDocument(db, QStringLiteral("11"), QStringLiteral("BACK")); })
            << QStringList{"سند برگشت از خرید", "شماره سند: 11", "تاریخ: 1403/04/05", "SN-1002", "مرجوعی", "-1",
                           "یخچال مدل 2"}
            << QStringList{"SN-1001", "SN-1003"};
        QTest::newRow("purchase document")
            << StockPrint::base() << StockPrint::documentPage()
            << Maker([](const QSqlDatabase &db) { return StockPrint::loadDocument(db, QStringLiteral("10"), QStringLiteral("BUY")); })
            << QStringList{"سند خرید", "شماره سند: 10", "SN-1001", "SN-1002", "SN-1003"}
            << QStringList{"مرجوعی", "سند برگشت از خرید"};
        // Only opening-stock rows are listed; the row dated 1403/04/01 must not be among them.
        QTest::newRow("opening stock list")
            << StockPrint::base() << StockPrint::openingListPage() << Maker(StockPrint::loadOpeningList)
            << QStringList{"موجودی اول دوره", "کد کالا", "نام کالا", "شماره سند", "تاریخ سند", "تعداد", "مقیاس",
                           "1403/01/01", "یخچال مدل 1"}
            << QStringList{"1403/04/01"};
        QTest::newRow("quantity list")
            << StockPrint::base() << StockPrint::quantityListPage() << Maker(StockPrint::loadQuantityList)
            << QStringList{"موجودی انبار", "ردیف", "کد کالا", "نام کالا", "تعداد", "مقیاس", "یخچال مدل 1", "یخچال مدل 2"}
            << QStringList{};
    }

    void documentsShowTheirLabelsAndValues()
    {
        QFETCH(QString, base);
        QFETCH(QString, page);
        QFETCH(Maker, maker);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        // Each row gets a fresh database filled with the whole sample shop, so makers that write,
        // such as the receipt's payment, cannot affect other rows.
        TestEnvironment env;
        PrintSamples::fill(env.db());
        const Printed printed = print(env.db(), base, page, maker);
        QVERIFY(!printed.pages.isEmpty());
        const QString text = printed.all();
        for (const QString &s : shown)
            QVERIFY2(PdfText::has(text, s), qPrintable(s + QStringLiteral("\n in: ") + PdfText::words(text)));
        for (const QString &s : notShown)
            QVERIFY2(!PdfText::has(text, s), qPrintable(s));
        // Every sheet has the shop's letterhead and its place among the sheets.
        for (int i = 0; i < printed.pages.size(); ++i) {
            QVERIFY(PdfText::has(printed.pages.at(i), QStringLiteral("فروشگاه لوازم خانگی وانتور")));
            QVERIFY(PdfText::has(printed.pages.at(i), QStringLiteral("صفحه : %1 از : %2").arg(i + 1).arg(printed.pages.size())));
            QVERIFY(PdfText::has(printed.pages.at(i), QStringLiteral("تلفن : 031-32200000")));
        }
    }

    void articlesArePrintedInCodeOrder()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        // Twelve articles make codes 1 and 12 share a prefix, so the ordering check depends on
        // whole-word matching.
        PrintSamples::articles(env.db(), 12);
        const QString text = print(env.db(), ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load).all();
        qsizetype last = -1;
        for (int code = 1; code <= 12; ++code) {
            const qsizetype at = wordsAt(text, QStringLiteral("یخچال مدل %1").arg(code));
            // Each name must start after the one before it; an absent name gives -1 and fails too.
            QVERIFY2(at > last, qPrintable(QString::number(code)));
            last = at;
        }
    }

    void deliveryRowsKeepTheirStoredOrder()
    {
        TestEnvironment env;
        PrintSamples::fill(env.db());
        const QVariantMap data = StockPrint::loadDelivery(env.db(), QStringLiteral("20"));
        const QVariantList rows = data.value(QStringLiteral("rows")).toList();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("STOK_Serial")).toString(), QStringLiteral("SN-1001"));
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("STOK_QTY")).toString(), QStringLiteral("2"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("STOK_Serial")).toString(), QStringLiteral("SN-1003"));
        // A guarantor row with the customer's national code does not print the lines twice.
        Sql::run(env.db(), "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type, CUST_CUST_Sponser_Code) "
                           "VALUES (12345679, 'دیگر', 'ضامن', 'SPONSOR', 2271930413)");
        QCOMPARE(StockPrint::loadDelivery(env.db(), QStringLiteral("20")).value(QStringLiteral("rows")).toList().size(), 2);
    }

    void chequesArePrintedOnlyWhenAskedFor_data()
    {
        QTest::addColumn<bool>("printCheques");
        QTest::newRow("asked") << true;
        QTest::newRow("not asked") << false;
    }

    void chequesArePrintedOnlyWhenAskedFor()
    {
        QFETCH(bool, printCheques);
        TestEnvironment env;
        PrintSamples::settings(env.db());
        PrintSamples::articles(env.db(), 2);
        PrintSamples::customer(env.db());
        // Only the cheque flag changes between rows; the invoice total must print either way.
        PrintSamples::invoice(env.db(), printCheques, false);
        const QString text = print(env.db(), InvoicePrint::base(), InvoicePrint::page(), [](const QSqlDatabase &db) {
                                 return InvoicePrint::load(db, kInvoice, PrintSamples::customerCode());
                             }).all();
        QCOMPARE(PdfText::has(text, QStringLiteral("چک های ضمانت")), printCheques);
        QCOMPARE(PdfText::has(text, QStringLiteral("778899")), printCheques);
        QVERIFY(PdfText::has(text, QStringLiteral("مبلغ کل فاکتور : 182,500,000 ریال")));
    }

    void theBookletHasOneCouponPerInstallmentThreeToASheet()
    {
        TestEnvironment env;
        PrintSamples::fill(env.db());
        const Printed printed =
            print(env.db(), BookletPrint::base(), BookletPrint::page(), [](const QSqlDatabase &db) { return BookletPrint::load(db, kInvoice); });
        // Six installments at three coupons a sheet fill exactly two sheets.
        QCOMPARE(printed.pages.size(), 2);
        for (int row = 1; row <= PrintSamples::installmentCount(); ++row) {
            const QString coupon = QStringLiteral("قسط شماره : %1 از : 6").arg(row);
            // Coupon r is on sheet (r - 1) / CouponsPerSheet: coupons 1 to 3 on the first sheet, 4
            // to 6 on the second.
            QVERIFY2(PdfText::has(printed.pages.at((row - 1) / BookletPrint::CouponsPerSheet), coupon), qPrintable(coupon));
        }
        // An invoice without a schedule has no coupons.
        QVERIFY(BookletPrint::load(env.db(), QStringLiteral("999")).value(QStringLiteral("coupons")).toList().isEmpty());
    }

    void stockListsSumAndMergeRows()
    {
        TestEnvironment env;
        PrintSamples::fill(env.db());
        // The same opening row twice shows as one line.
        Sql::run(env.db(), "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_DOC_No, "
                           "STOK_DOC_Date, STOK_DOC_Type) VALUES (8, 'SN-0002', '', 4, 1, 1, '1403/01/01', 'FIRST')");
        // The inserted row repeats the opening row in every printed field, so the list merges them
        // into one line.
        QCOMPARE(StockPrint::loadOpeningList(env.db()).value(QStringLiteral("rows")).toList().size(), 1);
        // Opening 4 twice + purchases 7 - delivered 2 = 13 of article 1; purchased 3, returned 1, delivered 1: 1 of article 2.
        const QVariantList rows = StockPrint::loadQuantityList(env.db()).value(QStringLiteral("rows")).toList();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("STOK_ART_Code")).toString(), QStringLiteral("1"));
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("STOKQTY")).toString(), QStringLiteral("13"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("STOKQTY")).toString(), QStringLiteral("1"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("rowNo")).toString(), QStringLiteral("2"));
    }
};

QTEST_MAIN(PrintedDocumentsTest)
#include "tst_printeddocuments.moc"
