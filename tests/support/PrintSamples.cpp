/*
 * Writes a shop's sample records into a database for the printed-page tests: settings with a drawn
 * logo, articles with pictures, a customer with two guarantors and two acquaintances, an invoice
 * with cheques and optionally its installment schedule, stock documents, and two further invoices
 * for the report lists. Most records go through the application's stores; the stock rows and the
 * paid state of installments are written with plain SQL. fill() runs settings, articles, customer,
 * invoice and stock in that order, so the customer code and article codes "1" and "2" named by the
 * invoice are written before it. reportInvoices() names articles "3" and "4" and the same
 * customer, so it belongs after fill().
 */
#include "PrintSamples.h"
#include "TestPictures.h"
#include "data/Sql.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/CustomerStore.h"
#include "sales/InstallmentPayment.h"
#include "sales/InstallmentSchedule.h"
#include "sales/InvoiceStore.h"
#include "settings/SettingsStore.h"

#include <QPainter>

namespace {
// A 160×160 transparent picture with a filled disc inset 8 pixels on each side (8 + 144 + 8 = 160)
// and a bold white "V" centred on it, returned as PNG bytes.
QByteArray logo()
{
    QImage img(160, 160, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE2, 0x00, 0x1A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(8, 8, 144, 144));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(90);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("V"));
    // Painting must be ended before the image is encoded, or the PNG could be taken from an image
    // that is still being painted.
    p.end();
    return TestPictures::png(img);
}

// Every person gets the same fixed details; only the code, name, family name and first mobile
// differ, so pages can be told apart by those four.
PersonData person(const QString &code, const QString &name, const QString &family, const QString &mobile)
{
    PersonData p;
    p.Code = code;
    p.Sex = QStringLiteral("آقا");
    p.Name = name;
    p.Family = family;
    p.Father = QStringLiteral("محمد");
    p.Birthday = QStringLiteral("1360/04/12");
    p.ID = QStringLiteral("4521");
    p.Tel1 = QStringLiteral("031-32214455");
    p.Mobile1 = mobile;
    p.Email = QStringLiteral("customer@example.ir");
    p.HomePost = QStringLiteral("8173945611");
    p.HomeAddress = QStringLiteral("اصفهان، خیابان چهارباغ، کوچه ۱۲");
    p.WorkName = QStringLiteral("شرکت نور");
    p.WorkTel = QStringLiteral("031-36612233");
    p.WorkPost = QStringLiteral("8174411111");
    p.WorkAddress = QStringLiteral("اصفهان، خیابان نظر");
    p.WorkSalary = QStringLiteral("85000000");
    p.WorkTime = QStringLiteral("5 سال");
    p.Work = QStringLiteral("کارمند");
    return p;
}
} // namespace

void PrintSamples::settings(const QSqlDatabase &db)
{
    // Starting from the defaults leaves every field not set below at its default value; the record
    // is saved once at the end.
    SettingsRecord s = SettingsStore::defaults();
    s.coName = QStringLiteral("فروشگاه لوازم خانگی وانتور");
    s.logo = logo();
    s.logoFileName = QStringLiteral("logo.png");
    s.tel = QStringLiteral("031-32200000");
    s.fax = QStringLiteral("031-32200001");
    s.web = QStringLiteral("www.vantor.ir");
    s.email = QStringLiteral("info@vantor.ir");
    s.address = QStringLiteral("اصفهان، میدان انقلاب، پلاک ۸");
    // The rules hold a line break and a long second sentence, so the printed text has two lines,
    // one of them long.
    s.rules = QStringLiteral("کالای تحویل شده تا هفت روز با فاکتور قابل تعویض است.\nکالای معیوب با ارائه فاکتور و کارت گارانتی در مهلت مقرر به نمایندگی مجاز تحویل داده شود و هزینه حمل بر عهده خریدار است؛ 2 نسخه از این برگ نزد طرفین می ماند.");
    s.comment = QStringLiteral("اقساط در موعد مقرر پرداخت شود.");
    s.bankName = QStringLiteral("بانک ملت شعبه چهارباغ");
    s.bankAccName = QStringLiteral("رضا آریا");
    s.bankAccNo = QStringLiteral("1234567890");
    s.bankAccCard = QStringLiteral("6104-3377-1234-5678");
    SettingsStore(db).save(s);
}

void PrintSamples::articles(const QSqlDatabase &db, int count)
{
    const QColor colours[] = {QColor(0x1F, 0x49, 0x7C), QColor(0x5C, 0xB8, 0x5C), QColor(0xF0, 0xA0, 0x30)};
    ArticleStore store(db);
    // Codes run "1" to "count" as text; count 0 or less adds nothing.
    for (int i = 1; i <= count; ++i) {
        ArticleRecord a;
        a.code = QString::number(i);
        a.name = QStringLiteral("یخچال مدل %1").arg(i);
        // The size in the description is 18 + i % 10: article 1 says 19, article 10 says 18,
        // article 12 says 20.
        a.description = QStringLiteral("دو درب، %1 فوت، کلاس انرژی A").arg(18 + i % 10);
        a.scale = QStringLiteral("دستگاه");
        // Price grows by 2,500,000 per article: article 1 costs 152,500,000, article 4 costs
        // 160,000,000.
        a.fee = 150000000 + 2500000.0 * i;
        // Articles 3, 6, 9 and 12 get no picture; the others take colours[1] when i % 3 is 1 and
        // colours[2] when it is 2, with the file name "a<i>.png".
        if (i % 3 != 0) {
            a.image = TestPictures::filledPng(120, 90, colours[i % 3]);
            a.imageFileName = QStringLiteral("a%1.png").arg(i);
        }
        store.add(a);
    }
}

void PrintSamples::customer(const QSqlDatabase &db)
{
    CustomerData d;
    d.Customer = person(customerCode(), QStringLiteral("علیرضا"), QStringLiteral("کریمی"), QStringLiteral("09131234567"));
    d.Guarantors = {person(guarantorCode(1), QStringLiteral("فاطمه"), QStringLiteral("موسوی"), QStringLiteral("09121112233")),
                    person(guarantorCode(2), QStringLiteral("حسین"), QStringLiteral("رضایی"), QStringLiteral("09151234500"))};
    d.Acquaintances = {{QStringLiteral("1"), QStringLiteral("مریم"), QStringLiteral("احمدی"), QStringLiteral("خواهر"),
                        QStringLiteral("031-33334444"), QStringLiteral("09137778899")},
                       {QStringLiteral("2"), QStringLiteral("رضا"), QStringLiteral("کریمی"), QStringLiteral("برادر"),
                        QStringLiteral("031-35556666"), QStringLiteral("09139990011")}};
    CustomerStore(db).save(d);
}

void PrintSamples::invoice(const QSqlDatabase &db, bool printCheques, bool installmented)
{
    InvoiceRecord r;
    r.number = invoiceNo();
    r.date = QStringLiteral("1403/05/10");
    r.customerCode = customerCode();
    // Invoice 501 has two lines, naming article codes "1" and "2".
    r.items = {{1, QStringLiteral("1"), 1, 152500000}, {2, QStringLiteral("2"), 2, 15000000}};
    // The total is taken from the lines themselves, so it always agrees with them.
    r.total = *r.itemsTotal();
    // A prepayment of 32,500,000 plus six installments of 25,000,000 comes to 182,500,000.
    r.prepayment = 32500000;
    r.installmentCount = installmentCount();
    r.installmentFee = 25000000;
    r.payDay = 15;
    r.startDate = r.date;
    r.printCheques = printCheques;
    // The two cheques come to 60,000,000 + 90,000,000 = 150,000,000, the sum of the six
    // installments.
    r.cheques = {{1, QStringLiteral("ملی"), QStringLiteral("مرکزی"), QStringLiteral("0101"), QStringLiteral("778899"), 60000000},
                 {2, QStringLiteral("صادرات"), QStringLiteral("چهارباغ"), QStringLiteral("0202"), QStringLiteral("445566"), 90000000}};
    InvoiceStore(db).save(r, std::nullopt);
    // Without `installmented` the invoice is stored with its terms but no Installments rows are
    // made.
    if (!installmented)
        return;
    InstallmentSchedule::Terms t;
    t.invoiceNo = QString::number(r.number);
    t.customerCode = r.customerCode;
    t.customerName = QStringLiteral("علیرضا کریمی");
    t.total = r.total;
    t.prepayment = r.prepayment;
    t.installmentCount = r.installmentCount;
    t.installmentFee = r.installmentFee;
    t.payDay = r.payDay;
    t.startDate = r.startDate;
    // The schedule is made as of the invoice's own date, so it does not depend on the day the test
    // runs.
    t.today = r.date;
    // The callback handed to the generator always answers false.
    InstallmentSchedule(db).GenerateInstallmentSchedule(t, [] { return false; });
}

void PrintSamples::stock(const QSqlDatabase &db)
{
    struct Row {
        int id;
        const char *serial;
        const char *comment;
        int qty, article;
        const char *customer;
        int doc;
        const char *date, *type;
    };
    // Fixed STOK_IDs 1 to 7. Returns and deliveries carry negative quantities, so article 1 ends
    // at 2 + 5 + 4 − 2 = 9 and article 2 at 3 − 1 − 1 = 1.
    const Row rows[] = {
        {1, "SN-1001", "رنگ سفید", 2, 1, nullptr, 10, "1403/04/01", "BUY"},
        {2, "SN-1002", "رنگ نقره ای", 3, 2, nullptr, 10, "1403/04/01", "BUY"},
        {3, "SN-1003", "", 5, 1, nullptr, 10, "1403/04/01", "BUY"},
        {4, "SN-1002", "مرجوعی", -1, 2, nullptr, 11, "1403/04/05", "BACK"},
        {5, "SN-0001", "", 4, 1, nullptr, 1, "1403/01/01", "FIRST"},
        {6, "SN-1001", "تحویل در محل", -2, 1, "0012345679", 20, "1403/05/11", "DELIVERY"},
        {7, "SN-1003", "", -1, 2, "0012345679", 20, "1403/05/11", "DELIVERY"},
    };
    // Serials and comments are read as UTF-8 because the comments hold Persian text; an empty
    // comment is stored as an empty string. The customer is NULL for rows without one; otherwise
    // its code is stored as a number, so "0012345679" becomes 12345679 and loses its leading
    // zeros.
    for (const Row &r : rows)
        Sql::run(db,
                 QStringLiteral("INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, "
                                "STOK_CUST_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {r.id, QString::fromUtf8(r.serial), QString::fromUtf8(r.comment), r.qty, r.article,
                  r.customer ? QVariant(QString::fromLatin1(r.customer).toLongLong()) : QVariant(), r.doc,
                  QString::fromLatin1(r.date), QString::fromLatin1(r.type)});
}

void PrintSamples::reportInvoices(const QSqlDatabase &db)
{
    InvoiceRecord open;
    open.number = openInvoiceNo();
    open.date = QStringLiteral("1403/06/02");
    open.customerCode = customerCode();
    // Invoice 502 is paid in full at once: the prepayment equals the total, and the installment
    // fields keep their defaults, so no schedule is generated for it.
    open.items = {{1, QStringLiteral("3"), 1, 157500000}};
    open.total = *open.itemsTotal();
    open.prepayment = open.total;
    open.startDate = open.date;
    InvoiceStore(db).save(open, std::nullopt);

    InvoiceRecord closed;
    closed.number = closedInvoiceNo();
    closed.date = QStringLiteral("1402/11/20");
    closed.customerCode = customerCode();
    closed.items = {{1, QStringLiteral("4"), 1, 160000000}};
    closed.total = *closed.itemsTotal();
    // Invoice 503: 40,000,000 down plus 3 × 40,000,000 comes to 160,000,000, the price written on
    // its single line.
    closed.prepayment = 40000000;
    closed.installmentCount = 3;
    closed.installmentFee = 40000000;
    closed.payDay = 5;
    closed.startDate = closed.date;
    InvoiceStore(db).save(closed, std::nullopt);
    InstallmentSchedule::Terms t;
    t.invoiceNo = QString::number(closed.number);
    t.customerCode = closed.customerCode;
    t.customerName = QStringLiteral("علیرضا کریمی");
    t.total = closed.total;
    t.prepayment = closed.prepayment;
    t.installmentCount = closed.installmentCount;
    t.installmentFee = closed.installmentFee;
    t.payDay = closed.payDay;
    t.startDate = closed.startDate;
    t.today = closed.date;
    InstallmentSchedule(db).GenerateInstallmentSchedule(t, [] { return false; });
    // Every row paid on its due date.
    Sql::run(db,
             QStringLiteral("UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = INSM_TDate, INSM_Payed_Fee = INSM_Fee, "
                            "INSM_Pay_Time = '11:20:00', INSM_Tracking_Code = '640218', INSM_Pay_Mode = ? WHERE INSM_INVL_No = ?"),
             {InstallmentPayment::paidStatus(), InstallmentPayment::payModes().first(), closed.number});
}

void PrintSamples::fill(const QSqlDatabase &db)
{
    // Order matters: the invoice names the customer and articles 1 and 2, which must already be
    // written when it is saved.
    settings(db);
    articles(db, 12);
    customer(db);
    invoice(db, true, true);
    stock(db);
}
