// The warehouse as a shop keeper uses it, through the main window and the real screens only: a
// purchase of two serials entered in the stock document editor, part of one delivered to a
// customer from the sales screen, then the stock on hand and the picker's lists.
#include "InvoiceTyping.h"
#include "ModalAnswerer.h"
#include "PrintSamples.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "data/Sql.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/StockListStore.h"
#include "masterdata/ui/TList.h"
#include "reports/ui/TfrmReportPreview.h"
#include "sales/ui/TfrmInvoices.h"
#include "shell/ui/TfrmMainForm.h"
#include "common/ui/DraftLinesView.h"
#include "stock/ui/StockLineTableModel.h"
#include "stock/ui/StockDocumentEditor.h"
#include "stock/ui/TfrmStocks.h"
#include "shell/UserRights.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {
// The seeded customer's code. It is typed into the code fields and used to open that customer's
// deliveries list.
const QString kCustomer = QStringLiteral("2222222222");

// Seeds one customer and two articles: 7 with unit "عدد" and 8 with unit "تخته". Tests that need
// stock rows insert them themselves.
void seed(const QSqlDatabase &db)
{
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                 "VALUES (2222222222, 'زهرا', 'احمدی', '07132221100', '09121234567', 'CUSTOMER')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (7, 'یخچال', 'عدد', 5000000, '')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (8, 'فرش', 'تخته', 1500000, '')");
}

// One main window per test. Its two timers are stopped before show, so they cannot fire while the
// test drives the window.
struct Shop {
    TfrmMainForm main;
    Shop()
    {
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
    }
    // Flushes pending deferred deletes first, so a frame closed by a save or a back click is
    // really gone and frame() yields null for it; qobject_cast also gives null for a frame of
    // another type.
    template <typename T> T *screen(const char *name) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<T *>(main.frame(QString::fromLatin1(name)));
    }
    // The documents list is reached as "frmStocks", the editor as "frmStock" and the delivery as
    // "frmDelivery"; the last two are both a StockDocumentEditor.
    TfrmStocks *stocks() const { return screen<TfrmStocks>("frmStocks"); }
    StockDocumentEditor *editor() const { return screen<StockDocumentEditor>("frmStock"); }
    StockDocumentEditor *delivery() const { return screen<StockDocumentEditor>("frmDelivery"); }
    TList *picker() const { return screen<TList>("List"); }
};

// Chooses the row with this text in whichever picker list is open at the moment.
void pick(const Shop &shop, const QString &text) { InvoiceTyping::pick(shop.picker(), text); }

// Types the cell as a user commits it (the article cell opens the picker).
bool type(QAbstractItemView *grid, int row, int column, const QString &text) { return InvoiceTyping::commit(grid, row, column, text); }
using InvoiceTyping::shown;

// Turns a model into one string per row, with cells joined by '|', so whole lists compare as a
// QStringList; an empty cell shows as two bars in a row, as in "SN-2||2".
QStringList rows(QAbstractItemModel *m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns the first row whose cell in the column equals text, or -1. The tests pass column 5, the
// type column of the documents grid.
int rowWith(QAbstractItemModel *m, int column, const QString &text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString() == text)
            return r;
    return -1;
}
} // namespace

// Each test builds its own TestEnvironment, session, seed and Shop. ModalAnswerer counts in
// unexpected any dialog that had no queued answer, and most tests check that count is zero at the
// end.
class TestStockScreens : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any test builds a window.
    void initTestCase() { AppLook::fontFamily(); }
    void purchaseDeliveredAndCounted();
    void badInputIsRefusedAndTheFormKeepsIt();
    void editedAndViewedFromTheDocumentsList();
    void otherTabsOpenTheirDocumentsAndViewersOnlyLook();
    void printsPreviewTheirPages();
    void aDeliveryOpensOnTheSelectedInvoice();
    void eachEntryKeepsItsNamesAndCaption_data();
    void eachEntryKeepsItsNamesAndCaption();
    void proposedNumberTakenMeanwhileIsToldOnSave();
    void theSaveTakesTheLinesAsTheDraftHoldsThem();
};

// The save stores the editor's draft: a line removed through the grid's model (no cell typed) is
// not stored, a picked article's code and the typed serial and quantity are.
void TestStockScreens::theSaveTakesTheLinesAsTheDraftHoldsThem()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    const QSqlDatabase db = env.db();
    seed(db);
    Shop shop;
    ModalAnswerer answerer;
    // Opens a new purchase (kind 1, as in the purchase data row) directly through ShowFrame
    // instead of through the stocks screen.
    shop.main.ShowFrame(QStringLiteral("frmStock"), OpenRequest::stockDocument(emNew, 1));
    QPointer<StockDocumentEditor> editor = shop.editor();
    QVERIFY(editor);
    DraftLinesView *g = editor->sgStockData;
    // Typing the article cell opens the picker; pick then writes the chosen article into the line.
    QVERIFY(type(g, 0, StockLineTableModel::ColArticle, QStringLiteral("7")));
    pick(shop, QStringLiteral("7"));
    QVERIFY(type(g, 0, StockLineTableModel::ColQuantity, QStringLiteral("4")));
    QVERIFY(type(g, 1, StockLineTableModel::ColArticle, QStringLiteral("8")));
    pick(shop, QStringLiteral("8"));
    QVERIFY(type(g, 1, StockLineTableModel::ColSerial, QStringLiteral("F-1")));
    QVERIFY(type(g, 1, StockLineTableModel::ColQuantity, QStringLiteral("2")));
    // The row is removed through the view's model with no cell typed, and the draft itself is
    // checked, so the removal must reach the draft the save will use.
    QVERIFY(g->model()->removeRows(0, 1));
    QCOMPARE(shown(g, 0, StockLineTableModel::ColRow), QStringLiteral("1"));
    QCOMPARE(editor->draft().lines.size(), 1);
    // No answer is queued, so any dialog during the save counts as unexpected; the editor being
    // gone afterwards shows the save went through.
    editor->btnSave->click();
    QCOMPARE(answerer.unexpected, 0);
    QVERIFY(!shop.editor());
    // Only the carpet line is stored, with its serial and its quantity 2 kept positive for a
    // purchase.
    QCOMPARE(TableRows::query(db, "SELECT STOK_ART_Code, STOK_Serial, STOK_QTY, STOK_DOC_Type FROM Stocks WHERE STOK_DOC_Type = 'BUY'"),
             QStringList{"8|F-1|2|BUY"});
}

// The delivery button of the invoices list opens a delivery of the chosen invoice: its customer, and
// each of its articles with a serial still in stock and the quantity sold.
void TestStockScreens::aDeliveryOpensOnTheSelectedInvoice()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    const QSqlDatabase db = env.db();
    seed(db);
    // Article 7 has 3 in stock under serial SN-7; article 8 has no stock row at all.
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_ART_Code, STOK_Serial, STOK_Comment, STOK_QTY, STOK_DOC_No, STOK_DOC_Date, "
                 "STOK_DOC_Type) VALUES (1, 7, 'SN-7', 'سفید', 3, 1, '1405/02/10', 'BUY')");
    Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_CUST_Code, INVL_Installmented) "
                 "VALUES (31, '1405/02/11', 2222222222, 'FALSE')");
    // Invoice 31 sells 2 of article 7 and 1 of article 8 to the seeded customer.
    Sql::run(db, "INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (1, 7, 2, 5000000, 31)");
    Sql::run(db, "INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (2, 8, 1, 1500000, 31)");
    Shop shop;
    shop.main.btnSales->click();
    auto *invoices = shop.screen<TfrmInvoices>("frmInvoices");
    QVERIFY(invoices);
    // The only invoice is made current before the delivery button is clicked, since the delivery
    // opens on the current invoice.
    invoices->sgInvoices->setCurrentIndex(invoices->sgInvoices->model()->index(0, 0));
    invoices->btnDelivery_Add->click();
    QPointer<StockDocumentEditor> d = shop.delivery();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->edtSTOK_CUST_Code->text(), kCustomer);
    QCOMPARE(d->edtCUST_Name->text(), QStringLiteral("زهرا احمدی"));
    DraftLinesView *g = d->sgStockData;
    QCOMPARE(shown(g, 0, StockLineTableModel::ColArticle), QStringLiteral("7"));
    QCOMPARE(shown(g, 0, StockLineTableModel::ColSerial), QStringLiteral("SN-7"));
    // The line takes the invoice's quantity 2, not the 3 on hand.
    QCOMPARE(shown(g, 0, StockLineTableModel::ColQuantity), QStringLiteral("2"));
    QCOMPARE(shown(g, 0, StockLineTableModel::ColScale), QStringLiteral("عدد"));
    QCOMPARE(shown(g, 1, StockLineTableModel::ColArticle), QStringLiteral("8")); // nothing in stock: no serial yet
    QVERIFY(shown(g, 1, StockLineTableModel::ColSerial).isEmpty());
}

void TestStockScreens::purchaseDeliveredAndCounted()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    const QSqlDatabase db = env.db();
    seed(db);
    Shop shop;
    ModalAnswerer answerer;
    // Captured because the delivery's date is never set by the test and is expected to be stored
    // as today.
    const QString today = JalaliDate::today();

    // A purchase of two serials of the refrigerator.
    shop.main.btnStock->click();
    TfrmStocks *stocks = shop.stocks();
    QVERIFY(stocks && stocks->isVisible());
    // The stocks screen opens on its documents tab.
    QCOMPARE(stocks->pgcStocks->currentWidget(), stocks->tsStock_Docs);
    stocks->btnDocs_Buy->click();
    QPointer<StockDocumentEditor> editor = shop.editor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->lblCaption->text(), QStringLiteral("ց خرید کالا"));
    // With an empty Stocks table the proposed number is 1.
    QCOMPARE(editor->edtSTOK_DOC_No->text(), QStringLiteral("1"));
    DraftLinesView *g = editor->sgStockData;
    // The return values of type are ignored in this test; the saved rows are checked at the end
    // instead.
    type(g, 0, StockLineTableModel::ColArticle, QStringLiteral("7"));
    pick(shop, QStringLiteral("7"));
    QCOMPARE(shown(g, 0, StockLineTableModel::ColScale), QStringLiteral("عدد"));
    type(g, 0, StockLineTableModel::ColSerial, QStringLiteral("SN-1"));
    type(g, 0, StockLineTableModel::ColComment, QStringLiteral("سفید"));
    type(g, 0, StockLineTableModel::ColQuantity, QStringLiteral("3"));
    type(g, 1, StockLineTableModel::ColArticle, QStringLiteral("7"));
    pick(shop, QStringLiteral("7"));
    type(g, 1, StockLineTableModel::ColSerial, QStringLiteral("SN-2"));
    type(g, 1, StockLineTableModel::ColQuantity, QStringLiteral("2"));
    // The date is set explicitly, so both stored purchase rows carry a known date.
    editor->dtpckrSTOK_DOC_Date->setDateText(QStringLiteral("1405/02/10"));
    editor->btnSave->click();
    QCOMPARE(answerer.unexpected, 0);
    QVERIFY(shop.editor() == nullptr);
    // One list row per document. The quantity column sums the lines, 3 + 2 = 5, and the document
    // number 1 and type BUY come from the stored rows.
    QCOMPARE(rows(stocks->sgStock_Docs->model()), QStringList{QStringLiteral("1|خرید|1|1405/02/10|5|BUY")});

    // Two of SN-1 to the customer, from the sales screen.
    shop.main.btnSales->click();
    auto *invoices = shop.screen<TfrmInvoices>("frmInvoices");
    QVERIFY(invoices);
    invoices->btnDelivery_Add->click();
    QPointer<StockDocumentEditor> d = shop.delivery();
    QVERIFY(d && d->isVisible());
    // Deliveries are numbered on their own: this one is 1 although purchase document 1 already
    // exists.
    QCOMPARE(d->edtSTOK_DOC_No->text(), QStringLiteral("1"));
    // A partial code followed by the select button opens the customer picker; picking the full
    // code fills the name and the mobile number.
    d->edtSTOK_CUST_Code->setText(QStringLiteral("2222"));
    d->btnSTOK_CUST_Code_Select->click();
    pick(shop, kCustomer);
    QCOMPARE(d->edtCUST_Name->text(), QStringLiteral("زهرا احمدی"));
    QCOMPARE(d->edtCUST_Mobile1->text(), QStringLiteral("09121234567"));
    // In a delivery, the article cell opens the stock-on-hand list for that article, with one row
    // per serial and what is left of it: SN-1 with 3 and SN-2 with 2.
    type(d->sgStockData, 0, StockLineTableModel::ColArticle, QStringLiteral("7"));
    // The stock-on-hand list opens at the article; the second serial is chosen.
    TList *list = shop.picker();
    QVERIFY(list);
    QCOMPARE(list->kind(), int(TList::StockOnHand));
    QCOMPARE(rows(list->model()), (QStringList{QStringLiteral("7|یخچال|SN-1|سفید|3|عدد"), QStringLiteral("7|یخچال|SN-2||2|عدد")}));
    // Picking a serial fills its comment and unit as well, and moves the current cell to the
    // quantity column, ready for typing.
    pick(shop, QStringLiteral("SN-1"));
    DraftLinesView *dg = d->sgStockData;
    QCOMPARE(shown(dg, 0, StockLineTableModel::ColSerial), QStringLiteral("SN-1"));
    QCOMPARE(shown(dg, 0, StockLineTableModel::ColComment), QStringLiteral("سفید"));
    QCOMPARE(shown(dg, 0, StockLineTableModel::ColScale), QStringLiteral("عدد"));
    QCOMPARE(dg->currentColumn(), int(StockLineTableModel::ColQuantity));
    type(dg, 0, StockLineTableModel::ColQuantity, QStringLiteral("2"));
    d->btnSave->click();
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.messages, QStringList{});
    QVERIFY(shop.delivery() == nullptr);
    // The delivery is stored negative (-2), with the customer code, its own document number 1 and
    // today's date; the purchase rows are unchanged.
    QCOMPARE(TableRows::query(db, "SELECT STOK_ID, STOK_ART_Code, STOK_Serial, STOK_Comment, STOK_QTY, STOK_CUST_Code, STOK_DOC_No, "
                                  "STOK_DOC_Date, STOK_DOC_Type FROM Stocks ORDER BY STOK_ID"),
             (QStringList{QStringLiteral("1|7|SN-1|سفید|3||1|1405/02/10|BUY"), QStringLiteral("2|7|SN-2||2||1|1405/02/10|BUY"),
                          QStringLiteral("3|7|SN-1|سفید|-2|2222222222|1|%1|DELIVERY").arg(today)}));

    // A second delivery of more than SN-2 has asks first, naming what is on hand; declined, nothing is stored.
    invoices->btnDelivery_Add->click();
    // The next delivery number is 2, one past the stored delivery.
    d = shop.delivery();
    QVERIFY(d);
    QCOMPARE(d->edtSTOK_DOC_No->text(), QStringLiteral("2"));
    d->edtSTOK_CUST_Code->setText(kCustomer);
    type(d->sgStockData, 0, StockLineTableModel::ColArticle, QStringLiteral("7"));
    pick(shop, QStringLiteral("SN-2"));
    // Five of SN-2 while only 2 are on hand, so the save asks first; the queued false answers No.
    type(d->sgStockData, 0, StockLineTableModel::ColQuantity, QStringLiteral("5"));
    answerer.answerMessage(false);
    d->btnSave->click();
    // pending() at zero shows that the queued answer was used by that question.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.messages.size(), 1);
    QVERIFY2(answerer.messages.first().contains(QStringLiteral("موجودی انبار 2 و تعداد تحویلی 5")), qPrintable(answerer.messages.first()));
    QVERIFY(d && d->isVisible());
    // Still the three rows from before, so the declined save wrote nothing.
    QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Stocks").toInt(), 3);
    // Going back discards the unsaved delivery.
    d->backButton()->click();

    // The stock on hand: 5 bought, 2 delivered.
    shop.main.btnStock->click();
    stocks = shop.stocks();
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_QTY);
    // The stock-on-hand tab shows one row per article: article 7 has 5 − 2 = 3 left.
    QCOMPARE(rows(stocks->sgStock_QTY->model()), QStringList{QStringLiteral("1|7|یخچال|3|عدد")});
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_Docs);
    QCOMPARE(rows(stocks->sgStock_Docs->model()),
             (QStringList{QStringLiteral("1|خرید|1|1405/02/10|5|BUY"), QStringLiteral("2|تحویل به مشتری|1|%1|2|DELIVERY").arg(today)}));

    // The picker's lists: what is left of each serial, and what the customer received.
    TList::open(stocks, TList::StockOnHand, QStringLiteral("7"));
    // SN-1 is down to 1 (3 − 2); SN-2 still has 2, because the declined delivery stored nothing.
    QCOMPARE(rows(shop.picker()->model()), (QStringList{QStringLiteral("7|یخچال|SN-1|سفید|1|عدد"), QStringLiteral("7|یخچال|SN-2||2|عدد")}));
    shop.picker()->backButton()->click();
    TList::open(stocks, TList::CustomerDeliveries, kCustomer);
    // The customer's deliveries list shows the one delivery, with its quantity 2 shown positive
    // and today's date.
    QCOMPARE(rows(shop.picker()->model()), QStringList{QStringLiteral("1|%1|7|یخچال|SN-1|سفید|2|عدد").arg(today)});
    shop.picker()->backButton()->click();
    QCOMPARE(answerer.unexpected, 0);
}

void TestStockScreens::badInputIsRefusedAndTheFormKeepsIt()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    const QSqlDatabase db = env.db();
    seed(db);
    Shop shop;
    ModalAnswerer answerer;
    shop.main.btnStock->click();
    // The returns button opens the same editor as a return, as its caption shows.
    shop.stocks()->btnDocs_Back->click();
    QPointer<StockDocumentEditor> editor = shop.editor();
    QVERIFY(editor);
    QCOMPARE(editor->lblCaption->text(), QStringLiteral("ց برگشت از خرید"));
    DraftLinesView *g = editor->sgStockData;
    type(g, 0, StockLineTableModel::ColArticle, QStringLiteral("8"));
    pick(shop, QStringLiteral("8"));
    // A serial with a single quote, which the final query shows was stored exactly as typed.
    type(g, 0, StockLineTableModel::ColSerial, QStringLiteral("R'1"));
    // Two answers are queued for the two messages that follow: the fraction refusal and the bad
    // document number.
    answerer.answerMessages(2);
    // A fractional quantity is refused as it is typed: the line keeps the quantity it had and its
    // cell is current again.
    QVERIFY(!type(g, 0, StockLineTableModel::ColQuantity, QStringLiteral("2.5")));
    const QString fraction = QStringLiteral("تعداد کالای ردیف 1 باید عدد صحیح باشد. کالای انبار با تعداد اعشاری ثبت نمی شود.");
    // QTRY_COMPARE polls, so the message may arrive after the commit has returned.
    QTRY_COMPARE(answerer.messageTexts(), QStringList{fraction});
    // The quantity keeps the empty line's "0", both in the grid and in the draft.
    QCOMPARE(shown(g, 0, StockLineTableModel::ColQuantity), QStringLiteral("0"));
    QCOMPARE(editor->draft().lines[0].quantity, QStringLiteral("0"));
    QCOMPARE(g->currentIndex(), g->model()->index(0, StockLineTableModel::ColQuantity));
    // A number that is no number is refused by the save, and the field keeps it.
    editor->edtSTOK_DOC_No->setText(QStringLiteral("12x"));
    editor->btnSave->click();
    QCOMPARE(editor->edtSTOK_DOC_No->text(), QStringLiteral("12x"));
    QCOMPARE(answerer.messageTexts(),
             (QStringList{fraction, QStringLiteral("شماره سند باید عدد صحیح بزرگتر از صفر باشد. لطفاً اصلاح نمایید.")}));
    editor->edtSTOK_DOC_No->setText(QStringLiteral("12"));
    // Neither refusal stored anything.
    QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Stocks").toInt(), 0);

    // An article code typed by hand that no article has.
    QVERIFY(type(g, 0, StockLineTableModel::ColQuantity, QStringLiteral("2")));
    // An unknown code opens the picker with nothing to choose; going back leaves 99 in the cell as
    // typed by hand.
    type(g, 1, StockLineTableModel::ColArticle, QStringLiteral("99"));
    shop.picker()->backButton()->click();
    type(g, 1, StockLineTableModel::ColSerial, QStringLiteral("X"));
    type(g, 1, StockLineTableModel::ColQuantity, QStringLiteral("1"));
    answerer.answerMessage();
    editor->btnSave->click();
    QCOMPARE(answerer.messageTexts().last(),
             QStringLiteral("کالایی با کد درج شده در ردیف 2 ثبت نشده است. لطفاً کالا را از فهرست کالاها انتخاب نمایید."));
    // The refusal moves the current row to the line with the unknown article.
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Stocks").toInt(), 0);

    // Put right, the return is stored negative, the serial with its quote.
    QVERIFY(type(g, 1, StockLineTableModel::ColQuantity, QStringLiteral("0")));
    editor->btnSave->click();
    QCOMPARE(answerer.unexpected, 0);
    QVERIFY(!shop.editor());
    QCOMPARE(TableRows::query(db, "SELECT STOK_Serial, STOK_QTY, STOK_DOC_No, STOK_DOC_Type FROM Stocks"), QStringList{"R'1|-2|12|BACK"});

    // A delivery without a customer, then with a code that matches nobody.
    shop.main.ShowFrame(QStringLiteral("frmDelivery"), OpenRequest::delivery(emNew));
    StockDocumentEditor *d = shop.delivery();
    QVERIFY(d);
    type(d->sgStockData, 0, StockLineTableModel::ColArticle, QStringLiteral("8"));
    shop.picker()->backButton()->click(); // nothing of article 8 is in stock
    type(d->sgStockData, 0, StockLineTableModel::ColSerial, QStringLiteral("R'1"));
    type(d->sgStockData, 0, StockLineTableModel::ColQuantity, QStringLiteral("1"));
    answerer.messages.clear();
    answerer.answerMessages(2);
    // The first save is refused for the missing code; the second, with a code no customer has, is
    // refused for that.
    d->btnSave->click();
    d->edtSTOK_CUST_Code->setText(QStringLiteral("1234567890"));
    d->btnSave->click(); // refused before any question about the stock
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.messageTexts().first(), QStringLiteral("درج کدمشتری الزامی می باشد. لطفاً آن را درج نمایید."));
    QCOMPARE(answerer.messageTexts().last(),
             QStringLiteral("مشتری با این کد ثبت نشده است. لطفاً مشتری را از فهرست مشتریان انتخاب نمایید."));
    // Still the one return row, so neither delivery save wrote anything.
    QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Stocks").toInt(), 1);
    QCOMPARE(answerer.unexpected, 0);
}

void TestStockScreens::editedAndViewedFromTheDocumentsList()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    const QSqlDatabase db = env.db();
    seed(db);
    // Purchase document 1 holds A (3 of article 7) and F (6 of article 8); delivery document 4
    // takes 1 and 2 of them back out as negative rows.
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                 "VALUES (1, 'A', '', 3, 7, 1, '1405/01/05', 'BUY'), (2, 'F', '', 6, 8, 1, '1405/01/05', 'BUY')");
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_CUST_Code, STOK_DOC_No, "
                 "STOK_DOC_Date, STOK_DOC_Type) VALUES (3, 'A', 'یک', -1, 7, 2222222222, 4, '1405/01/06', 'DELIVERY'), "
                 "(4, 'F', '', -2, 8, 2222222222, 4, '1405/01/06', 'DELIVERY')");
    Shop shop;
    ModalAnswerer answerer;
    shop.main.btnStock->click();
    TfrmStocks *stocks = shop.stocks();
    QTableView *grid = stocks->sgStock_Docs;
    // Column 5 holds the type, and the delivery is the second list row.
    const int deliveryRow = rowWith(grid->model(), 5, QStringLiteral("DELIVERY"));
    QCOMPARE(deliveryRow, 1);

    // The delivery opens in the delivery screen, each line with its own unit and a positive quantity.
    grid->setCurrentIndex(grid->model()->index(deliveryRow, 0));
    stocks->btnDocs_View->click();
    StockDocumentEditor *d = shop.delivery();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->mode(), emView);
    QVERIFY(!d->btnSave->isVisible());
    QVERIFY(d->edtSTOK_CUST_Code->isReadOnly());
    // In view mode the customer code and the grid are read-only and the save button is hidden.
    QVERIFY(d->sgStockData->isReadOnly());
    QCOMPARE(d->edtCUST_Name->text(), QStringLiteral("زهرا احمدی"));
    QCOMPARE(d->dtpckrSTOK_DOC_Date->dateText(), QStringLiteral("1405/01/06"));
    QCOMPARE(shown(d->sgStockData, 0, StockLineTableModel::ColScale), QStringLiteral("عدد"));
    QCOMPARE(shown(d->sgStockData, 1, StockLineTableModel::ColScale), QStringLiteral("تخته"));
    // The stored -2 is shown as 2.
    QCOMPARE(shown(d->sgStockData, 1, StockLineTableModel::ColQuantity), QStringLiteral("2"));
    d->backButton()->click();

    // Edited: one more of the carpet; the delivery's own rows do not count against the stock.
    stocks = shop.stocks();
    stocks->sgStock_Docs->setCurrentIndex(stocks->sgStock_Docs->model()->index(deliveryRow, 0));
    stocks->btnDocs_Edit->click();
    d = shop.delivery();
    QCOMPARE(d->mode(), emEdit);
    // Raising the carpet line to 3 asks nothing: with the delivery's own rows left out, all 6
    // bought are on hand.
    QVERIFY(type(d->sgStockData, 1, StockLineTableModel::ColQuantity, QStringLiteral("3")));
    d->btnSave->click();
    QCOMPARE(answerer.messages, QStringList{});
    QCOMPARE(TableRows::query(db, "SELECT STOK_ID, STOK_QTY FROM Stocks WHERE STOK_DOC_Type = 'DELIVERY' ORDER BY STOK_ID"),
             (QStringList{"3|-1", "4|-3"}));
    // The delivery's total is now 1 + 3 = 4.
    QCOMPARE(rows(shop.stocks()->sgStock_Docs->model()).last(), QStringLiteral("2|تحویل به مشتری|4|1405/01/06|4|DELIVERY"));

    // The purchase opens in the stock document editor, read-only when viewed.
    stocks = shop.stocks();
    stocks->sgStock_Docs->setCurrentIndex(stocks->sgStock_Docs->model()->index(0, 0));
    stocks->btnDocs_View->click();
    StockDocumentEditor *e = shop.editor();
    QVERIFY(e);
    QCOMPARE(e->kind(), StockKind::Purchase);
    QVERIFY(!e->btnSave->isVisible());
    QVERIFY(e->edtSTOK_DOC_No->isReadOnly());
    QCOMPARE(e->sgStockData->model()->rowCount(), 2);
    QCOMPARE(shown(e->sgStockData, 1, StockLineTableModel::ColQuantity), QStringLiteral("6"));
    e->backButton()->click();

    // Deleted (asked first): the goods count as on hand again.
    stocks = shop.stocks();
    stocks->sgStock_Docs->setCurrentIndex(stocks->sgStock_Docs->model()->index(deliveryRow, 0));
    answerer.answerMessage(true);
    stocks->btnDocs_Delete->click();
    QCOMPARE(answerer.messageTexts(),
             QStringList{QStringLiteral("در صورت حذف سند انبار، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟")});
    // Only the purchase is left, with its total 3 + 6 = 9.
    QCOMPARE(rows(stocks->sgStock_Docs->model()), QStringList{QStringLiteral("1|خرید|1|1405/01/05|9|BUY")});
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_QTY);
    // With the delivery gone, the stock on hand is the full purchase of each article.
    QCOMPARE(rows(stocks->sgStock_QTY->model()),
             (QStringList{QStringLiteral("1|7|یخچال|3|عدد"), QStringLiteral("2|8|فرش|6|تخته")}));

    // A sales manager may not delete.
    TestEnvironment::setSession("user", "user", RoleSalesManager);
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_Docs);
    answerer.answerMessage(true);
    stocks->btnDocs_Delete->click();
    QCOMPARE(answerer.messageTexts().last(), QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد."));
    QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Stocks").toInt(), 2);
    QCOMPARE(answerer.unexpected, 0);
}

void TestStockScreens::otherTabsOpenTheirDocumentsAndViewersOnlyLook()
{
    TestEnvironment env;
    TestEnvironment::setSession("viewer", "viewer", RoleViewer);
    const QSqlDatabase db = env.db();
    seed(db);
    // Document 3 is an opening stock of 5; document 6 is a return stored as -2.
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                 "VALUES (1, 'A', '', 5, 7, 3, '1405/01/01', 'FIRST'), (2, 'A', '', -2, 7, 6, '1405/01/09', 'BACK')");
    Shop shop;
    ModalAnswerer answerer;
    shop.main.btnStock->click();
    TfrmStocks *stocks = shop.stocks();

    // The opening-stock tab opens its document read-only, the returns tab the return.
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_First);
    // Each opening-stock row shows code, name, document number, date, quantity and unit.
    QCOMPARE(rows(stocks->sgStock_First->model()), QStringList{QStringLiteral("7|یخچال|3|1405/01/01|5|عدد")});
    stocks->btnFirst_View->click();
    StockDocumentEditor *e = shop.editor();
    QVERIFY(e);
    QCOMPARE(e->kind(), StockKind::Opening);
    QCOMPARE(e->mode(), emView);
    QCOMPARE(e->lblCaption->text(), QStringLiteral("ց موجودی اول دوره"));
    QCOMPARE(e->edtSTOK_DOC_No->text(), QStringLiteral("3"));
    e->backButton()->click();
    stocks = shop.stocks();
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_Back);
    // Each returns row shows the row number, document number, date and the quantity as a positive
    // 2.
    QCOMPARE(rows(stocks->sgStock_Back->model()), QStringList{QStringLiteral("1|6|1405/01/09|2")});
    stocks->btnBack_View->click();
    e = shop.editor();
    QVERIFY(e);
    QCOMPARE(e->kind(), StockKind::Return);
    QCOMPARE(shown(e->sgStockData, 0, StockLineTableModel::ColQuantity), QStringLiteral("2"));
    e->backButton()->click();

    // A user who may only look: no new document, and an edit opens read-only after a word.
    stocks = shop.stocks();
    stocks->pgcStocks->setCurrentWidget(stocks->tsStock_Docs);
    // Two answers are queued: one for the refused new document and one for the notice before the
    // read-only edit.
    answerer.answerMessages(2);
    stocks->btnDocs_Buy->click();
    // The purchase button shows its message and opens no editor.
    QVERIFY(!shop.editor());
    stocks->sgStock_Docs->setCurrentIndex(stocks->sgStock_Docs->model()->index(0, 0));
    stocks->btnDocs_Edit->click();
    QCOMPARE(answerer.messageTexts(), (QStringList{QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید."),
                                                   QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ویرایش اطلاعات نمی باشید.")}));
    e = shop.editor();
    QVERIFY(e);
    // The edit button still opens the document, but in view mode with no save button.
    QCOMPARE(e->mode(), emView);
    QVERIFY(!e->btnSave->isVisible());
    QCOMPARE(answerer.unexpected, 0);
}

// One editor serves the four kinds; each entry keeps the names and caption its screen always had.
void TestStockScreens::eachEntryKeepsItsNamesAndCaption_data()
{
    // docKind 0, 1 and 2 give opening, purchase and return in "frmStock"; the delivery uses kind 1
    // in "frmDelivery".
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("docKind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("customer");
    QTest::newRow("opening") << "frmStock" << 0 << "ց موجودی اول دوره" << "sgStockData" << "dtpckrSTOK_DOC_Date" << false;
    QTest::newRow("purchase") << "frmStock" << 1 << "ց خرید کالا" << "sgStockData" << "dtpckrSTOK_DOC_Date" << false;
    QTest::newRow("return") << "frmStock" << 2 << "ց برگشت از خرید" << "sgStockData" << "dtpckrSTOK_DOC_Date" << false;
    // Under the delivery names the grid and date widgets are still the sgStockData and
    // dtpckrSTOK_DOC_Date members; only this entry has customer widgets.
    QTest::newRow("delivery") << "frmDelivery" << 1 << "⛟ تحویل کالا" << "sgDeliveryData" << "dtpSTOK_DOC_Date" << true;
}

void TestStockScreens::eachEntryKeepsItsNamesAndCaption()
{
    QFETCH(QString, screen);
    QFETCH(int, docKind);
    QFETCH(QString, caption);
    QFETCH(QString, grid);
    QFETCH(QString, date);
    QFETCH(bool, customer);
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    Shop shop;
    shop.main.ShowFrame(screen, OpenRequest::stockDocument(emNew, docKind));
    auto *e = shop.screen<StockDocumentEditor>(qPrintable(screen));
    QVERIFY(e);
    QCOMPARE(e->lblCaption->text(), caption);
    // Looking the grid up by the entry's object name must find the very member the editor uses.
    QCOMPARE(e->findChild<DraftLinesView *>(grid), e->sgStockData);
    QCOMPARE(e->findChild<QWidget *>(date), static_cast<QWidget *>(e->dtpckrSTOK_DOC_Date));
    // Each customer widget exists exactly when the row says it should.
    for (const char *name : {"edtSTOK_CUST_Code", "btnSTOK_CUST_Code_Select", "edtCUST_Name", "edtCUST_Tel1", "edtCUST_Mobile1"})
        QCOMPARE(e->findChild<QWidget *>(QLatin1String(name)) != nullptr, customer);
    // With no stock rows stored, every entry proposes number 1.
    QCOMPARE(e->edtSTOK_DOC_No->text(), QStringLiteral("1"));
}

// Another desk stores the number this editor proposed; the save takes the next one and says so.
void TestStockScreens::proposedNumberTakenMeanwhileIsToldOnSave()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    const QSqlDatabase db = env.db();
    seed(db);
    Shop shop;
    ModalAnswerer answerer;
    shop.main.ShowFrame(QStringLiteral("frmStock"), OpenRequest::stockDocument(emNew, 1));
    QPointer<StockDocumentEditor> editor = shop.editor();
    QVERIFY(editor);
    QCOMPARE(editor->edtSTOK_DOC_No->text(), QStringLiteral("1"));
    DraftLinesView *g = editor->sgStockData;
    type(g, 0, StockLineTableModel::ColArticle, QStringLiteral("7"));
    pick(shop, QStringLiteral("7"));
    type(g, 0, StockLineTableModel::ColSerial, QStringLiteral("MINE"));
    type(g, 0, StockLineTableModel::ColQuantity, QStringLiteral("1"));
    // A purchase row with document number 1 is stored after the editor proposed 1, as another
    // desk's save would do.
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                 "VALUES (1, 'THEIRS', '', 4, 8, 1, '1405/01/01', 'BUY')");
    // One answer is queued for the notice that the number changed.
    answerer.answerMessage();
    editor->btnSave->click();
    QCOMPARE(answerer.messageTexts(),
             QStringList{QStringLiteral("شماره 1 در این فاصله در دستگاه دیگری به سند دیگری داده شد. سند با شماره 2 ثبت شد.")});
    QVERIFY(!shop.editor());
    // The other desk's row keeps number 1, and this document is stored under 2.
    QCOMPARE(TableRows::query(db, "SELECT STOK_Serial, STOK_DOC_No FROM Stocks ORDER BY STOK_ID"), (QStringList{"THEIRS|1", "MINE|2"}));
    QCOMPARE(answerer.unexpected, 0);
}

// The document's print follows its type; the list prints give the opening stock and the stock on hand.
void TestStockScreens::printsPreviewTheirPages()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    const QSqlDatabase db = env.db();
    seed(db);
    PrintSamples::settings(db);
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                 "VALUES (1, 'A-1', '', 3, 7, 1, '1405/01/05', 'BUY'), (2, 'F-1', '', 6, 8, 1, '1405/01/01', 'FIRST')");
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_CUST_Code, STOK_DOC_No, "
                 "STOK_DOC_Date, STOK_DOC_Type) VALUES (3, 'A-1', '', -1, 7, 2222222222, 4, '1405/01/06', 'DELIVERY')");
    Shop shop;
    ModalAnswerer answerer;
    shop.main.btnStock->click();
    TfrmStocks *stocks = shop.stocks();
    QTableView *grid = stocks->sgStock_Docs;
    QString page, body;
    // Clears what the last print captured, then queues a handler for the next dialog: from a
    // preview it copies the page name, and the title joined with the body, then rejects the dialog
    // so nothing prints. A dialog that is not a preview leaves page empty, so the check after it
    // fails.
    auto print = [&](TvxButton *button) {
        page.clear();
        body.clear();
        answerer.onNext([&](QDialog *d) {
            if (auto *preview = qobject_cast<TfrmReportPreview *>(d)) {
                page = preview->document().page;
                body = preview->document().title + QLatin1Char('|') + preview->document().bodyHtml;
            }
            d->reject();
        });
        button->click();
    };

    // The row is found by its type, and column 1 of it is made current before printing.
    grid->setCurrentIndex(grid->model()->index(rowWith(grid->model(), 5, QStringLiteral("DELIVERY")), 1));
    print(stocks->btnDocs_Print);
    QCOMPARE(page, QStringLiteral("pgDelivery"));
    QVERIFY(body.contains(QStringLiteral("زهرا احمدی")));

    grid->setCurrentIndex(grid->model()->index(rowWith(grid->model(), 5, QStringLiteral("BUY")), 1));
    print(stocks->btnDocs_Print);
    QCOMPARE(page, QStringLiteral("pgStockDocuments"));
    QVERIFY(body.contains(QStringLiteral("سند خرید")));
    QVERIFY(body.contains(QStringLiteral("A-1")));
    // The purchase and the opening stock are both document 1, yet the purchase print holds only
    // its own serial A-1, so the print is chosen by type as well as number.
    QVERIFY(!body.contains(QStringLiteral("F-1")));

    print(stocks->btnFirst_Print);
    QCOMPARE(page, QStringLiteral("pgFirstList"));
    // The opening list holds the carpet's opening stock and not the refrigerator, which was only
    // bought.
    QVERIFY(body.contains(QStringLiteral("F-1")) || body.contains(QStringLiteral("فرش")));
    QVERIFY(!body.contains(QStringLiteral("یخچال")));

    print(stocks->btnQTY_Print);
    // The stock-on-hand print lists both articles.
    QCOMPARE(page, QStringLiteral("pgArticleList"));
    QVERIFY(body.contains(QStringLiteral("یخچال")));
    QVERIFY(body.contains(QStringLiteral("فرش")));
    QCOMPARE(answerer.unexpected, 0);
}

QTEST_MAIN(TestStockScreens)
#include "tst_stockscreens.moc"
