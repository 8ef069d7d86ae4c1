/*
 * Drives the invoices list screen the way a user does: the database is seeded, the screen is
 * opened through the main form's ShowFrame, its named buttons are clicked, and its grid and
 * schedule table are read. Requests to open the invoice editor are captured by ScreenStandIns,
 * which is installed once in initTestCase and cleared before each test, so lastRequest reflects
 * only the current test. ModalAnswerer answers the message boxes and records each one as title and
 * text joined by '|'. The role set through TestEnvironment::setSession decides which warnings
 * appear and whether the editor opens for editing, read-only or not at all.
 */
#include "ModalAnswerer.h"
#include "ScreenStandIns.h"
#include "TableRows.h"
#include "SampleSale.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/HandOver.h"
#include "lists/KeyedTableModel.h"
#include "data/Sql.h"
#include "sales/InstallmentSchedule.h"
#include "sales/InvoiceStore.h"
#include "sales/ui/TfrmInvoices.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QCheckBox>
#include <QtTest>

namespace {
// The exact titles and texts the screen shows. They are matched against ModalAnswerer's records as
// title|text.
const QString kWarn = QStringLiteral("هشدار");
const QString kInstallmentedEdit = QStringLiteral("این فاکتور تقسیط شده است. لذا قابل ویرایش، حذف یا تقسیط مجدد نمی باشد.");
const QString kViewerEdit = QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ویرایش اطلاعات نمی باشید.");
const QString kViewerInsert = QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.");
const QString kAdminsOnly = QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد.");
const QString kInstallmentedDelete = QStringLiteral("فاکتور مورد نظر تقسیط شده می باشد. لذا قابل ویرایش یا حذف نمی باشد.");
const QString kAskDelete = QStringLiteral("در صورت حذف این فاکتور، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن به حذف فاکتور هستید؟");
const QString kNotInstallmented = QStringLiteral("فاکتور انتخاب شده تقسیط نشده است. لطفاً فاکتور را ویرایش و سپس تقسیط کنید.");

const QString kCode = QStringLiteral("0012345679");
// The second customer is deleted after invoice 3 is stored under it, so that invoice has no
// customer.
const QString kOtherCode = QStringLiteral("1234567891");

void addCustomer(const QSqlDatabase &db, const QString &code, const QString &name, const QString &family)
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
             "VALUES (?, ?, ?, '021-1', '0912', 'CUSTOMER')",
             {code.toLongLong(), name, family});
}

// A sample sale with an installment fee of 850000 and one cheque. The cheque rows are what
// deleteInvoice checks survive a delete.
InvoiceRecord invoice(qint64 number, const QString &customer)
{
    InvoiceRecord r = SampleSale::invoice(number, customer);
    r.installmentFee = 850000;
    r.cheques = {{1, QStringLiteral("ملت"), QStringLiteral("مرکزی"), QStringLiteral("12-3"), QStringLiteral("555"), 500000}};
    return r;
}

// Writes a schedule straight through InstallmentSchedule, bypassing the editor. After this,
// invoice 2 lists as installmented (column 10 is TRUE) and shows 4 rows: the prepayment and 3
// installments. Pay day 5 with a start of 1403/05/10 makes installment 1 due on 1403/06/05.
void schedule(const QSqlDatabase &db, qint64 number, const QString &customer)
{
    InstallmentSchedule::Terms t;
    t.invoiceNo = QString::number(number);
    t.customerCode = customer;
    t.customerName = QStringLiteral("رضا احمدی");
    t.total = 3000000;
    t.prepayment = 600000;
    t.installmentCount = 3;
    t.installmentFee = 850000;
    t.payDay = 5;
    t.startDate = QStringLiteral("1403/05/10");
    t.today = QStringLiteral("1403/05/10");
    InstallmentSchedule(db).GenerateInstallmentSchedule(t, [] { return false; });
}

// Invoice 1 (plain) and invoice 2 (installmented) of one customer, invoice 3 of a customer that is gone.
void seed(const QSqlDatabase &db)
{
    addCustomer(db, kCode, QStringLiteral("رضا"), QStringLiteral("احمدی"));
    addCustomer(db, kOtherCode, QStringLiteral("مینا"), QStringLiteral("کاظمی"));
    InvoiceStore store(db);
    for (qint64 n : {1, 2})
        QVERIFY(store.save(invoice(n, kCode), std::nullopt).saved());
    QVERIFY(store.save(invoice(3, kOtherCode), std::nullopt).saved());
    schedule(db, 2, kCode);
    // Deleting the customer after the save leaves invoice 3 orphaned. The list must then omit it.
    Sql::run(db, "DELETE FROM Customers WHERE CUST_Code = ?", {kOtherCode.toLongLong()});
}

// The main form is shown with its timers stopped, and the invoices screen is reached by its
// registered name. A missing screen or button aborts the run with qFatal instead of letting the
// test pass vacuously.
struct InvoicesScreen {
    TfrmMainForm main;
    TfrmInvoices *screen = nullptr;
    InvoicesScreen()
    {
        // Both timers are stopped before show() so they do not run while the test drives the
        // screen.
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
        screen = qobject_cast<TfrmInvoices *>(main.ShowFrame(QStringLiteral("frmInvoices")));
        if (!screen)
            qFatal("the invoices list is not registered");
    }
    void click(const char *name) const
    {
        auto *b = screen->findChild<TvxButton *>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        b->click();
    }
    QTableView *grid() const { return screen->findChild<QTableView *>(QStringLiteral("sgInvoices")); }
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    void selectRow(int row) const { grid()->setCurrentIndex(grid()->model()->index(row, 0)); }
};

} // namespace

class TestInvoicesScreen : public QObject
{
    Q_OBJECT
private slots:
    // This screen is built directly, not through the main form. statementsRun counts the model's
    // reads, and they must happen only while the screen is visible. Changes signalled while it is
    // hidden, even twice, are read once it is shown again.
    void readsOnlyWhileInSight()
    {
        TestEnvironment env;
        seed(env.db());
        TfrmInvoices screen;
        emit HandOver::instance().invoicesChanged();
        KeyedTableModel *list = screen.model();
        QCOMPARE(list->statementsRun(), 0); // built and hidden: nothing read, whatever was saved
        screen.resize(1200, 700);
        screen.show();
        QVERIFY(list->statementsRun() > 0);
        QCOMPARE(list->rowCount(), 2); // the invoice of the customer that is gone is not listed
        QCOMPARE(list->text(1, TfrmInvoices::colNo), QStringLiteral("2"));
        screen.hide();
        const int before = list->statementsRun();
        QVERIFY(InvoiceStore(env.db()).save(invoice(4, kCode), std::nullopt).saved());
        emit HandOver::instance().invoicesChanged();
        emit HandOver::instance().invoicesChanged();
        QCOMPARE(list->statementsRun(), before);
        screen.show();
        QCOMPARE(list->rowCount(), 3);
        // The invoice saved while the screen was hidden appears as the last row.
        QCOMPARE(list->text(2, TfrmInvoices::colNo), QStringLiteral("4"));
    }

    void initTestCase()
    {
        AppLook::fontFamily();
        // The list's part ends with the request the editor is opened with.
        ScreenStandIns::install(QStringLiteral("frmInvoice"));
    }
    // Clears captured open requests so lastRequest sees only this test's clicks.
    void init() { ScreenStandIns::forget(); }
    void listShowsStoredInvoicesWithTheirSchedule();
    void newInvoice_data();
    void newInvoice();
    void openInvoice_data();
    void openInvoice();
    void deleteInvoice_data();
    void deleteInvoice();
    void deletingTheLastInvoiceLeavesOneEmptyRow();
    void bookletOfAnInvoiceWithoutSchedule();
    void payingFromTheScheduleView();
};

// Column 0 is the number, 2 the customer code, 3 the full name, 4 the total with thousands
// separators, and 10 the hidden installmented flag. Rows follow invoice numbers 1 and 2.
void TestInvoicesScreen::listShowsStoredInvoicesWithTheirSchedule()
{
    TestEnvironment env;
    seed(env.db());
    InvoicesScreen s;
    QCOMPARE(s.grid()->model()->rowCount(), 2); // invoice 3 lost its customer
    QCOMPARE(s.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(s.cell(0, 2), kCode);
    QCOMPARE(s.cell(0, 3), QStringLiteral("رضا احمدی"));
    QCOMPARE(s.cell(0, 4), QStringLiteral("3,000,000"));
    QCOMPARE(s.cell(0, 10), QStringLiteral("FALSE"));
    QCOMPARE(s.cell(1, 0), QStringLiteral("2"));
    QCOMPARE(s.cell(1, 10), QStringLiteral("TRUE"));
    QVERIFY(s.grid()->isColumnHidden(10));

    auto *rows = s.screen->findChild<QTableWidget *>(QStringLiteral("sgInstallments"));
    QVERIFY(rows);
    // An unscheduled invoice shows an empty schedule table. The scheduled one shows the prepayment
    // row first, then installments 1 to 3.
    s.selectRow(0);
    QCOMPARE(rows->rowCount(), 0);
    s.selectRow(1);
    QCOMPARE(rows->rowCount(), 4);
    QCOMPARE(rows->item(0, 0)->text(), QStringLiteral("پیش پرداخت"));
    QCOMPARE(rows->item(0, 2)->text(), QStringLiteral("600,000"));
    QCOMPARE(rows->item(1, 0)->text(), QStringLiteral("1"));
    QCOMPARE(rows->item(1, 1)->text(), QStringLiteral("1403/06/05"));
    QCOMPARE(rows->item(3, 2)->text(), QStringLiteral("850,000"));
    QCOMPARE(rows->item(3, 3)->text(), QStringLiteral("پرداخت نشده"));
}

void TestInvoicesScreen::newInvoice_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("sales manager") << int(RoleSalesManager) << int(emNew) << QStringList();
    QTest::newRow("viewer") << int(RoleViewer) << -1 << QStringList{kWarn + '|' + kViewerInsert};
}

void TestInvoicesScreen::newInvoice()
{
    QFETCH(int, role);
    QFETCH(int, mode);
    QFETCH(QStringList, messages);
    TestEnvironment env;
    seed(env.db());
    TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), role);
    InvoicesScreen s;
    ModalAnswerer answerer;
    // The answerer is told how many message boxes to expect and answer.
    answerer.answerMessages(messages.size());
    s.click("btnInvoice_Add");
    QCOMPARE(answerer.messages, messages);
    const std::optional<OpenRequest> opened = ScreenStandIns::lastRequest(QStringLiteral("frmInvoice"));
    // A refused insert opens no editor.
    QCOMPARE(opened ? int(opened->EditMode) : -1, mode);
    if (opened)
        QVERIFY(opened->SelectedInvoiceNo.isEmpty());
}

// Edit on an installmented invoice warns and opens it read-only. A viewer is also warned and gets
// read-only, and when both apply the installmented warning comes first. View opens read-only
// without any message.
void TestInvoicesScreen::openInvoice_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("installmented");
    QTest::addColumn<QStringList>("messages");
    const QString instMsg = kWarn + '|' + kInstallmentedEdit;
    const QString viewerMsg = kWarn + '|' + kViewerEdit;
    QTest::newRow("edit") << QByteArray("btnInvoice_Edit") << int(RoleSalesManager) << 0 << int(emEdit) << false
                          << QStringList();
    QTest::newRow("edit installmented opens read-only") << QByteArray("btnInvoice_Edit") << int(RoleAdmin) << 1
                                                        << int(emView) << true << QStringList{instMsg};
    QTest::newRow("edit as viewer opens read-only") << QByteArray("btnInvoice_Edit") << int(RoleViewer) << 0
                                                    << int(emView) << false << QStringList{viewerMsg};
    QTest::newRow("edit installmented as viewer") << QByteArray("btnInvoice_Edit") << int(RoleViewer) << 1 << int(emView)
                                                  << true << QStringList{instMsg, viewerMsg};
    QTest::newRow("view") << QByteArray("btnInvoice_View") << int(RoleViewer) << 1 << int(emView) << true << QStringList();
}

void TestInvoicesScreen::openInvoice()
{
    QFETCH(QByteArray, button);
    QFETCH(int, role);
    QFETCH(int, row);
    QFETCH(int, mode);
    QFETCH(bool, installmented);
    QFETCH(QStringList, messages);
    TestEnvironment env;
    seed(env.db());
    TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), role);
    InvoicesScreen s;
    s.selectRow(row);
    ModalAnswerer answerer;
    answerer.answerMessages(messages.size());
    s.click(button.constData());
    QCOMPARE(answerer.messages, messages);
    const std::optional<OpenRequest> opened = ScreenStandIns::lastRequest(QStringLiteral("frmInvoice"));
    QVERIFY(opened);
    QCOMPARE(int(opened->EditMode), mode);
    // Rows are ordered by number, so row r holds invoice r + 1.
    QCOMPARE(opened->SelectedInvoiceNo, QString::number(row + 1));
    QCOMPARE(opened->SelectedInvoiceInstallmented, installmented);
}

// Only administrators may delete. An installmented invoice is refused before the confirmation is
// shown, and declining the confirmation keeps the invoice.
void TestInvoicesScreen::deleteInvoice_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("administrator confirms") << int(RoleAdmin) << 0 << true << QStringList{kWarn + '|' + kAskDelete} << true;
    QTest::newRow("administrator declines") << int(RoleAdmin) << 0 << false << QStringList{kWarn + '|' + kAskDelete} << false;
    QTest::newRow("sales manager") << int(RoleSalesManager) << 0 << true << QStringList{kWarn + '|' + kAdminsOnly} << false;
    QTest::newRow("viewer") << int(RoleViewer) << 0 << true << QStringList{kWarn + '|' + kAdminsOnly} << false;
    QTest::newRow("installmented") << int(RoleAdmin) << 1 << true << QStringList{kWarn + '|' + kInstallmentedDelete} << false;
}

void TestInvoicesScreen::deleteInvoice()
{
    QFETCH(int, role);
    QFETCH(int, row);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    TestEnvironment env;
    seed(env.db());
    TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), role);
    const QString number = QString::number(row + 1);
    const QString headerQuery = QStringLiteral("SELECT INVL_No FROM InvoiceList WHERE INVL_No = ") + number;
    const QString itemsQuery = QStringLiteral("SELECT INVD_Row FROM InvoiceData WHERE INVD_INVL_No = ") + number;
    const QString chequesQuery = QStringLiteral("SELECT CHEQ_No FROM Cheques WHERE CHEQ_INVL_No = ") + number;
    // The cheque rows are read before the delete, for comparison afterwards.
    const QStringList chequesBefore = TableRows::query(env.db(), chequesQuery);
    InvoicesScreen s;
    s.selectRow(row);
    ModalAnswerer answerer;
    answerer.answerMessage(answer);
    s.click("btnInvoice_Delete");
    QCOMPARE(answerer.messages, messages);
    QCOMPARE(TableRows::query(env.db(), headerQuery).isEmpty(), deleted);
    QCOMPARE(TableRows::query(env.db(), itemsQuery).isEmpty(), deleted);
    // The cheques stay until an invoice of that number is saved again.
    QCOMPARE(TableRows::query(env.db(), chequesQuery), chequesBefore);
    // Ensures the equality above compares real rows and not two empty lists.
    QVERIFY(!chequesBefore.isEmpty());
    // The grid is reread after a delete, leaving invoice 2 as its only and first row.
    QCOMPARE(s.grid()->model()->rowCount(), deleted ? 1 : 2);
    QCOMPARE(s.cell(0, 0), deleted ? QStringLiteral("2") : QStringLiteral("1"));
}

void TestInvoicesScreen::deletingTheLastInvoiceLeavesOneEmptyRow()
{
    TestEnvironment env;
    seed(env.db());
    // Removing invoice 2 directly leaves one listed invoice to delete.
    Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = 2");
    TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), RoleAdmin);
    InvoicesScreen s;
    QCOMPARE(s.grid()->model()->rowCount(), 1);
    s.selectRow(0);
    ModalAnswerer answerer;
    answerer.answerMessage(true);
    s.click("btnInvoice_Delete");
    QCOMPARE(answerer.messages, QStringList{kWarn + '|' + kAskDelete});
    // After the last invoice is deleted the grid still holds one row, with an empty number.
    QCOMPARE(s.grid()->model()->rowCount(), 1);
    QCOMPARE(s.cell(0, 0), QString());
    // With no invoice selected the buttons do nothing.
    s.click("btnInvoice_Delete");
    s.click("btnInvoice_Edit");
    // Neither click added a message, and no unanswered dialog appeared.
    QCOMPARE(answerer.messages.size(), 1);
    QCOMPARE(answerer.unexpected, 0);
}

void TestInvoicesScreen::bookletOfAnInvoiceWithoutSchedule()
{
    TestEnvironment env;
    seed(env.db());
    InvoicesScreen s;
    s.selectRow(0);
    ModalAnswerer answerer;
    answerer.answerMessage(true);
    s.click("btnInstallment_Print");
    // This refusal carries the title پیغام rather than the warning title.
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیغام|") + kNotInstallmented});
}

void TestInvoicesScreen::payingFromTheScheduleView()
{
    TestEnvironment env;
    seed(env.db());
    TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), RoleViewer);
    InvoicesScreen s;
    s.selectRow(1);
    ModalAnswerer answerer;
    answerer.answerMessage(true);
    s.click("btnInstallment_Pay");
    // The single message is the refusal. unexpected stays 0 because no payment dialog was opened.
    QCOMPARE(answerer.messages.size(), 1); // a viewer is refused before any dialog
    QCOMPARE(answerer.unexpected, 0);

    TestEnvironment::setSession(QStringLiteral("u"), QStringLiteral("u"), RoleSalesManager);
    // Fills the payment dialog. setText does not emit textEdited, so the signal is emitted by hand
    // to let the dialog react to the amount as if typed. The amount copied is the fee of table row
    // 0, the prepayment row.
    answerer.onNext([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("edtINSM_Tracking_Code"))->setText(QStringLiteral("T-1"));
        d->findChild<QCheckBox *>(QStringLiteral("chkPrintReceipt"))->setChecked(false);
        // The customer pays the first row only, though the whole schedule is due by now.
        auto *amount = d->findChild<QLineEdit *>(QStringLiteral("edtINSM_Payed_Fee"));
        amount->setText(d->findChild<QLineEdit *>(QStringLiteral("edtINSM_Fee"))->text());
        emit amount->textEdited(amount->text());
        d->findChild<TvxButton *>(QStringLiteral("btnPayed"))->click();
    });
    QSignalSpy paid(&HandOver::instance(), &HandOver::installmentPaid);
    s.click("btnInstallment_Pay");
    // pending() at 0 shows the dialog appeared and the callback ran.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!paid.isEmpty());
    auto *rows = s.screen->findChild<QTableWidget *>(QStringLiteral("sgInstallments"));
    // The table is refreshed: row 0 is paid with tracking code T-1 in column 10, and row 1 remains
    // unpaid.
    QCOMPARE(rows->item(0, 3)->text(), QStringLiteral("پرداخت شد"));
    QCOMPARE(rows->item(0, 10)->text(), QStringLiteral("T-1"));
    QCOMPARE(rows->item(1, 3)->text(), QStringLiteral("پرداخت نشده"));
}

QTEST_MAIN(TestInvoicesScreen)
#include "tst_invoicesscreen.moc"
