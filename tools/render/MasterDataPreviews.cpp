// Previews of the base-data screen (each tab, an open edit panel) and of the record picker
// for each kind of list, over sample goods, customers and stock.
#include "TestPictures.h"
#include "PreviewRegistry.h"
#include "common/ui/GridFindBar.h"
#include "lists/KeyedTableModel.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "masterdata/CustomerSearchIndex.h"
#include "masterdata/ui/TList.h"
#include "masterdata/ui/TabArticleGroups.h"
#include "masterdata/ui/TabArticles.h"
#include "masterdata/ui/TabCustomers.h"
#include "masterdata/ui/TfrmBaseData.h"
#include "shell/ui/TfrmMainForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

namespace {
// Builds a ten-character code from a seed: nine digits, then a check digit from their weighted
// sum, with weights 10 down to 2, taken modulo 11. For seed 31, 31 × 7919 = 245489 gives
// 100245489; the weighted sum is 131, 131 % 11 = 10, so the check digit is 11 − 10 = 1 and the
// code is 1002454891.
QString nationalCode(int seed)
{
    // The modulo binds before the addition, so the value stays between 100000000 and 899999999:
    // always nine digits, the first never zero, and right(9) leaves it unchanged.
    QString digits = QString::number(100000000 + seed * 7919 % 800000000).right(9);
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += digits.at(i).digitValue() * (10 - i);
    // A remainder of 0 or 1 is used as the digit itself; any other remainder r gives 11 − r, so
    // the check is always one digit.
    const int r = sum % 11;
    return digits + QString::number(r < 2 ? r : 11 - r);
}

// Paints a 240×180 image for an article: a rounded block in the given colour, a lighter circle at
// its upper right and the label in white bold 40-pixel text centred in the block, returned as PNG
// bytes.
QByteArray picture(const QColor &colour, const QString &label)
{
    QImage img(240, 180, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(20, 20, 200, 140), 18, 18);
    p.setBrush(colour.lighter(150));
    p.drawEllipse(QPoint(170, 60), 28, 28);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(20, 60, 200, 90), Qt::AlignCenter, label);
    // Painting is ended before the image goes to the encoder, so the painter no longer holds it.
    p.end();
    return TestPictures::png(img);
}

// Fills the groups, articles, customers and stock tables; each preview in this file reaches it
// through mainWith, and picker_deliveries also calls it directly.
void seed()
{
    const QSqlDatabase db = TDM::instance().db();
    // Any stored article counts as the sample being present and skips everything below; customers
    // or stock stored by other code do not stop it.
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Articles")).toInt() > 0)
        return;
    const QStringList groups = {QStringLiteral("لوازم خانگی برقی"), QStringLiteral("صوتی و تصویری"), QStringLiteral("مبلمان"),
                                QStringLiteral("موبایل و تبلت")};
    // Group codes are 1 to 4 in list order; an article's group below refers to these codes, and 0
    // means none.
    for (int i = 0; i < groups.size(); ++i)
        Sql::run(db, QStringLiteral("INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (?, ?)"), {i + 1, groups.at(i)});
    struct A {
        const char *name, *desc, *scale;
        double fee;
        int group;
        QColor colour;
        const char *label;
    };
    const A articles[] = {
        {"یخچال فریزر ساید بای ساید", "ظرفیت ۳۲ فوت، رنگ نقره ای، سیستم نوفراست", "دستگاه", 485000000, 1, QColor(0x1F, 0x49, 0x7C), "یخچال"},
        {"ماشین لباسشویی", "ظرفیت ۹ کیلوگرم، ۱۴۰۰ دور، موتور دایرکت درایو", "دستگاه", 312500000, 1, QColor(0x26, 0xA0, 0xDA), "لباسشویی"},
        {"تلویزیون ال ای دی ۵۵ اینچ", "کیفیت 4K، هوشمند، دو عدد ریموت", "دستگاه", 398000000, 2, QColor(0x4B, 0x4B, 0x4B), "تلویزیون"},
        {"مبل راحتی هفت نفره", "پارچه مخمل، اسکلت چوب راش", "دست", 265000000, 3, QColor(0x8B, 0x5A, 0x2B), "مبل"},
        {"گوشی همراه", "حافظه ۲۵۶ گیگابایت، دو سیم کارت", "عدد", 189900000, 4, QColor(0xE2, 0x00, 0x1A), "گوشی"},
        {"جاروبرقی", "قدرت ۲۴۰۰ وات، کیسه دار", "دستگاه", 74500000, 1, QColor(0x5C, 0xB8, 0x5C), ""},
        {"نصب و راه اندازی", "خدمات نصب در محل مشتری", "خدمت", 2500000, 0, QColor(), ""},
    };
    int code = 1;
    for (const A &a : articles) {
        // The sixth article has a colour but an empty label and the seventh has neither, so both
        // get an empty byte array and an empty file name instead of a picture.
        const bool withPicture = a.colour.isValid() && *a.label;
        // Codes run from 1 in table order, so the stock rows' art values 1 to 5 name the first
        // five articles; group 0 is written as an empty string.
        Sql::run(db,
                 QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image, "
                                "ART_Image_FileName, ART_ARTG_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, QString::fromUtf8(a.name), QString::fromUtf8(a.desc), QString::fromUtf8(a.scale), a.fee,
                  withPicture ? QVariant(picture(a.colour, QString::fromUtf8(a.label))) : QVariant(QByteArray()),
                  withPicture ? QStringLiteral("article%1.png").arg(code) : QString(),
                  a.group ? QVariant(a.group) : QVariant(QString())});
        ++code;
    }
    struct C {
        const char *sex, *name, *family, *father, *city, *mobile, *address, *work;
    };
    const C customers[] = {
        {"آقا", "علی", "رضایی", "حسن", "تهران", "09121112233", "تهران، خیابان ولیعصر، کوچه بهار، پلاک ۱۲", "شرکت پارس"},
        {"خانم", "زهرا", "محمدی", "محمود", "اصفهان", "09131234455", "اصفهان، خیابان چهارباغ، پلاک ۴۵", "بیمارستان امین"},
        {"آقا", "حسین", "کاظمی", "جواد", "شیراز", "09171239876", "شیراز، بلوار زند، کوچه ۸", "فروشگاه کاظمی"},
        {"خانم", "فاطمه", "احمدی", "علی", "مشهد", "09151112244", "مشهد، بلوار وکیل آباد، پلاک ۷", "آموزش و پرورش"},
        {"آقا", "محمد", "حسینی", "رضا", "تبریز", "09141234567", "تبریز، خیابان امام، پلاک ۳۲", "کارخانه قند"},
        {"خانم", "مریم", "نوری", "احمد", "کرج", "09124445566", "کرج، گوهردشت، خیابان ۱۰", "دانشگاه آزاد"},
    };
    // n numbers the customers from 1 and drives each derived field: for n = 1 the identity text is
    // 1217, the home phone ends in 1001, the work phone in 2001 and the salary is 160000000.
    int n = 1;
    QStringList codes;
    for (const C &c : customers) {
        // Seeds 31, 62 and so on up to 186 give the six codes; the text is kept so deliveries can
        // point at the first customer.
        const QString nc = nationalCode(n * 31);
        codes << nc;
        // The code is stored as a number; since its first digit is never zero, all ten digits
        // survive.
        Sql::run(db,
                 QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Sex, CUST_Name, CUST_Family, CUST_Father, CUST_Birthday, "
                                "CUST_BirthCity, CUST_ID, CUST_Tel1, CUST_Mobile1, CUST_Home_Address, CUST_Work_Name, "
                                "CUST_Work_Tel, CUST_Work_Address, CUST_Work_Salary, CUST_Type, CUST_BDSMS_Send) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {nc.toLongLong(), QString::fromUtf8(c.sex), QString::fromUtf8(c.name), QString::fromUtf8(c.family),
                  QString::fromUtf8(c.father), QStringLiteral("1365/0%1/1%1").arg(n), QString::fromUtf8(c.city),
                  QString::number(1200 + n * 17), QStringLiteral("021-8800%1").arg(1000 + n), QString::fromUtf8(c.mobile),
                  QString::fromUtf8(c.address), QString::fromUtf8(c.work), QStringLiteral("021-6600%1").arg(2000 + n),
                  QStringLiteral("تهران، میدان آزادی"), 150000000 + n * 10000000, QStringLiteral("CUSTOMER"),
                  QStringLiteral("FALSE")});
        ++n;
    }
    // Stock: opening stock and purchases, and deliveries to the first customer.
    struct S {
        int doc;
        const char *date, *type, *serial, *comment;
        int art;
        int qty;
        bool toCustomer;
    };
    // Opening rows put 3, 4 and 5 units of articles 1 to 3 in stock and purchases add 2 of article
    // 4 and 10 of article 5; deliveries carry negative quantities, leaving 2, 3 and 0 of articles
    // 1, 3 and 4.
    const S stocks[] = {
        {1, "1405/01/10", "FIRST", "SN-RF-1001", "موجودی اول دوره", 1, 3, false},
        {1, "1405/01/10", "FIRST", "SN-WM-2001", "موجودی اول دوره", 2, 4, false},
        {1, "1405/01/10", "FIRST", "SN-TV-3001", "موجودی اول دوره", 3, 5, false},
        {1, "1405/02/05", "BUY", "SN-MB-4001", "خرید از تولیدی", 4, 2, false},
        {2, "1405/02/06", "BUY", "SN-PH-5001", "خرید از پخش", 5, 10, false},
        {1, "1405/03/01", "DELIVERY", "SN-RF-1001", "تحویل درب منزل", 1, -1, true},
        {1, "1405/03/01", "DELIVERY", "SN-TV-3001", "تحویل درب منزل", 3, -2, true},
        {2, "1405/03/12", "DELIVERY", "SN-MB-4001", "تحویل در فروشگاه", 4, -2, true},
    };
    int id = 1;
    // Rows get STOK_ID 1 to 8 in order; rows not going to a customer store an empty string as
    // customer code.
    for (const S &s : stocks)
        Sql::run(db,
                 QStringLiteral("INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_CUST_Code, "
                                "STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {id++, QString::fromUtf8(s.serial), QString::fromUtf8(s.comment), s.qty, s.art,
                  s.toCustomer ? QVariant(codes.first().toLongLong()) : QVariant(QString()), s.doc,
                  QString::fromUtf8(s.date), QString::fromUtf8(s.type)});
}

// Returns the shown main window with the sample stored and indexed, and opens the named frame
// unless the name is empty; the window goes to the renderer, which deletes it.
TfrmMainForm *mainWith(const QString &frame)
{
    seed();
    // The sample rows are written straight into the tables: index them as the stores would, so the
    // find bar finds what the list shows.
    CustomerSearchIndex::rebuild(TDM::instance().db());
    auto *main = new TfrmMainForm;
    // Both timers are stopped before showing, so neither fires while the preview is built or
    // drawn.
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    // Pending events are handled so the shown window is laid out before the frame opens inside it.
    QApplication::processEvents();
    if (!frame.isEmpty())
        main->ShowFrame(frame);
    return main;
}

// qobject_cast gives null if the frame is absent or of another type; the callers here use it
// unchecked.
TfrmBaseData *baseData(TfrmMainForm *main) { return qobject_cast<TfrmBaseData *>(main->frame(QStringLiteral("frmBaseData"))); }

// Opens the picker of the given kind over the base-data screen with the preselection text, and
// returns the main window, not the picker.
QWidget *picker(int kind, const QString &preselection)
{
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    TList::open(baseData(main), kind, preselection);
    return main;
}
} // namespace

REGISTER_PREVIEW("basedata_customers", [] {
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("basedata_customers_find", [] {
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    GridFindBar *bar = baseData(main)->tabCustomers->findBar;
    bar->edtFind->setText(QStringLiteral("خانم"));
    // The bar searches once typing pauses, on its worker: draw its answer.
    QDeadlineTimer deadline(5000);
    while (bar->isSearching() && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("basedata_articles", [] {
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    TfrmBaseData *screen = baseData(main);
    screen->tbpBaseData->setCurrentWidget(screen->tabArticles);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("basedata_articles_edit", [] {
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    TfrmBaseData *screen = baseData(main);
    screen->tbpBaseData->setCurrentWidget(screen->tabArticles);
    // Index (2, 2) is the third row of the articles model; editClick then opens the edit panel on
    // that current record.
    screen->tabArticles->sgArticles->setCurrentIndex(screen->tabArticles->model()->index(2, 2));
    screen->tabArticles->editClick();
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("basedata_articles_new", [] {
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    TfrmBaseData *screen = baseData(main);
    screen->tbpBaseData->setCurrentWidget(screen->tabArticles);
    // The new-record panel and the find bar are both opened, so one picture shows them together.
    screen->tabArticles->insertClick();
    screen->tabArticles->findBar->open();
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("basedata_groups_edit", [] {
    TfrmMainForm *main = mainWith(QStringLiteral("frmBaseData"));
    TfrmBaseData *screen = baseData(main);
    screen->tbpBaseData->setCurrentWidget(screen->tabArticleGroups);
    screen->tabArticleGroups->sgArticleGroups->setCurrentIndex(screen->tabArticleGroups->model()->index(1, 1));
    screen->tabArticleGroups->editClick();
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("picker_customers", [] { return picker(TList::Customers, QStringLiteral("کاظمی")); });
// The preselections 3 and 4 are article codes from seed; article 4 has as many units delivered as
// bought.
REGISTER_PREVIEW("picker_articles", [] { return picker(TList::Articles, QStringLiteral("3")); });
REGISTER_PREVIEW("picker_stock", [] { return picker(TList::StockOnHand, QStringLiteral("4")); });
REGISTER_PREVIEW("picker_deliveries", [] {
    // Seeding first ensures the stock table has delivery rows before the query; the lowest STOK_ID
    // picks the first delivery written.
    seed();
    // Other previews may have stored customers first: list the goods of a customer who has deliveries.
    const QString customer = Sql::text(Sql::scalar(
        TDM::instance().db(),
        QStringLiteral("SELECT STOK_CUST_Code FROM Stocks WHERE STOK_DOC_Type = 'DELIVERY' ORDER BY STOK_ID LIMIT 1")));
    return picker(TList::CustomerDeliveries, customer);
});
