// The invoice editor as it is typed into: the customer's balance in the header, the lines' figures
// and totals, refused figures, and the draft the save takes.

#include "InvoiceEditorFixture.h"
#include "ModalAnswerer.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "sales/ui/TfrmInvoice.h"
#include "sales/ui/TfrmInvoiceDetails.h"
#include "shell/UserRights.h"

#include <QApplication>
#include <QtTest>

using namespace InvoiceEditorFixture;

class InvoiceEditorTypingTest : public QObject
{
    Q_OBJECT
private slots:
    void aCustomerBehindIsShownFirst();
    void totalsFollowWhatWasLastTyped();
    void aFigureThatIsNoNumberIsRefusedAsTyped_data();
    void aFigureThatIsNoNumberIsRefusedAsTyped();
    void typingAtTheKeyboardLandsInTheDraft();
    void theSaveTakesTheDraftNotTheCells();
};

// A line's total and the invoice's sum follow the line as typed last: a cleared quantity takes the
// line's old figure out, a price that is no number is refused and leaves the line as it was, and
// the save takes the lines as the screen showed them.
void InvoiceEditorTypingTest::totalsFollowWhatWasLastTyped()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    QPointer<TfrmInvoice> f = open(emNew);
    fillSaleable(f);
    commit(f->sgInvoiceData, 1, TfrmInvoice::ItemPrice, QStringLiteral("700"));
    commit(f->sgInvoiceData, 1, TfrmInvoice::ItemQuantity, QStringLiteral("3"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("3,002,100"));

    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, QString());
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemTotal), QStringLiteral("0"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("2,100"));

    ModalAnswerer refusal;
    refusal.answerMessage();
    QVERIFY(!commit(f->sgInvoiceData, 1, TfrmInvoice::ItemPrice, QStringLiteral("7x")));
    QTRY_COMPARE(refusal.messages,
                 QStringList{QStringLiteral("هشدار|تعداد یا فی کالای ردیف 2 عدد معتبر نیست. لطفاً اصلاح نمایید.")});
    QCOMPARE(shown(f->sgInvoiceData, 1, TfrmInvoice::ItemPrice), QStringLiteral("700"));
    QCOMPARE(shown(f->sgInvoiceData, 1, TfrmInvoice::ItemTotal), QStringLiteral("2,100"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("2,100"));
    QCOMPARE(f->draft().lines.size(), 2);
    QCOMPARE(f->draft().lines[1].unitPrice, std::optional<qint64>(700));

    // Typed again, the line counts again and is what the save takes.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, QStringLiteral("1"));
    commit(f->sgInvoiceData, 1, TfrmInvoice::ItemPrice, QStringLiteral("100"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("1,500,300"));
    ModalAnswerer answerer;
    const std::optional<InvoiceRecord> record = f->collect();
    QVERIFY(record);
    QCOMPARE(answerer.messages, QStringList{});
    QCOMPARE(record->items, (QList<InvoiceItem>{{1, QStringLiteral("8"), 1, 1'500'000}, {2, QString(), 3, 100}}));
    QCOMPARE(record->total, 1'500'300);
    delete f;
}

// The chosen customer's balance shows in the header; one with late rows is told before the sale
// goes on, one who owes nothing shows nothing.
void InvoiceEditorTypingTest::aCustomerBehindIsShownFirst()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    const QDate today = QDate::currentDate();
    for (const auto &[row, due, fee, paid] : {std::tuple{1, -40, 1000000, 250000}, std::tuple{2, -10, 1000000, 0},
                                              std::tuple{3, 20, 2000000, 0}})
        Sql::run(env.db(),
                 "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Fee, INSM_TDate, INSM_Status, INSM_Payed_Fee, "
                 "INSM_Delay_Fee, INSM_INVL_No, INSM_CUST_Code) VALUES (?, ?, ?, ?, 'پرداخت نشده', ?, '0', 5, 2222222222)",
                 {row, row, fee, JalaliDate::toText(today.addDays(due)), QString::number(paid)});
    ModalAnswerer answerer;
    answerer.answerMessage();
    QPointer<TfrmInvoice> f = open(emNew);
    f->btnCustomerSelect->click();
    pick(QStringLiteral("2222222222"));
    const QString oldest = JalaliDate::toText(today.addDays(-40));
    QTRY_COMPARE(answerer.messages,
                 QStringList{QStringLiteral("هشدار|این مشتری 2 قسط معوق به مبلغ 1,750,000 ریال دارد؛ قدیمی ترین سررسید %1.")
                                 .arg(oldest)});
    QVERIFY(f->lblCustomerBalance->isVisible());
    QCOMPARE(f->lblCustomerBalance->text(),
             QStringLiteral("مانده اقساط: 3,750,000 ریال — معوق: 1,750,000 ریال (2 قسط، از %1)").arg(oldest));

    answerer.messages.clear();
    f->btnCustomerSelect->click();
    pick(QStringLiteral("1111111111"));
    QCOMPARE(f->edtCUST_Name->text(), QStringLiteral("علی رضایی"));
    QVERIFY(f->lblCustomerBalance->isHidden());
    QVERIFY(answerer.messages.isEmpty());
    delete f.data();
}

void InvoiceEditorTypingTest::aFigureThatIsNoNumberIsRefusedAsTyped_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString line = QStringLiteral("هشدار|تعداد یا فی کالای ردیف 1 عدد معتبر نیست. لطفاً اصلاح نمایید.");
    QTest::newRow("quantity") << "sgInvoiceData" << int(TfrmInvoice::ItemQuantity) << "دو" << line;
    QTest::newRow("price") << "sgInvoiceData" << int(TfrmInvoice::ItemPrice) << "12a" << line;
    QTest::newRow("cheque amount") << "sgCheques" << int(TfrmInvoice::ChequeAmount) << "نه میلیون"
                                   << QStringLiteral("هشدار|مبلغ چک ردیف 1 عدد معتبر نیست. لطفاً اصلاح نمایید.");
}

// A figure that is no number is told as it is typed and never reaches the draft: the line keeps
// its figures, the total stays, the refused cell is current again, and the save stores the line as
// it was before.
void InvoiceEditorTypingTest::aFigureThatIsNoNumberIsRefusedAsTyped()
{
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    QPointer<TfrmInvoice> f = open(emNew);
    fillSaleable(f);
    QVERIFY(commit(f->sgCheques, 0, TfrmInvoice::ChequeAmount, QStringLiteral("5000000")));
    const InvoiceDraft before = f->draft();
    auto *view = f->findChild<QAbstractItemView *>(grid);
    QVERIFY(view);
    const QString shownBefore = shown(view, 0, column);
    ModalAnswerer answerer;
    answerer.answerMessage();
    QVERIFY(!commit(view, 0, column, typed));
    QTRY_COMPARE(answerer.messages, QStringList{message});
    QCOMPARE(f->draft().lines, before.lines);
    QCOMPARE(f->draft().cheques, before.cheques);
    QCOMPARE(shown(view, 0, column), shownBefore);
    QCOMPARE(view->currentIndex(), view->model()->index(0, column));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("3,000,000"));

    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    answerer.answerMessage(false); // no schedule
    f->btnInvoice_Save->click();
    QVERIFY(closed(f));
    QCOMPARE(TableRows::query(env.db(), "SELECT INVD_ART_Code, INVD_QTY, INVD_Fee FROM InvoiceData"), QStringList{"8|2|1500000"});
    QCOMPARE(TableRows::query(env.db(), "SELECT CHEQ_Fee FROM Cheques"), QStringList{"5000000"});
}

// Typed key by key into the grid's own editor, as a user does: Enter takes the value into the
// draft and moves on in reading order, past the last cell onto a new line; the total follows.
void InvoiceEditorTypingTest::typingAtTheKeyboardLandsInTheDraft()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    ModalAnswerer answerer;
    QPointer<TfrmInvoice> f = open(emNew);
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    auto typeAndEnter = [](const QString &text) {
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    DraftLinesView *grid = f->sgInvoiceData;
    grid->setFocus();
    grid->setCurrentCell(0, TfrmInvoice::ItemQuantity);
    typeAndEnter(QStringLiteral("3"));
    QCOMPARE(grid->currentColumn(), int(TfrmInvoice::ItemScale));
    typeAndEnter(QStringLiteral("m"));
    typeAndEnter(QStringLiteral("2500"));
    // Past the price (the total takes no typing) a new line is added and the code cell is next.
    QCOMPARE(f->draft().lines.size(), 2);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), int(TfrmInvoice::ItemCode));
    QCOMPARE(f->draft().lines[0], (InvoiceDraft::Line{QString(), QString(), QStringLiteral("m"), 3.0, 2500}));
    QCOMPARE(shown(grid, 0, TfrmInvoice::ItemPrice), QStringLiteral("2,500"));
    QCOMPARE(shown(grid, 0, TfrmInvoice::ItemTotal), QStringLiteral("7,500"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("7,500"));

    // A quantity that is no number is told once its editor has closed and its cell is current again.
    answerer.answerMessage();
    grid->setCurrentCell(0, TfrmInvoice::ItemQuantity);
    typeAndEnter(QStringLiteral("x"));
    QTRY_COMPARE(answerer.messages, QStringList{"هشدار|تعداد یا فی کالای ردیف 1 عدد معتبر نیست. لطفاً اصلاح نمایید."});
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, TfrmInvoice::ItemQuantity));
    QCOMPARE(f->draft().lines[0].quantity, std::optional<double>(3.0));
    QCOMPARE(answerer.unexpected, 0);
    delete f;
}

// The save stores the draft: lines removed or changed through the model alone (no cell typed) are
// what is written, numbered by their new places.
void InvoiceEditorTypingTest::theSaveTakesTheDraftNotTheCells()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    ModalAnswerer answerer;
    QPointer<TfrmInvoice> f = open(emNew);
    fillSaleable(f);
    QVERIFY(commit(f->sgInvoiceData, 1, TfrmInvoice::ItemCode, QStringLiteral("7")));
    pick(QStringLiteral("7"));
    QVERIFY(commit(f->sgInvoiceData, 1, TfrmInvoice::ItemQuantity, QStringLiteral("1")));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("8,000,000"));
    QVERIFY(commit(f->sgCheques, 1, TfrmInvoice::ChequeAmount, QStringLiteral("700")));
    // The first line and the empty first cheque go without a cell being typed; the total follows.
    QVERIFY(f->sgInvoiceData->model()->removeRows(0, 1));
    QVERIFY(f->sgCheques->model()->removeRows(0, 1));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemRow), QStringLiteral("1"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("5,000,000"));
    // A picked article's price is the draft's as soon as it is written, without a commit.
    f->LoadArticleIntoRow(0, QStringLiteral("8"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("1,500,000"));
    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    answerer.answerMessage(false); // no schedule
    f->btnInvoice_Save->click();
    QVERIFY(closed(f));
    QCOMPARE(TableRows::query(env.db(), "SELECT INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee FROM InvoiceData"),
             QStringList{"1|8|1|1500000"});
    QCOMPARE(TableRows::query(env.db(), "SELECT CHEQ_Row, CHEQ_Fee FROM Cheques"), QStringList{"1|700"});
    QCOMPARE(TableRows::query(env.db(), "SELECT INVL_Total_Price FROM InvoiceList"), QStringList{"1500000"});
}

QTEST_MAIN(InvoiceEditorTypingTest)
#include "tst_invoiceeditor_typing.moc"
