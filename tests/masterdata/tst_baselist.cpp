// The customers tab of the base-data screen: the list, its doors to the editor and the picker,
// deleting customers, and a long list that must open at once.
#include "ModalAnswerer.h"
#include "ScreenStandIns.h"
#include "TestEnvironment.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/HandOver.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "data/SqlTransaction.h"
#include "masterdata/CustomerSearchIndex.h"
#include "masterdata/CustomerStore.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/ui/TList.h"
#include "masterdata/ui/TabCustomers.h"
#include "masterdata/ui/TfrmBaseData.h"
#include "shell/ui/TfrmMainForm.h"
#include "reports/ui/TfrmReportPreview.h"
#include "shell/UserRights.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {
// Compared whole against what ModalAnswerer records in deleteRules. This text is the one expected
// for the role 1 and role 2 rows, and there it is the only message, so no question is asked before
// it.
const QString kDeleteAdminsOnly = QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد.");
// The confirmation question asked before a delete. The confirm column picks the answer
// ModalAnswerer gives, and only a yes removes rows.
const QString kAskDelete = QStringLiteral("در صورت حذف این مشتری، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن به حذف مشتری هستید؟");
// Expected when the customer's first stored invoice has INVL_Installmented "TRUE"; nothing is
// deleted and no question follows.
const QString kInstallmented = QStringLiteral("مشتری انتخاب شده دارای فاکتور تقسیط شده می باشد. لذا قابل ویرایش یا حذف نمی باشد.");
// Expected when the customer's first stored invoice carries any other flag, "FALSE" or an
// unrecognized value alike; nothing is deleted.
const QString kIssued = QStringLiteral("مشتری انتخاب شده دارای فاکتور صادر شده می باشد. لذا قابل حذف نمی باشد.");

// Builds a main window and opens the base-data screen in it; tests reach the customers grid and
// the buttons through this helper by object name. The window is a member, so it lives exactly as
// long as the helper. screen comes from qobject_cast and is null if ShowFrame hands back anything
// but a TfrmBaseData.
struct CustomersScreen {
    TfrmMainForm main;
    TfrmBaseData *screen = nullptr;
    CustomersScreen()
    {
        // Both timers are stopped before the window is shown, so nothing they start interleaves
        // with the steps of a test.
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        // A fixed size keeps the grid's layout, and so which rows are in view, the same from run
        // to run.
        main.resize(1366, 768);
        main.show();
        // Opened by its registered name; the tests then expect the customers tab to be the current
        // one.
        screen = qobject_cast<TfrmBaseData *>(main.ShowFrame(QStringLiteral("frmBaseData")));
    }
    // Finds a TvxButton by object name anywhere under the screen and clicks it. A name that
    // matches no button aborts the whole run with qFatal, naming the button, instead of
    // dereferencing null.
    void click(const char *name) const
    {
        auto *b = screen->findChild<TvxButton *>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        b->click();
    }
    // Looked up again on each call under "sgCustomers", so it always reads the grid the screen
    // holds now.
    QTableView *grid() const { return screen->findChild<QTableView *>(QStringLiteral("sgCustomers")); }
    // Reads the display text. Asking for a row far from the cached blocks is how the long-list
    // test makes the model fetch, as a scroll would.
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    // Makes column 2 of the row current; Edit, View, Delete and the other buttons act on the
    // current row.
    void selectRow(int row) const { grid()->setCurrentIndex(grid()->model()->index(row, 2)); }
};

// Inserts straight through SQL, past CustomerStore, so only rows of type CUSTOMER are put into the
// search index by hand. A SPONSOR row keeps in CUST_CUST_Sponser_Code the code of the customer it
// guarantees. The same code may be inserted twice, once per type, as deleteRules does.
void addCustomer(const QSqlDatabase &db, qint64 code, const QString &name, const QString &family,
                 const QString &type = QStringLiteral("CUSTOMER"), const QVariant &sponsor = QString())
{
    Sql::run(db,
             QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Sex, CUST_Name, CUST_Family, CUST_Father, CUST_Mobile1, "
                            "CUST_Home_Address, CUST_Type, CUST_CUST_Sponser_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, QStringLiteral("آقا"), name, family, QStringLiteral("حسن"), QStringLiteral("09121234567"),
              QStringLiteral("تهران"), type, sponsor});
    // Written past the store, so indexed for search here.
    if (type == QLatin1String("CUSTOMER"))
        CustomerSearchIndex::add(db, code);
}

// The flag is stored as given text, so a test can store a value other than "TRUE" or "FALSE"; the
// date is fixed because no test reads it.
void addInvoice(const QSqlDatabase &db, int no, qint64 customer, const QString &installmented)
{
    Sql::run(db, QStringLiteral("INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_CUST_Code, INVL_Installmented) VALUES (?, ?, ?, ?)"),
             {no, QStringLiteral("1405/01/01"), customer, installmented});
}

// Each Customers row as "code|type|sponsor", in insertion (rowid) order, e.g.
// "2222222222|SPONSOR|1111111111"; used to check that a delete removed exactly the expected rows,
// or none.
QStringList customerRows(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT CUST_Code, CUST_Type, CUST_CUST_Sponser_Code FROM Customers ORDER BY rowid"));
    while (q.next())
        out << Sql::text(q.value(0)) + '|' + Sql::text(q.value(1)) + '|' + Sql::text(q.value(2));
    return out;
}
} // namespace

class BaseListTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The tab's part ends with the request the editor or the statement is opened with.
        ScreenStandIns::install(QStringLiteral("frmCustomers"));
        ScreenStandIns::install(QStringLiteral("frmCustomerStatement"));
    }
    // Clears the recorded requests before every test function, so an opening in one test is never
    // seen by the next.
    void init() { ScreenStandIns::forget(); }

    // Three rows go in but the SPONSOR row must not be listed, leaving two. 12345679 sorts before
    // 2222222222 and is shown padded to ten digits.
    void listShowsCustomersOnlyInCodeOrder()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addCustomer(env.db(), 2222222222, QStringLiteral("زهرا"), QStringLiteral("محمدی"));
        addCustomer(env.db(), 12345679, QStringLiteral("علی"), QStringLiteral("رضایی"));
        addCustomer(env.db(), 3333333333, QStringLiteral("ضامن"), QStringLiteral("یک"), QStringLiteral("SPONSOR"), qint64(12345679));
        CustomersScreen s;
        QCOMPARE(s.screen->tbpBaseData->currentWidget()->objectName(), QStringLiteral("tabCustomers"));
        QCOMPARE(s.grid()->model()->rowCount(), 2);
        // 28 columns; the last two, 26 and 27, are the balances checked in
        // balancesShowAndFollowPayments.
        QCOMPARE(s.grid()->model()->columnCount(), 28);
        // A national code comes back with its leading zeros.
        QCOMPARE(s.cell(0, 0), QStringLiteral("0012345679"));
        QCOMPARE(s.cell(1, 3), QStringLiteral("محمدی"));
        QCOMPARE(s.cell(0, 24), QStringLiteral("CUSTOMER"));
        QCOMPARE(s.grid()->model()->headerData(11, Qt::Horizontal).toString(), QStringLiteral("تلفن همراه 1"));
        QVERIFY(s.grid()->isColumnHidden(5) && s.grid()->isColumnHidden(25) && !s.grid()->isColumnHidden(15));
        // The find bar is shown when the screen opens.
        QVERIFY(s.screen->findChild<GridFindBar *>(QStringLiteral("fndCustomers"))->isVisible());
    }

    // Fills 50,000 customers in one transaction, then checks that opening, scrolling, reloading
    // and finding stay within a few statements and a bounded cache.
    void fiftyThousandCustomersOpenAtOnce()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        {
            SqlTransaction tx(env.db());
            // Several hundred rows a statement: one round trip each to a server instead of 50,000.
            constexpr int kRowsPerInsert = 500;
            // 500 row groups in one INSERT; each exec runs once the bound values fill all 500, so
            // 50,000 rows take 100 statements and none are left over, since 50,000 is a multiple
            // of 500.
            QStringList rowMarks;
            for (int r = 0; r < kRowsPerInsert; ++r)
                rowMarks << QStringLiteral("(?, ?, ?, ?, 'CUSTOMER')");
            QSqlQuery q(env.db());
            q.prepare(QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Home_Address, CUST_Type) "
                                     "VALUES ") +
                      rowMarks.join(QStringLiteral(", ")));
            for (int i = 0; i < 50000; ++i) {
                // Code = 1000000000 + ((i·7919) mod 50000)·100. 7919 is odd and does not end in 5,
                // so it shares no factor with 50000 and i·7919 mod 50000 takes each value 0…49999
                // once: the codes are distinct, stepped by 100 from 1000000000 to 1004999900. E.g.
                // i = 1 gives 1000791900, i = 7 gives 1000543300.
                q.addBindValue(qint64(1000000000) + (qint64(i) * 7919) % 50000 * 100); // stored out of order
                q.addBindValue(QStringLiteral("نام %1").arg(i));
                q.addBindValue(QStringLiteral("خانواده %1").arg(i));
                q.addBindValue(QStringLiteral("تهران، خیابان آزادی، پلاک %1").arg(i));
                if ((i + 1) % kRowsPerInsert == 0)
                    QVERIFY(q.exec());
            }
            // The rows were written past the store, so the search index is rebuilt inside the same
            // transaction before it commits.
            CustomerSearchIndex::rebuild(env.db());
            tx.commit();
        }
        CustomersScreen s;
        // Lets the opening's queued work run before the model is inspected.
        QApplication::processEvents();
        auto *model = s.screen->tabCustomers->model();
        // Opening reads the first block; the rows are counted on a worker: a few statements and rows on
        // the window's connection, however long the list.
        QTRY_COMPARE(model->rowCount(), 50000);
        // At most three statements on the window's connection however long the list is; the count
        // shown in the failure message helps when it is exceeded.
        QVERIFY2(model->statementsRun() <= 3, qPrintable(QString::number(model->statementsRun())));
        // Only the first block or two are read on opening, not the whole list.
        QVERIFY(model->cachedRows() <= 2 * KeyedTableModel::BlockSize);
        // The stored order was scrambled, so these two cells show the list is sorted by code: the
        // smallest and largest codes from the formula above.
        QCOMPARE(s.cell(0, 0), QStringLiteral("1000000000"));
        QCOMPARE(s.cell(49999, 0), QStringLiteral("1004999900"));
        // Scrolling through the whole list keeps only a bounded part of it in memory.
        for (int row = 0; row < 50000; row += 997)
            QVERIFY(!s.cell(row, 2).isEmpty());
        // Stepping by 997 reads 51 rows spread over the list (0, 997, … 49850); the cache still
        // stays within MaxBlocks blocks.
        QVERIFY(model->cachedRows() <= KeyedTableModel::MaxBlocks * KeyedTableModel::BlockSize);

        // Reloading (as after a save in the editor) reads only the blocks in view again, then counts.
        const int beforeReload = model->statementsRun();
        // The same signal the editor's save sends; the model reloads on it.
        emit HandOver::instance().customersChanged();
        QApplication::processEvents();
        // Up to eight statements: the blocks in view are read again, then the rows are counted.
        QVERIFY2(model->statementsRun() - beforeReload <= 8, qPrintable(QString::number(model->statementsRun() - beforeReload)));
        QTRY_COMPARE(model->rowCount(), 50000);

        // The find bar answers from the database, on its worker: typing runs no statement on the window's connection.
        auto *bar = s.screen->findChild<GridFindBar *>(QStringLiteral("fndCustomers"));
        // The search starts from row 0, the current row.
        s.selectRow(0);
        const int statements = model->statementsRun();
        bar->edtFind->setText(QStringLiteral("خانواده 49998"));
        // Checked straight after setText: typing itself ran nothing on the window's connection.
        QCOMPARE(model->statementsRun(), statements);
        // Only one family is "خانواده 49998", because i stays below 50000, so the bar must move to
        // that customer's row; QTRY waits for the worker's answer.
        QTRY_COMPARE(s.cell(s.grid()->currentIndex().row(), 3), QStringLiteral("خانواده 49998"));
        // The match is shown first; its count follows.
        QTRY_COMPARE(bar->lblFindStatus->text(), QStringLiteral("1 از 1"));
    }

    // The first match is made current before the matches are counted ("… از …"); Next pressed
    // meanwhile walks to the following match while the count goes on, and the count then fills in.
    void findBarShowsTheFirstMatchBeforeItsCount()
    {
        // On a server the whole search comes back at once, so there is no moment between first
        // match and count to observe.
        if (TestEnvironment::onServer())
            QSKIP("the first match ahead of the count walks the file's full-text index; a server answers the search whole");
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        // Codes 1000…1005 keep this order in the grid, so row i shows families[i]; rows 0, 2 and 4
        // contain the searched family.
        const QStringList families = {QStringLiteral("کریمی"), QStringLiteral("رضایی"), QStringLiteral("کریمیان"),
                                      QStringLiteral("احمدی"), QStringLiteral("کریمی نژاد"), QStringLiteral("نوری")};
        for (int i = 0; i < families.size(); ++i)
            addCustomer(env.db(), 1000 + i, QStringLiteral("علی"), families.at(i));
        CustomersScreen s;
        auto *bar = s.screen->findChild<GridFindBar *>(QStringLiteral("fndCustomers"));
        auto *model = qobject_cast<KeyedTableModel *>(s.grid()->model());
        QVERIFY(model);
        // Starting on row 1, the first match after it is row 2, the next is row 4, and a wrap
        // leads back to row 0.
        s.selectRow(1);
        QString earlyStatus, steppingStatus;
        int earlyRow = -1;
        bool steppingShown = false;
        // Connected after the bar: runs once the bar has shown the first hit, before the count is taken in.
        connect(model, &KeyedTableModel::firstHitFound, this, [&] {
            earlyStatus = bar->lblFindStatus->text();
            earlyRow = s.grid()->currentIndex().row();
            bar->findNext();
            steppingStatus = bar->lblFindStatus->text();
            steppingShown = bar->isSearching();
        });
        // Typed with Arabic kaf and yeh; it must still match the stored Persian spelling.
        bar->edtFind->setText(QStringLiteral("كريمي"));
        QTRY_VERIFY(!bar->isSearching() && !bar->isCounting() && earlyRow >= 0);
        // Row 2, not row 0: the first hit is searched from the current row onward.
        QCOMPARE(earlyRow, 2);
        QCOMPARE(earlyStatus, QStringLiteral("… از …"));
        QCOMPARE(steppingStatus, QStringLiteral("…"));
        QVERIFY(steppingShown);
        // The Next pressed during counting moved from row 2 to row 4.
        QCOMPARE(s.grid()->currentIndex().row(), 4);
        QTRY_COMPARE(bar->lblFindStatus->text(), QStringLiteral("3 از 3"));
        // Counted: steps are answered at once from now on, wrapping around.
        bar->findNext();
        QCOMPARE(s.grid()->currentIndex().row(), 0);
        QCOMPARE(bar->lblFindStatus->text(), QStringLiteral("1 از 3"));
        bar->findPrevious();
        QCOMPARE(s.grid()->currentIndex().row(), 4);
        QCOMPARE(bar->lblFindStatus->text(), QStringLiteral("3 از 3"));
    }

    void findBarFindsWhatTheListShows_data()
    {
        QTest::addColumn<QString>("text");
        // The data rows cover leading zeros, substrings, literal "%", other digit scripts, Arabic
        // letters and a typed half-space.
        QTest::addColumn<QString>("foundCode"); // code of the row the bar moves to; empty for no match
        QTest::newRow("code with its leading zeros") << QStringLiteral("0012345") << QStringLiteral("0012345679");
        QTest::newRow("middle of a code") << QStringLiteral("345679") << QStringLiteral("0012345679");
        QTest::newRow("ten-digit code") << QStringLiteral("2222222222") << QStringLiteral("2222222222");
        QTest::newRow("family name") << QStringLiteral("محمدی") << QStringLiteral("2222222222");
        // "%" is matched as a character; no code contains "0%9", so nothing is found.
        QTest::newRow("percent is no wildcard") << QStringLiteral("0%9") << QString();
        // Padded codes have at most two leading zeros, so "0000" matches nobody.
        QTest::newRow("zeros nobody has") << QStringLiteral("0000") << QString();
        // Typed as a reader sees it, whatever the keyboard: Persian or Arabic-Indic digits, Arabic
        // letters, a half-space where the stored name has none.
        QTest::newRow("mobile in Persian digits") << QStringLiteral("۰۹۳۵۷۷۷") << QStringLiteral("2222222222");
        QTest::newRow("code in Arabic-Indic digits") << QStringLiteral("٣٤٥٦٧٩") << QStringLiteral("0012345679");
        // Found through Zahra's work name, which contains "کریمی".
        QTest::newRow("Arabic yeh and kaf") << QStringLiteral("\u0643ريمي") << QStringLiteral("2222222222");
        QTest::newRow("half-space typed") << QStringLiteral("مح\u200Cمدی") << QStringLiteral("2222222222");
        // "یی" occurs only in Ali's family, "رضایی".
        QTest::newRow("two characters") << QStringLiteral("یی") << QStringLiteral("0012345679");
    }
    void findBarFindsWhatTheListShows()
    {
        QFETCH(QString, text);
        QFETCH(QString, foundCode);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addCustomer(env.db(), 12345679, QStringLiteral("علی"), QStringLiteral("رضایی"));
        addCustomer(env.db(), 2222222222, QStringLiteral("زهرا"), QStringLiteral("محمدی"));
        // Saved by the store, so indexed as the editor's save indexes it.
        CustomerData zahra = CustomerStore(env.db()).load(QStringLiteral("2222222222"));
        zahra.Customer.Mobile2 = QStringLiteral("09357771234");
        zahra.Customer.WorkName = QStringLiteral("فروشگاه کریمی");
        CustomerStore(env.db()).save(zahra);
        CustomersScreen s;
        auto *bar = s.screen->findChild<GridFindBar *>(QStringLiteral("fndCustomers"));
        // Ali is row 0 and Zahra row 1; the row selected is never the expected match, so landing
        // on it proves the bar moved.
        s.selectRow(foundCode == QStringLiteral("0012345679") ? 1 : 0);
        bar->edtFind->setText(text);
        // With no match the bar reports that nothing was found and the current row is not checked.
        if (foundCode.isEmpty()) {
            QTRY_COMPARE(bar->lblFindStatus->text(), QStringLiteral("یافت نشد"));
            return;
        }
        QTRY_COMPARE(s.cell(s.grid()->currentIndex().row(), 0), foundCode);
        // The only match.
        QCOMPARE(bar->lblFindStatus->text(), QStringLiteral("1 از 1"));
    }

    // Roles 1 and 2 are refused before anything else; for role 0 the customer's first stored
    // invoice chooses between refusal messages, and only a customer without invoices is asked the
    // question.
    void deleteRules_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("invoices"); // INVL_Installmented of the customer's invoices, in stored order
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no invoice, confirmed") << 0 << QStringList() << true << kAskDelete << true;
        QTest::newRow("no invoice, declined") << 0 << QStringList() << false << kAskDelete << false;
        QTest::newRow("installmented") << 0 << QStringList{"TRUE"} << true << kInstallmented << false;
        QTest::newRow("issued") << 0 << QStringList{"FALSE"} << true << kIssued << false;
        QTest::newRow("first invoice decides: issued") << 0 << QStringList{"FALSE", "TRUE"} << true << kIssued << false;
        QTest::newRow("first invoice decides: installmented") << 0 << QStringList{"TRUE", "FALSE"} << true << kInstallmented << false;
        QTest::newRow("odd flag counts as issued") << 0 << QStringList{"بله"} << true << kIssued << false;
        QTest::newRow("sales manager") << 1 << QStringList() << true << kDeleteAdminsOnly << false;
        QTest::newRow("viewer") << 2 << QStringList() << true << kDeleteAdminsOnly << false;
    }
    void deleteRules()
    {
        QFETCH(int, role);
        QFETCH(QStringList, invoices);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        // Zahra is the CUSTOMER row that will be deleted.
        addCustomer(env.db(), 2222222222, QStringLiteral("زهرا"), QStringLiteral("محمدی"));
        // Zahra's own guarantor, and Zahra as the guarantor of Ali.
        addCustomer(env.db(), 3333333333, QStringLiteral("ضامن"), QStringLiteral("زهرا"), QStringLiteral("SPONSOR"), qint64(2222222222));
        // Same code as Zahra's CUSTOMER row, but as guarantor of Ali; this row must survive her
        // deletion.
        addCustomer(env.db(), 2222222222, QStringLiteral("زهرا"), QStringLiteral("محمدی"), QStringLiteral("SPONSOR"), qint64(1111111111));
        // Zahra's invoices are numbered from 1 in the data's order, so the first flag listed is
        // the first one stored.
        int no = 1;
        for (const QString &flag : invoices)
            addInvoice(env.db(), no++, 2222222222, flag);
        addInvoice(env.db(), no++, 1111111111, QStringLiteral("TRUE")); // someone else's invoice does not count
        // Taken before the screen opens, to prove a refused or declined delete changed no row.
        const QStringList before = customerRows(env.db());
        CustomersScreen s;
        ModalAnswerer answers;
        answers.answerMessage(confirm);
        // Row 1 is Zahra, since the grid is in code order.
        s.selectRow(1);
        s.click("btnCustomers_Delete");
        // Exactly one message in every case: the refusal or the question, never both.
        QCOMPARE(answers.messageTexts(), QStringList{message});
        if (deleted) {
            // Zahra's CUSTOMER row and her guarantor 3333333333 go; the SPONSOR row with her code
            // that guarantees Ali stays.
            QCOMPARE(customerRows(env.db()), (QStringList{QStringLiteral("1111111111|CUSTOMER|"),
                                                         QStringLiteral("2222222222|SPONSOR|1111111111")}));
            QCOMPARE(s.grid()->model()->rowCount(), 1);
            QCOMPARE(s.cell(0, 0), QStringLiteral("1111111111"));
        } else {
            QCOMPARE(customerRows(env.db()), before);
            QCOMPARE(s.grid()->model()->rowCount(), 2);
        }
    }

    // Removing the only customer leaves one blank row in the grid instead of none.
    void deletingTheLastCustomerLeavesAnEmptyRow()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        CustomersScreen s;
        ModalAnswerer answers;
        answers.answerMessage(true);
        s.selectRow(0);
        s.click("btnCustomers_Delete");
        QCOMPARE(s.grid()->model()->rowCount(), 1);
        QVERIFY(s.cell(0, 0).isEmpty());
        // Every action on the empty row does nothing.
        for (const char *b : {"btnCustomers_Edit", "btnCustomers_View", "btnCustomers_Delete", "btnCustomers_Print",
                              "btnCustomers_Statements", "btnDelivery_View"})
            s.click(b);
        // Only the delete question was ever asked; no later click raised a message.
        QCOMPARE(answers.messages.size(), 1);
        // No click on the blank row opened the editor, the statement or the picker.
        QVERIFY(!ScreenStandIns::lastRequest(QStringLiteral("frmCustomers")));
        QVERIFY(!ScreenStandIns::lastRequest(QStringLiteral("frmCustomerStatement")));
        QVERIFY(!s.main.frame(QStringLiteral("List")));
    }

    void editorDoors_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("button");
        // Role 2 may not add, and is told so; asking to edit shows a message and then opens the
        // editor read-only.
        QTest::addColumn<int>("mode"); // -1: the editor is not opened
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << 1 << "btnCustomers_Add" << int(emNew) << QString();
        QTest::newRow("add by viewer") << 2 << "btnCustomers_Add" << -1 << QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.");
        QTest::newRow("edit") << 1 << "btnCustomers_Edit" << int(emEdit) << QString();
        QTest::newRow("edit by viewer opens read-only") << 2 << "btnCustomers_Edit" << int(emView) << QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ویرایش اطلاعات نمی باشید");
        QTest::newRow("view") << 0 << "btnCustomers_View" << int(emView) << QString();
        QTest::newRow("view by viewer") << 2 << "btnCustomers_View" << int(emView) << QString();
    }
    void editorDoors()
    {
        QFETCH(int, role);
        QFETCH(QString, button);
        QFETCH(int, mode);
        QFETCH(QString, message);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        addCustomer(env.db(), 2222222222, QStringLiteral("زهرا"), QStringLiteral("محمدی"));
        CustomersScreen s;
        ModalAnswerer answers;
        answers.answerMessage(true);
        // Zahra, so every opening other than a new one must carry her code.
        s.selectRow(1);
        s.click(button.toLatin1().constData());
        QCOMPARE(answers.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        const std::optional<OpenRequest> opened = ScreenStandIns::lastRequest(QStringLiteral("frmCustomers"));
        if (mode < 0) {
            QVERIFY(!opened);
            QVERIFY(!s.main.frame(QStringLiteral("frmCustomers")));
            return;
        }
        QVERIFY(opened);
        QCOMPARE(int(opened->EditMode), mode);
        // A new customer is opened with no code selected.
        QCOMPARE(opened->SelectedCustomerCode, mode == emNew ? QString() : QStringLiteral("2222222222"));
        QVERIFY(s.main.frame(QStringLiteral("frmCustomers")));
    }

    void listFollowsTheEditorsSaves()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        CustomersScreen s;
        // Added after the screen opened; the grid does not see it until the change signal.
        addCustomer(env.db(), 1000000001, QStringLiteral("مریم"), QStringLiteral("نوری"));
        QCOMPARE(s.grid()->model()->rowCount(), 1);
        emit HandOver::instance().customersChanged();
        // The reload shows the new row, which sorts first with code 1000000001.
        QCOMPARE(s.grid()->model()->rowCount(), 2);
        QCOMPARE(s.cell(0, 3), QStringLiteral("نوری"));
        // The customer that was current stays current.
        QCOMPARE(s.cell(s.grid()->currentIndex().row(), 0), QStringLiteral("1111111111"));
    }

    // Each customer's amount left and amount late show beside him, and follow a payment.
    void balancesShowAndFollowPayments()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        addCustomer(env.db(), 2222222222, QStringLiteral("زهرا"), QStringLiteral("محمدی"));
        addInvoice(env.db(), 7, 1111111111, QStringLiteral("TRUE"));
        const QDate today = QDate::currentDate();
        // Rows 1 and 2 are due 20 days ago and in 10 days: left 3,000,000, late only the overdue
        // 1,500,000.
        for (const auto &[row, due] : {std::pair{1, -20}, std::pair{2, 10}})
            Sql::run(env.db(),
                     "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Fee, INSM_TDate, INSM_Status, INSM_Payed_Fee, "
                     "INSM_Delay_Fee, INSM_INVL_No, INSM_CUST_Code) VALUES (?, ?, 1500000, ?, ?, '0', '0', 7, 1111111111)",
                     {row, row, JalaliDate::toText(today.addDays(due)), InstallmentPayment::unpaidStatus()});
        CustomersScreen s;
        const QAbstractItemModel *m = s.grid()->model();
        QCOMPARE(m->headerData(26, Qt::Horizontal).toString(), QStringLiteral("مانده"));
        QCOMPARE(m->headerData(27, Qt::Horizontal).toString(), QStringLiteral("معوق"));
        QVERIFY(!s.grid()->isColumnHidden(26) && !s.grid()->isColumnHidden(27));
        QCOMPARE((QStringList{s.cell(0, 0), s.cell(0, 26), s.cell(0, 27)}), (QStringList{"1111111111", "3,000,000", "1,500,000"}));
        // Zahra has no installments and shows "0" in both balance columns.
        QCOMPARE((QStringList{s.cell(1, 26), s.cell(1, 27)}), (QStringList{"0", "0"}));

        PaymentRequest r;
        r.invoiceNo = 7;
        r.customerCode = QStringLiteral("1111111111");
        r.payDate = today;
        r.payTime = QTime(10, 0);
        r.amount = 1600000;
        r.payMode = InstallmentPayment::payModes().at(0);
        // Paying 1,600,000 covers the overdue 1,500,000: left becomes 3,000,000 − 1,600,000 =
        // 1,400,000 and late 0.
        QVERIFY(PaymentLedger(env.db()).pay(r).stored());
        // The balances are read again on this signal; QTRY waits for the grid to show the new
        // values.
        emit HandOver::instance().installmentPaid();
        QTRY_COMPARE((QStringList{s.cell(0, 26), s.cell(0, 27)}), (QStringList{"1,400,000", "0"}));
    }

    // A viewer, too, may open the customer's deliveries and statement, with no message shown.
    void deliveriesAndStatementDoors()
    {
        TestEnvironment env;
        TestEnvironment::setSession("viewer", "viewer", RoleViewer);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        CustomersScreen s;
        s.selectRow(0);
        s.click("btnDelivery_View");
        // The deliveries open in the picker frame named "List", set to the customer's deliveries.
        auto *picker = qobject_cast<TList *>(s.main.frame(QStringLiteral("List")));
        QVERIFY(picker);
        QCOMPARE(picker->kind(), int(TList::CustomerDeliveries));
        QCOMPARE(picker->request().SelectedCustomerCode, QStringLiteral("1111111111"));
        QCOMPARE(picker->lblListCaption->text(), QStringLiteral("Ѻ کالاهای تحویلی به مشتری"));

        ModalAnswerer none;
        s.click("btnCustomers_Statements");
        const std::optional<OpenRequest> statement = ScreenStandIns::lastRequest(QStringLiteral("frmCustomerStatement"));
        QVERIFY(statement);
        QCOMPARE(statement->SelectedCustomerCode, QStringLiteral("1111111111"));
        QVERIFY(s.main.frame(QStringLiteral("frmCustomerStatement")));
        // The statement opened without any modal.
        QCOMPARE(none.unexpected, 0);
    }

    // With no settings saved, Print only reports that the settings are missing; after a company
    // name is stored it opens the preview.
    void printingTheDataSheet()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        addCustomer(env.db(), 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        CustomersScreen s;
        ModalAnswerer answers;
        s.selectRow(0);
        // Declining the question leaves the settings screen unopened.
        answers.answerMessage(false);
        s.click("btnCustomers_Print");
        QVERIFY(!s.main.frame(QStringLiteral("frmSetting")));
        QCOMPARE(answers.messageTexts(),
                 QStringList{QStringLiteral("اطلاعات مربوط به تنظیمات نرم افزار تکمیل نشده است. لطفاً آن را تکمیل نمایید.")});
        Sql::run(env.db(), "INSERT INTO Settings (SET_Co_Name) VALUES ('فروشگاه')");
        QString shown;
        // Intercepts the next dialog; if it is the preview, records its page name and body, then
        // rejects it so the test goes on.
        answers.onNext([&shown](QDialog *d) {
            if (auto *preview = qobject_cast<TfrmReportPreview *>(d))
                shown = preview->document().page + QLatin1Char('|') + preview->document().bodyHtml;
            d->reject();
        });
        s.click("btnCustomers_Print");
        // The preview must use the customer details page and show the customer's full name.
        QVERIFY2(shown.startsWith(QStringLiteral("pgCustomerDetails|")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("علی رضایی")));
        QCOMPARE(answers.unexpected, 0);
    }

    void closeButtonClosesTheScreen()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        CustomersScreen s;
        // QPointer turns null once the screen is destroyed, which is what the QTRY waits for.
        QPointer<TfrmBaseData> screen = s.screen;
        auto *close = screen->findChild<TvxButton *>(QStringLiteral("btnClose"));
        QCOMPARE(close->text(), QStringLiteral("بازگشت"));
        close->click();
        QTRY_VERIFY(!screen);
        // Once closed, the screen can be opened again.
        QVERIFY(s.main.ShowFrame(QStringLiteral("frmBaseData")));
    }
};

// QTEST_MAIN, not the GUI-less form: the tests create widgets, which need a full application
// object.
QTEST_MAIN(BaseListTest)
#include "tst_baselist.moc"
