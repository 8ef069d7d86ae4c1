// The record picker: each kind of list, its preselection, and the pick handed to its opener only.
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/TvxButton.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "masterdata/CustomerSearchIndex.h"
#include "masterdata/ui/TList.h"
#include "shell/ui/TfrmMainForm.h"
#include "reports/ui/TfrmReportPreview.h"
#include "shell/UserRights.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QRegularExpression>
#include <QtTest>

// Registers TListPick with Qt's meta-type system, which a custom type needs before a QVariant can
// hold it.
Q_DECLARE_METATYPE(TListPick)

namespace {
// Gives each test a shown main form with two child screens of its parent panel. Either screen can
// open the picker, so a test can check which screen's callback a pick reaches. The picker itself
// is looked up afresh through the main form each time.
struct PickerFixture {
    TfrmMainForm main;
    QWidget *first = nullptr;  // two screens that both may open the picker
    QWidget *second = nullptr;
    PickerFixture()
    {
        // Both timers are stopped before the form is shown, so neither fires while the tests spin
        // event loops with QTRY and qWait.
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
        // Both screens are children of the parent panel, so the form deletes them with itself. A
        // test that deletes one early leaves no dangling child behind.
        first = new QWidget(main.pnlParent);
        second = new QWidget(main.pnlParent);
    }
    // The frame registered as "List", cast to TList. qobject_cast yields null when that frame is
    // missing or is not a TList. A pointer taken before a later open keeps pointing at the earlier
    // picker.
    TList *picker() const { return qobject_cast<TList *>(main.frame(QStringLiteral("List"))); }
};

// Five listed customers, one guarantor of type SPONSOR that the customer list leaves out, four
// articles and ten stock movements. Article 1's fee is 1,000,000 and article 2's is 2,000,000,
// growing with the code.
void seed(const QSqlDatabase &db)
{
    auto customer = [&db](qint64 code, const QString &name, const QString &family) {
        Sql::run(db, QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (?, ?, ?, 'CUSTOMER')"),
                 {code, name, family});
    };
    customer(1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
    customer(2222222222, QStringLiteral("زهرا"), QStringLiteral("احمدی"));
    customer(3333333333, QStringLiteral("رضا"), QStringLiteral("احمدی"));
    customer(4444444444, QStringLiteral("احمدی"), QStringLiteral("کاظمی"));
    customer(5555555555, QStringLiteral("مریم"), QStringLiteral("نوری"));
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Type, CUST_CUST_Sponser_Code) VALUES (6666666666, 'ضامن', 'SPONSOR', 1111111111)");
    for (int code = 1; code <= 4; ++code)
        Sql::run(db, QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (?, ?, ?, ?, '')"),
                 {code, QStringLiteral("کالا %1").arg(code), QStringLiteral("عدد"), 1000000 * code});
    // One stock movement. The quantity is signed: purchases and first stock count up, deliveries
    // and backs count down. A customer of 0 is bound as a null-string QVariant instead of a code.
    struct S {
        int id;
        const char *serial, *comment;
        int qty, art, doc;
        const char *type;
        qint64 customer;
    };
    // Summed per serial: A1 is 3+2-2=3, A2 is 1, B1 is 1-1=0, C1 is -1, D1 is -1, D2 is -3 and D9
    // is 4. Only A1, A2 and D9 are left on hand. Customer 1111111111 received B1, A1 and D2 on
    // documents 1, 1 and 3.
    const S stocks[] = {
        {1, "A1", "اول", 3, 1, 1, "FIRST", 0},
        {2, "A1", "دوم", 2, 1, 1, "BUY", 0},
        {3, "A2", "سری دو", 1, 1, 2, "BUY", 0},
        {4, "B1", "تمام شده", 1, 2, 2, "BUY", 0},
        {5, "B1", "تحویل", -1, 2, 1, "DELIVERY", 1111111111},
        {6, "C1", "منفی", -1, 3, 1, "BACK", 0},
        {7, "A1", "تحویل یخچال", -2, 1, 1, "DELIVERY", 1111111111},
        {8, "D1", "تحویل دیگری", -1, 4, 2, "DELIVERY", 2222222222},
        {9, "D2", "تحویل دوم", -3, 4, 3, "DELIVERY", 1111111111},
        {10, "D9", "موجود", 4, 4, 3, "BUY", 0},
    };
    for (const S &s : stocks)
        Sql::run(db,
                 QStringLiteral("INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_CUST_Code, "
                                "STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {s.id, QString::fromLatin1(s.serial), QString::fromUtf8(s.comment), s.qty, s.art,
                  s.customer ? QVariant(s.customer) : QVariant(QString()), s.doc, QStringLiteral("1405/02/1%1").arg(s.doc),
                  QString::fromLatin1(s.type)});
    // Written past the store, so the search index is filled as the migration fills it.
    CustomerSearchIndex::rebuild(db);
}

// Reads every row the model reports through the picker's own cellText, so the comparison uses
// displayed text, not raw data. The cells of a row are joined with '|'; an empty cell leaves two
// bars side by side.
QStringList gridRows(const TList *list)
{
    QStringList out;
    const QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << list->cellText(r, c);
        out << cells.join('|');
    }
    return out;
}

// Column 1 is used so the row becomes current on a visible cell. The current row is what select,
// Enter and double-click act on.
void chooseRow(TList *list, int row) { list->sgList->setCurrentIndex(list->model()->index(row, 1)); }
} // namespace

class PickerTest : public QObject
{
    Q_OBJECT
private slots:
    // The kinds are 0 for customers, 1 for articles and 3 for stock on hand. Stock row 1 is
    // article 1's serial A2, so its pick carries code "1" and serial "A2". The other kinds carry
    // no serial.
    void pickGoesToItsOpenerOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("serial");
        QTest::newRow("customer") << 0 << 2 << "3333333333" << "";
        QTest::newRow("article") << 1 << 3 << "4" << "";
        QTest::newRow("stock on hand") << 3 << 1 << "1" << "A2";
    }
    void pickGoesToItsOpenerOnly()
    {
        QFETCH(int, kind);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, serial);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        PickerFixture f;
        QList<TListPick> firstPicks, secondPicks;
        // The second screen opened a picker of the same kind; the first one opens it again over it.
        TList::open(f.second, kind, QString(), [&](const TListPick &p) { secondPicks << p; });
        QPointer<TList> stale = f.picker();
        TList::open(f.first, kind, QString(), [&](const TListPick &p) { firstPicks << p; });
        QPointer<TList> list = f.picker();
        QVERIFY(list && list != stale);
        // QPointer clears itself when the earlier picker is destroyed, so this waits for that to
        // happen.
        QTRY_VERIFY(!stale);
        QCOMPARE(list->kind(), kind);
        chooseRow(list, row);
        list->btnSelect->click();
        // Selecting closes the picker. The pick must reach the first screen exactly once and must
        // never reach the second.
        QTRY_VERIFY(!list);
        QCOMPARE(firstPicks.size(), 1);
        QCOMPARE(firstPicks.first().kind, kind);
        QCOMPARE(firstPicks.first().code, code);
        QCOMPARE(firstPicks.first().serial, serial);
        QVERIFY(secondPicks.isEmpty());
    }

    void withoutItsOpenerThePickGoesNowhere_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("customer") << 0;
        QTest::newRow("article") << 1;
        QTest::newRow("stock on hand") << 3;
    }
    void withoutItsOpenerThePickGoesNowhere()
    {
        QFETCH(int, kind);
        TestEnvironment env;
        seed(env.db());
        PickerFixture f;
        bool called = false;
        TList::open(f.first, kind, QString(), [&](const TListPick &) { called = true; });
        QPointer<TList> list = f.picker();
        delete f.first; // the opener is gone before the pick
        chooseRow(list, 0);
        // Return on the grid picks as the select button does. The opener is gone, so the picker
        // closes without calling back.
        QTest::keyClick(list->sgList, Qt::Key_Return);
        QTRY_VERIFY(!list);
        QVERIFY(!called);
    }

    // Kind 4 lists one customer's deliveries and has no pick. Enter and double-click there close
    // it without a call. With empty tables the list still shows one row, and picking that row
    // hands nothing back.
    void backAndEmptyRowsPickNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("emptyTables");
        QTest::addColumn<QString>("how"); // back, select, doubleclick, enter
        QTest::newRow("back from customers") << 0 << false << "back";
        QTest::newRow("back from articles") << 1 << false << "back";
        QTest::newRow("empty customers") << 0 << true << "select";
        QTest::newRow("empty articles") << 1 << true << "enter";
        QTest::newRow("empty stock") << 3 << true << "doubleclick";
        QTest::newRow("deliveries enter") << 4 << false << "enter";
        QTest::newRow("deliveries double-click") << 4 << false << "doubleclick";
    }
    void backAndEmptyRowsPickNothing()
    {
        QFETCH(int, kind);
        QFETCH(bool, emptyTables);
        QFETCH(QString, how);
        TestEnvironment env;
        if (!emptyTables)
            seed(env.db());
        PickerFixture f;
        int calls = 0;
        // The delivery list is opened for a customer code; the other kinds take "2" as a customer
        // or article preselection.
        const QString preselection = kind == 4 ? QStringLiteral("1111111111") : QStringLiteral("2");
        TList::open(f.first, kind, preselection, [&](const TListPick &) { ++calls; });
        QPointer<TList> list = f.picker();
        // Only the empty case is checked here: the one empty row. With seeded tables the count is
        // compared with itself.
        QCOMPARE(list->model()->rowCount(), emptyTables ? 1 : list->model()->rowCount());
        // The preselection is the request's, named as the opener handed it over.
        QCOMPARE(kind == 1 ? list->request().SelectedArticleCode : list->request().SelectedCustomerCode,
                 kind == 3 ? QString() : preselection);
        // A stock list receives its preselection as an article code for stock and leaves the
        // customer and article fields empty.
        QCOMPARE(list->request().SelectedStockArticleCode, kind == 3 ? preselection : QString());
        // The last row is chosen, which is the empty row on empty tables, so every way of closing
        // is tried on a real current row.
        chooseRow(list, list->model()->rowCount() - 1);
        if (how == "back")
            list->backButton()->click();
        else if (how == "select")
            list->btnSelect->click();
        else if (how == "enter")
            QTest::keyClick(list->sgList, Qt::Key_Enter);
        else
            emit list->sgList->doubleClicked(list->sgList->currentIndex());
        QTRY_VERIFY(!list);
        QCOMPARE(calls, 0);
    }

    // Customers are listed in code order. "احمدی" matches the families in rows 1 and 2 and the
    // first name in row 3, and the last match, row 3, wins. An unknown code or no preselection
    // leaves row 0. Stock "1" has serials A1 and A2, so its last serial is row 1. Article 2 has no
    // stock, which leaves row 0.
    void preselection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("preselection");
        QTest::addColumn<int>("row");
        QTest::newRow("customer by code") << 0 << "2222222222" << 1;
        QTest::newRow("customer by family: the last match") << 0 << "احمدی" << 3;
        QTest::newRow("customer by first name") << 0 << "مریم" << 4;
        QTest::newRow("customer not listed") << 0 << "9999999999" << 0;
        QTest::newRow("no customer preselected") << 0 << "" << 0;
        QTest::newRow("article") << 1 << "3" << 2;
        QTest::newRow("stock: the last serial of the article") << 3 << "1" << 1;
        QTest::newRow("stock: article without stock") << 3 << "2" << 0;
    }
    void preselection()
    {
        QFETCH(int, kind);
        QFETCH(QString, preselection);
        QFETCH(int, row);
        TestEnvironment env;
        seed(env.db());
        PickerFixture f;
        TList *list = TList::open(f.first, kind, preselection);
        // The row is looked for on a worker: the picker is there at once, the row current soon after.
        QTRY_VERIFY(!list->isLocating());
        QCOMPARE(list->sgList->currentIndex().row(), row);
        // A preselection moves the current row without opening the find bar. A pick list shows
        // select and hides the delivery print button.
        QVERIFY(!list->findBar->isVisible());
        QVERIFY(list->btnSelect->isVisible());
        QVERIFY(!list->btnCustomerDeliveryListPrint->isVisible());
    }

    void listsShowTheirColumns()
    {
        TestEnvironment env;
        seed(env.db());
        // One late row of the second customer: the picker shows what he owes beside him.
        Sql::run(env.db(),
                 "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Fee, INSM_TDate, INSM_Status, INSM_Payed_Fee, "
                 "INSM_Delay_Fee, INSM_INVL_No, INSM_CUST_Code) VALUES (1, 1, 900000, ?, 'پرداخت نشده', '0', '0', 9, 2222222222)",
                 {JalaliDate::toText(QDate::currentDate().addDays(-5))});
        // The installment is 900,000, unpaid and due five days ago, so the second customer shows
        // 900,000 both owed and overdue. The first customer, with no installments, shows 0 owed.
        PickerFixture f;
        TList *list = TList::open(f.first, TList::Customers, QString());
        QCOMPARE(list->lblListCaption->text(), QStringLiteral("Ѻ لیست مشتری ها"));
        // 28 columns; the last two, owed and overdue, are shown and not hidden.
        QCOMPARE(list->model()->columnCount(), 28);
        QCOMPARE(list->model()->rowCount(), 5); // guarantors are not listed
        QCOMPARE(list->model()->headerData(26, Qt::Horizontal).toString(), QStringLiteral("مانده"));
        QCOMPARE(list->model()->headerData(27, Qt::Horizontal).toString(), QStringLiteral("معوق"));
        QVERIFY(!list->sgList->isColumnHidden(26) && !list->sgList->isColumnHidden(27));
        QCOMPARE((QStringList{list->cellText(0, 26), list->cellText(1, 0), list->cellText(1, 26), list->cellText(1, 27)}),
                 (QStringList{"0", "2222222222", "900,000", "900,000"}));
        // Customer rows are 28 pixels high; article rows below are 90, room for the article's
        // image.
        QCOMPARE(list->sgList->verticalHeader()->defaultSectionSize(), 28);

        list = TList::open(f.first, TList::Articles, QString());
        QCOMPARE(list->lblListCaption->text(), QStringLiteral("Ѻ لیست محصولات"));
        // Row 1 is article 2. Its fee of 2,000,000 is shown with thousands separators, and the
        // empty image file name leaves empty cells.
        QCOMPARE(gridRows(list).at(1), QStringLiteral("|2|کالا 2||عدد|2,000,000|"));
        QCOMPARE(list->sgList->verticalHeader()->defaultSectionSize(), 90);

        // Only serials with stock; the comment of the first stored row; the summed quantity.
        list = TList::open(f.first, TList::StockOnHand, QString());
        QCOMPARE(list->lblListCaption->text(), QStringLiteral("Ѻ لیست موجودی انبار"));
        // Per serial the quantities are summed and zero or negative sums dropped. This yields A1
        // 3, A2 1 and D9 4, each with the comment of its lowest STOK_ID.
        QCOMPARE(gridRows(list), (QStringList{QStringLiteral("1|کالا 1|A1|اول|3|عدد"), QStringLiteral("1|کالا 1|A2|سری دو|1|عدد"),
                                              QStringLiteral("4|کالا 4|D9|موجود|4|عدد")}));

        // The goods delivered to one customer, quantities shown positive.
        list = TList::open(f.first, TList::CustomerDeliveries, QStringLiteral("1111111111"));
        QCOMPARE(list->lblListCaption->text(), QStringLiteral("Ѻ کالاهای تحویلی به مشتری"));
        // The three deliveries of 1111111111 come ordered by document and article, with their
        // negative quantities shown as 2, 1 and 3. The date text comes from each document number.
        QCOMPARE(gridRows(list), (QStringList{QStringLiteral("1|1405/02/11|1|کالا 1|A1|تحویل یخچال|2|عدد"),
                                              QStringLiteral("1|1405/02/11|2|کالا 2|B1|تحویل|1|عدد"),
                                              QStringLiteral("3|1405/02/13|4|کالا 4|D2|تحویل دوم|3|عدد")}));
        QVERIFY(!list->btnSelect->isVisible());
        QVERIFY(list->btnCustomerDeliveryListPrint->isVisible());
    }

    void printingTheDeliverySheet()
    {
        TestEnvironment env;
        seed(env.db());
        PickerFixture f;
        TList *list = TList::open(f.first, TList::CustomerDeliveries, QStringLiteral("1111111111"));
        ModalAnswerer answers;
        chooseRow(list, 2);
        answers.answerMessage(true);
        // Without a Settings row, printing only shows the message asking for the settings and
        // opens no preview.
        list->btnCustomerDeliveryListPrint->click();
        QCOMPARE(answers.messageTexts(),
                 QStringList{QStringLiteral("اطلاعات مربوط به تنظیمات نرم افزار تکمیل نشده است. لطفاً آن را تکمیل نمایید.")});
        Sql::run(env.db(), "INSERT INTO Settings (SET_Co_Name) VALUES ('فروشگاه')");
        list = TList::open(f.first, TList::CustomerDeliveries, QStringLiteral("1111111111"));
        chooseRow(list, 2);
        QVariantMap shown;
        // The preview is captured and rejected at once, so the test keeps the page name and body
        // it was given.
        answers.onNext([&shown](QDialog *d) {
            if (auto *preview = qobject_cast<TfrmReportPreview *>(d))
                shown = {{QStringLiteral("page"), preview->document().page}, {QStringLiteral("html"), preview->document().bodyHtml}};
            d->reject();
        });
        list->btnCustomerDeliveryListPrint->click();
        QCOMPARE(shown.value(QStringLiteral("page")).toString(), QStringLiteral("pgDelivery"));
        // Figures come wrapped in direction marks, which a reader does not see.
        static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
        // Row 2 is the delivery of document 3, so the sheet names that document.
        QVERIFY(shown.value(QStringLiteral("html")).toString().remove(marks).contains(QStringLiteral("شماره سند: <b>3</b>")));
        QCOMPARE(answers.unexpected, 0);
        // A customer without deliveries: nothing to print.
        list = TList::open(f.first, TList::CustomerDeliveries, QStringLiteral("5555555555"));
        list->btnCustomerDeliveryListPrint->click();
        // A customer with no deliveries adds no new message and opens no dialog; the one message
        // is still the first.
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.unexpected, 0);
    }

    void findBarOfThePicker()
    {
        TestEnvironment env;
        seed(env.db());
        PickerFixture f;
        TList *list = TList::open(f.first, TList::Customers, QString());
        list->btnSearch->click();
        QVERIFY(list->findBar->isVisible());
        list->findBar->edtFind->setText(QStringLiteral("نوری"));
        // "نوری" is the family of the customer in row 4, the only match.
        QTRY_COMPARE(list->sgList->currentIndex().row(), 4);
        // Typed with the Arabic yeh and kaf, the name is found all the same (کاظمی, row 3).
        list->findBar->edtFind->setText(QStringLiteral("\u0643اظمي"));
        QTRY_COMPARE(list->sgList->currentIndex().row(), 3);
        // One match found out of one.
        QCOMPARE(list->findBar->lblFindStatus->text(), QStringLiteral("1 از 1"));
        list->btnSearch->click();
        QVERIFY(!list->findBar->isVisible());

        // Lists read from one query are searched by the bar itself.
        list = TList::open(f.first, TList::StockOnHand, QString());
        list->btnSearch->click();
        list->findBar->edtFind->setText(QStringLiteral("D9"));
        QTRY_COMPARE(list->sgList->currentIndex().row(), 2);
        // Only D9 matches, in row 2, and the bar holds that row as its single match.
        QCOMPARE(list->findBar->matches(), QList<int>{2});
    }
};

QTEST_MAIN(PickerTest)
#include "tst_picker.moc"
