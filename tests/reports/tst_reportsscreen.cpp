// The reports screen driven as a user drives it: the period list, a customer chosen in the picker,
// a payment recorded from the arrears list through the payment dialog, the spreadsheet export,
// and the invoice tabs opening an invoice read-only.
#include "InvoiceTyping.h"
#include "ModalAnswerer.h"
#include "ScreenStandIns.h"
#include "ReportRows.h"
#include "PrintSamples.h"
#include "TestEnvironment.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/HandOver.h"
#include "data/Sql.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/ui/TList.h"
#include "reports/ArrearsListStore.h"
#include "reports/SpreadsheetWriter.h"
#include "reports/ui/TfrmReportPreview.h"
#include "reports/ui/TfrmReports.h"
#include "common/ui/JalaliDateEdit.h"
#include "reports/ui/AgeingTab.h"
#include "reports/ui/CallListTab.h"
#include "sales/ui/TfrmPayed.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QtTest>

using namespace ReportRows;

namespace {
// Turns a day offset from today into the app's Jalali date text, so seeded due dates stay relative
// to whenever the test runs.
QString daysFromToday(int days) { return JalaliDate::toText(QDate::currentDate().addDays(days)); }

// Dates around today, so the periods split the rows the same way whenever the test runs.
void seed(const QSqlDatabase &db)
{
    // Two customers with distinct phones and mobiles, so the picker test can check that each field
    // is filled from the chosen customer.
    customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
    customer(db, 2222222222, QStringLiteral("سارا"), QStringLiteral("کریمی"), QStringLiteral("021-2"), QStringLiteral("0913"));
    // Invoice 4 (customer 1111111111) has rows 0 and 1 overdue at 2,000,000 and 1,500,000, and row
    // 2 due in 400 days. That puts 3,500,000 of it in the default period and 5,000,000 in all.
    invoice(db, 4, 1111111111, true);
    installment(db, 4, 1111111111, 0, daysFromToday(-60), 2000000);
    installment(db, 4, 1111111111, 1, daysFromToday(-30), 1500000);
    installment(db, 4, 1111111111, 2, daysFromToday(400), 1500000);
    // Invoice 9 has one overdue row of 2,250,000 and one far-future row. So the default period
    // sums 2,000,000 + 1,500,000 + 2,250,000 = 5,750,000, and every arrear together sums
    // 9,500,000.
    invoice(db, 9, 2222222222, true);
    installment(db, 9, 2222222222, 1, daysFromToday(-10), 2250000);
    installment(db, 9, 2222222222, 2, daysFromToday(500), 2250000);
    // Invoice 12 is not installmented, so it adds nothing to the arrears. It exists for the
    // open-invoices tab.
    invoice(db, 12, 2222222222, false);
}

// Opens the reports screen inside a real main form, the way a user reaches it, so that pickers and
// dialogs are found through the main form's frames.
struct ReportsScreen {
    TfrmMainForm main;
    TfrmReports *screen = nullptr;
    ReportsScreen()
    {
        // Both main-form timers are stopped before showing, so their handlers cannot run in the
        // middle of a test and change what the screen shows.
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
        // ShowFrame returns a plain widget. A failed cast means no "frmReports" frame was built,
        // and every later step would dereference null, hence the hard stop.
        screen = qobject_cast<TfrmReports *>(main.ShowFrame(QStringLiteral("frmReports")));
        if (!screen)
            qFatal("the reports screen is not registered");
    }
    // "invoice/row" of the arrears lines.
    QStringList lines() const
    {
        KeyedTableModel *m = screen->arrearsModel();
        // Counts rows before reading them, so rowCount reflects the rows the model has loaded.
        m->countRows();
        QStringList out;
        // isEmptyList guards the loop because an empty result still leaves one blank line in the
        // model. Without it, a blank "/" entry would appear where the tests expect an empty list.
        for (int r = 0; !m->isEmptyList() && r < m->rowCount(); ++r)
            out << m->text(r, ArrearsListStore::columnOf(ArrearsListStore::InvoiceNo)) + QLatin1Char('/') +
                       m->text(r, ArrearsListStore::columnOf(ArrearsListStore::RowText));
        return out;
    }
    void selectLine(int row) const
    {
        // Selecting by current index, rather than by click, is what the pay and print buttons read
        // as the chosen line.
        screen->sgDeferred->setCurrentIndex(screen->sgDeferred->model()->index(row, 1));
    }
};

ModalAnswerer::Handler payWithTracking(const QString &tracking, QString *invoiceShown, QString *rowShown)
{
    // Queued for the next modal. It records what the pay dialog shows before any edit, so callers
    // can check which installment it opened on.
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<TfrmPayed *>(d);
        // QVERIFY inside a void lambda only returns from the lambda. A dialog of the wrong type
        // leaves both outputs untouched and fails the test's later comparisons.
        QVERIFY(dialog);
        *invoiceShown = dialog->edtINSM_INVL_No->text();
        *rowShown = dialog->edtINSM_Row->text();
        dialog->edtINSM_Tracking_Code->setText(tracking);
        // Unchecking the receipt keeps the payment from opening a print dialog that no handler is
        // queued for.
        dialog->chkPrintReceipt->setChecked(false);
        dialog->btnPayed->click();
    };
}
} // namespace

class TestReportsScreen : public QObject
{
    Q_OBJECT
private slots:
    void readsOnlyWhileInSightAndTheTotalFollowsTheRows()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        TfrmReports screen;
        KeyedTableModel *arrears = screen.arrearsModel();
        // statementsRun counts queries the arrears model has run. It is zero here because building
        // the screen must not query anything.
        QCOMPARE(arrears->statementsRun(), 0); // built, not shown: nothing read

        screen.resize(1200, 700);
        screen.show();
        // Showing runs exactly one statement for the first block, synchronously. The total comes
        // separately.
        QCOMPARE(arrears->statementsRun(), 1); // the first block, at once
        // The rows are there; the total is summed on a worker and shows "…" until it comes.
        QCOMPARE(screen.edtTotal->text(), QStringLiteral("…"));
        QVERIFY(screen.totalPending());
        // QTRY polls the event loop until the worker's sum arrives. 5,750,000 is the sum of the
        // three rows due up to today.
        QTRY_COMPARE(screen.edtTotal->text(), QStringLiteral("5,750,000"));

        // Saves elsewhere while the screen is hidden: read once when it shows again.
        screen.hide();
        // The baseline is taken after hiding. Six change signals (three pairs) while hidden must
        // each be absorbed without a query.
        const int before = arrears->statementsRun();
        for (int i = 0; i < 3; ++i) {
            emit HandOver::instance().installmentPaid();
            emit HandOver::instance().invoicesChanged();
        }
        QCOMPARE(arrears->statementsRun(), before);
        // The change is made directly in the database, so the reload on show must read fresh data.
        // Adding 1,000 to invoice 9 row 1 turns 5,750,000 into 5,751,000.
        Sql::run(env.db(), "UPDATE Installments SET INSM_Fee = INSM_Fee + 1000 WHERE INSM_INVL_No = 9 AND INSM_Row = 1");
        screen.show();
        // Exactly one more statement, however many signals arrived while hidden.
        QCOMPARE(arrears->statementsRun(), before + 1);
        QTRY_COMPARE(screen.edtTotal->text(), QStringLiteral("5,751,000"));
    }

    void periodsAndTotals()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        // The screen opens on the arrears tab and the first period, which is "from the start to
        // the end of today".
        QCOMPARE(s.screen->pgcReports->currentWidget(), s.screen->tsDeferred);
        QCOMPARE(s.screen->cbbDate_Filter->currentText(), QStringLiteral("معوقات از اول تا پایان روز جاری"));
        QCOMPARE(s.lines(), (QStringList{QStringLiteral("4/پیش پرداخت"), "4/1", "9/1"}));
        QTRY_COMPARE(s.screen->edtTotal->text(), QStringLiteral("5,750,000"));
        QTRY_COMPARE(s.screen->edtTotalWords->text(), QStringLiteral("پنج میلیون و هفتصد و پنجاه هزار ریال"));

        // Period index 2 brings in the two far-future rows as well: five lines, 5,000,000 +
        // 4,500,000 = 9,500,000.
        s.screen->cbbDate_Filter->setCurrentIndex(2);
        QCOMPARE(s.lines().size(), 5);
        QTRY_COMPARE(s.screen->edtTotal->text(), QStringLiteral("9,500,000"));

        // A customer code typed by hand narrows the next load; one nobody has empties the list and its total.
        s.screen->edtCUST_Code->setText(QStringLiteral("7777777777"));
        s.screen->cbbDate_Filter->setCurrentIndex(1);
        QCOMPARE(s.lines(), QStringList{});
        // The model still holds one row, the blank line of an empty list, which lines() skips.
        QCOMPARE(s.screen->arrearsModel()->rowCount(), 1); // the one empty line
        QVERIFY(s.screen->edtTotal->text().isEmpty());
        QVERIFY(s.screen->edtTotalWords->text().isEmpty());

        // Showing the tab again starts over: first period, every customer.
        s.screen->pgcReports->setCurrentWidget(s.screen->tsDuringInvoice);
        s.screen->pgcReports->setCurrentWidget(s.screen->tsDeferred);
        QCOMPARE(s.screen->cbbDate_Filter->currentIndex(), 0);
        QVERIFY(s.screen->edtCUST_Code->text().isEmpty());
        QCOMPARE(s.lines().size(), 3);
    }

    // The dialog opens on the invoice's earliest unpaid row, whichever line was chosen, and takes
    // what is due today: those rows leave the list.
    void paymentFromTheArrearsList()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleSalesManager);
        seed(env.db());
        ReportsScreen s;
        s.selectLine(1); // invoice 4, installment 1: its prepayment is still unpaid
        ModalAnswerer answerer;
        QString invoiceShown, rowShown;
        answerer.onNext(payWithTracking(QStringLiteral("TR-77"), &invoiceShown, &rowShown));
        s.screen->btnDeferred_Payed->click();
        // pending() of zero shows the queued handler did run, so the dialog really opened.
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(invoiceShown, QStringLiteral("4"));
        QCOMPARE(rowShown, QStringLiteral("پیش پرداخت"));
        // Both invoice-4 rows due by today were paid, so only "9/1" remains, and the total drops
        // to 2,250,000.
        QCOMPARE(s.lines(), (QStringList{"9/1"}));
        QTRY_COMPARE(s.screen->edtTotal->text(), QStringLiteral("2,250,000"));
        QTRY_COMPARE(s.screen->edtTotalWords->text(), QStringLiteral("دو میلیون و دویست و پنجاه هزار ریال"));
        // The tracking code typed in the dialog is stored on row 0, the row the dialog opened on.
        QCOMPARE(Sql::scalar(env.db(), "SELECT INSM_Tracking_Code FROM Installments WHERE INSM_INVL_No = 4 AND INSM_Row = 0")
                     .toString(),
                 QStringLiteral("TR-77"));

        // Paying the last line of a customer's list leaves the list empty, with no total.
        s.screen->edtCUST_Code->setText(QStringLiteral("2222222222"));
        // Setting the code does not reload on its own, so the load is asked for explicitly.
        s.screen->loadArrears();
        QCOMPARE(s.lines(), QStringList{"9/1"});
        s.selectLine(0);
        answerer.onNext(payWithTracking(QStringLiteral("TR-78"), &invoiceShown, &rowShown));
        s.screen->btnDeferred_Payed->click();
        QCOMPARE(rowShown, QStringLiteral("1"));
        // After paying the only line, both the list and its total are empty.
        QCOMPARE(s.lines(), QStringList{});
        QVERIFY(s.screen->edtTotal->text().isEmpty());
        // No modal appeared without a queued answer.
        QCOMPARE(answerer.unexpected, 0);
    }

    // The ageing tab reads on a worker when first shown; its grand total is the arrears list's total of
    // all arrears; a call recorded with a promise takes the customer off the call list.
    void ageingAndCallList()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        s.screen->pgcReports->setCurrentWidget(s.screen->tsAgeing);
        // The ageing tab loads on a worker, so the test waits until isLoading clears before
        // reading the grid.
        QTRY_VERIFY(!s.screen->tsAgeing->isLoading());
        const QAbstractItemModel *ageing = s.screen->tsAgeing->sgAgeing->model();
        auto cell = [](const QAbstractItemModel *m, int r, int c) { return m->index(r, c).data().toString(); };
        // One row per customer with arrears, plus a closing totals line.
        QCOMPARE(ageing->rowCount(), 3); // two customers and the totals line
        // The last column of the totals line sums every unpaid installment, 9,500,000, the same as
        // the arrears list for all periods.
        QCOMPARE(cell(ageing, 2, ageing->columnCount() - 1), QStringLiteral("9,500,000"));
        QCOMPARE(cell(ageing, 0, 0), QStringLiteral("1111111111"));
        // 2,000,000 is 60 days late, 1,500,000 30 days, 1,500,000 not due.
        QCOMPARE(cell(ageing, 0, 3), QStringLiteral("1,500,000"));
        QCOMPARE(cell(ageing, 0, 4), QStringLiteral("1,500,000"));
        // Column 5 holds the 60-days-late 2,000,000. Columns 3 and 4 hold the two 1,500,000 rows.
        QCOMPARE(cell(ageing, 0, 5), QStringLiteral("2,000,000"));

        s.screen->pgcReports->setCurrentWidget(s.screen->tsCallList);
        CallListTab *calls = s.screen->tsCallList;
        QTRY_VERIFY(!calls->isLoading());
        const QAbstractItemModel *callRows = calls->sgCallList->model();
        // Both customers have overdue rows, so both are on the call list, with 1111111111 first.
        QCOMPARE(callRows->rowCount(), 2);
        QCOMPARE(cell(callRows, 0, CallListTab::ColCode), QStringLiteral("1111111111"));
        calls->sgCallList->setCurrentIndex(callRows->index(0, 0));
        // A promised outcome dated two days ahead is what should take the customer off the list.
        calls->cbbCall_Outcome->setCurrentText(CallListStore::Promised);
        calls->dtpCall_Promise->setDate(QDate::currentDate().addDays(2));
        ModalAnswerer answerer;
        calls->btnCall_Record->click();
        // Any message box raised by recording is collected and joined into the failure text.
        QVERIFY2(answerer.messages.isEmpty(), qPrintable(answerer.messages.join('\n')));
        QTRY_VERIFY(!calls->isLoading());
        // After the reload only the other customer, 2222222222, remains.
        QCOMPARE(callRows->rowCount(), 1);
        QCOMPARE(cell(callRows, 0, CallListTab::ColCode), QStringLiteral("2222222222"));
    }

    // A payment stored on another screen shows at once, with the period and customer kept.
    void paymentsStoredElsewhereShow()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        // The period is set before the customer is taken, so both filters are in force when the
        // list is reloaded.
        s.screen->cbbDate_Filter->setCurrentIndex(2);
        s.screen->takeCustomer(QStringLiteral("1111111111"));
        // With all periods, Ali has rows 0, 1 and 2 of invoice 4.
        QCOMPARE(s.lines().size(), 3);
        // Marks row 0 paid behind the screen's back. Only the signal that follows tells the
        // screen.
        Sql::run(env.db(), "UPDATE Installments SET INSM_Status = ? WHERE INSM_INVL_No = 4 AND INSM_Row = 0", {Paid});
        emit HandOver::instance().installmentPaid();
        // The screen is visible, so the signal reloads at once. Row 0 leaves, and the total
        // becomes 1,500,000 + 1,500,000 = 3,000,000.
        QCOMPARE(s.lines(), (QStringList{"4/1", "4/2"}));
        QCOMPARE(s.screen->cbbDate_Filter->currentIndex(), 2);
        QCOMPARE(s.screen->edtCUST_Name->text(), QStringLiteral("علی رضایی"));
        QTRY_COMPARE(s.screen->edtTotal->text(), QStringLiteral("3,000,000"));
    }

    // Each role with whether the pay button should open the payment dialog for it.
    void onlyRolesThatMayWritePay_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("dialogShown");
        QTest::newRow("administrator") << int(RoleAdmin) << true;
        QTest::newRow("sales manager") << int(RoleSalesManager) << true;
        QTest::newRow("viewer") << int(RoleViewer) << false;
    }
    void onlyRolesThatMayWritePay()
    {
        QFETCH(int, role);
        QFETCH(bool, dialogShown);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        seed(env.db());
        ReportsScreen s;
        s.selectLine(0);
        ModalAnswerer answerer;
        bool opened = false;
        QString invoiceShown, customerShown;
        if (dialogShown)
            answerer.onNext([&](QDialog *d) {
                opened = qobject_cast<TfrmPayed *>(d) != nullptr;
                invoiceShown = d->findChild<QLineEdit *>(QStringLiteral("edtINSM_INVL_No"))->text();
                customerShown = d->findChild<QLineEdit *>(QStringLiteral("edtCUST_Code"))->text();
                d->reject();
            });
        else
            answerer.answerMessage();
        s.screen->btnDeferred_Payed->click();
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(opened, dialogShown);
        // Dialog roles see no message. The viewer sees exactly one, given as title and text joined
        // by "|".
        QCOMPARE(answerer.messages,
                 dialogShown ? QStringList{}
                             : QStringList{QStringLiteral("هشدار|با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.")});
        // Either way no payment is stored, so the three default lines stay.
        QCOMPARE(s.lines().size(), 3); // nothing paid
        if (dialogShown) {
            QCOMPARE(invoiceShown, QStringLiteral("4"));
            QCOMPARE(customerShown, QStringLiteral("1111111111"));
        }
    }

    void customerChosenInThePicker()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        s.screen->cbbDate_Filter->setCurrentIndex(2);
        // The select button opens the customer picker as a "List" frame of the main form, not as a
        // modal.
        s.screen->btnCUST_Select->click();
        auto *picker = qobject_cast<TList *>(s.main.frame(QStringLiteral("List")));
        QVERIFY(picker);
        QCOMPARE(picker->kind(), int(TList::Customers));
        // Picking 2222222222 fills code, name, first phone and first mobile from the seeded
        // customer, and reloads.
        InvoiceTyping::pick(picker, QStringLiteral("2222222222"));
        QCOMPARE(s.screen->edtCUST_Code->text(), QStringLiteral("2222222222"));
        QCOMPARE(s.screen->edtCUST_Name->text(), QStringLiteral("سارا کریمی"));
        QCOMPARE(s.screen->edtCUST_Tel1->text(), QStringLiteral("021-2"));
        QCOMPARE(s.screen->edtCUST_Mobile1->text(), QStringLiteral("0913"));
        QCOMPARE(s.screen->cbbDate_Filter->currentIndex(), 2); // the period is kept
        // All periods for invoice 9: rows 1 and 2, 2,250,000 each, totalling 4,500,000.
        QCOMPARE(s.lines(), (QStringList{"9/1", "9/2"}));
        QTRY_COMPARE(s.screen->edtTotal->text(), QStringLiteral("4,500,000"));

        // Enter in the code field opens the picker too.
        QTest::keyClick(s.screen->edtCUST_Code, Qt::Key_Return);
        QVERIFY(qobject_cast<TList *>(s.main.frame(QStringLiteral("List"))));
    }

    // The export writes the listed lines under the grid's headers, then hands the file on to be opened.
    void exportWritesTheListedLines()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        QString opened;
        // Replacing openUrl captures the path the screen would hand to the desktop. Returning true
        // makes it look as if a program opened it.
        s.screen->openUrl = [&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        };
        s.screen->btnDeferred_Excel->click();
        // Written on a worker: the window goes on meanwhile, with the progress bar and cancel shown.
        QVERIFY(s.screen->pbExport->isVisible() || !s.screen->exporting());
        // The export ends by opening the file at the fixed export path. It waits up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(opened, SpreadsheetWriter::exportPath(), 30000);
        QVERIFY(!s.screen->pbExport->isVisible());
        QVERIFY(!s.screen->btnDeferred_ExportCancel->isVisible());
        QProcess unzip;
        // unzip -p prints one member of the .xlsx to stdout, here the first sheet's XML.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), opened, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished(30000));
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        // Twelve shown columns: line, code, name, row, issue date, total, count, fee, due date, status, invoice.
        for (const QString &text : {QStringLiteral("ردیف اقساط"), QStringLiteral("کدملی مشتری"), QStringLiteral("شماره فاکتور"),
                                    QStringLiteral("علی رضایی"), QStringLiteral("سارا کریمی"), QStringLiteral("پیش پرداخت")})
            QVERIFY2(sheet.contains(text), qPrintable(text));
        // That column header is absent, so columns hidden in the grid are not exported.
        QVERIFY(!sheet.contains(QStringLiteral("سال قسط"))); // hidden columns stay out
        // The 2,250,000 amount is stored as a plain number, without grouping.
        QVERIFY(sheet.contains(QStringLiteral("<v>2250000</v>")));
        // Header in row 1 and the three default lines in rows 2 to 4, so A4 exists and A5 does
        // not.
        QVERIFY(sheet.contains(QStringLiteral("r=\"A4\"")));
        QVERIFY(!sheet.contains(QStringLiteral("r=\"A5\""))); // three lines under the header
    }

    // With no spreadsheet program the file is not left unmentioned: the screen says where it is and
    // opens its folder when asked to.
    void exportWithoutASpreadsheetProgramTellsWhereTheFileIs_data()
    {
        // Whether the user accepts the offer to open the folder.
        QTest::addColumn<bool>("openFolder");
        QTest::newRow("folder opened") << true;
        QTest::newRow("declined") << false;
    }
    void exportWithoutASpreadsheetProgramTellsWhereTheFileIs()
    {
        QFETCH(bool, openFolder);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        QStringList asked;
        s.screen->openUrl = [&asked](const QUrl &url) {
            asked << url.toLocalFile();
            // Only folder paths report success, so opening the .xlsx fails, and opening its folder
            // succeeds.
            return QFileInfo(url.toLocalFile()).isDir(); // a file manager, but nothing for .xlsx
        };
        ModalAnswerer answers;
        answers.answerMessage(openFolder);
        s.screen->btnDeferred_Excel->click();
        // Waits until the export has ended and its message has appeared. Checking only one of the
        // two could read the message list too early.
        QTRY_VERIFY_WITH_TIMEOUT(!s.screen->exporting() && !answers.messages.isEmpty(), 30000);
        // Exactly one message, naming the export path.
        QCOMPARE(answers.messageTexts(), QStringList{TfrmReports::noSpreadsheetProgramMessage(SpreadsheetWriter::exportPath())});
        QVERIFY(QFile::exists(SpreadsheetWriter::exportPath()));
        QStringList expected{SpreadsheetWriter::exportPath()};
        if (openFolder)
            expected << QFileInfo(SpreadsheetWriter::exportPath()).absolutePath();
        // The file is always tried first. The folder follows only when the user accepted.
        QCOMPARE(asked, expected);
        QCOMPARE(answers.unexpected, 0);
    }

    // Each print button previews its own page with the list as the screen shows it at that moment.
    void printButtonsPreviewTheirLists()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        // Seeds the print settings the preview pages are built from.
        PrintSamples::settings(env.db());
        ReportsScreen s;
        ModalAnswerer answers;
        QString page, body;
        // Queues a handler for the next modal that keeps the preview's page name and body HTML. It
        // rejects any modal, so nothing is printed.
        auto takePreview = [&] {
            answers.onNext([&](QDialog *d) {
                if (auto *preview = qobject_cast<TfrmReportPreview *>(d)) {
                    page = preview->document().page;
                    body = preview->document().bodyHtml;
                }
                d->reject();
            });
        };

        // The period and customer chosen: only Ali's rows due up to today, with their total.
        s.screen->takeCustomer(QStringLiteral("1111111111"));
        // The default period with Ali only: invoice 4 rows 0 and 1, 2,000,000 + 1,500,000 =
        // 3,500,000.
        QCOMPARE(s.lines().size(), 2);
        s.selectLine(0);
        takePreview();
        s.screen->btnDeferred_Print->click();
        QCOMPARE(page, QStringLiteral("pgDeferredList"));
        QVERIFY(body.contains(QStringLiteral("علی رضایی")));
        QVERIFY(!body.contains(QStringLiteral("سارا")));
        QVERIFY(body.contains(QStringLiteral("3,500,000")));
        // The preview states the chosen period's text.
        QVERIFY(body.contains(s.screen->cbbDate_Filter->currentText()));

        const struct {
            QWidget *tab;
            TvxButton *print;
            QTableView *grid;
            const char *page, *shown;
        } tabs[] = {
            {s.screen->tsDuringInvoice, s.screen->btnDuring_Print, s.screen->sgDuringInvoice, "pgDuringInvoiceList", "سارا کریمی"},
            {s.screen->tsOpenInvoices, s.screen->btnOpen_Print, s.screen->sgOpenInvoices, "pgOpenInvoiceList", "سارا کریمی"},
        };
        for (const auto &t : tabs) {
            s.screen->pgcReports->setCurrentWidget(t.tab);
            t.grid->setCurrentIndex(t.grid->model()->index(0, 0));
            // The page is cleared each round, so a button that opens no preview cannot pass on the
            // previous tab's value.
            page.clear();
            takePreview();
            t.print->click();
            QCOMPARE(page, QString::fromLatin1(t.page));
            QVERIFY2(body.contains(QString::fromUtf8(t.shown)), t.page);
        }
        QCOMPARE(answers.unexpected, 0);
    }

    void invoiceTabs()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        seed(env.db());
        ReportsScreen s;
        s.screen->pgcReports->setCurrentWidget(s.screen->tsDuringInvoice);
        KeyedTableModel *progress = s.screen->invoiceModel(InvoiceStateListStore::InProgress);
        progress->countRows();
        // Both installmented invoices, 4 and 9, are in progress.
        QCOMPARE(progress->rowCount(), 2);
        QCOMPARE(progress->text(0, 0), QStringLiteral("4"));
        // Row 1 is invoice 9, whose total is its two 2,250,000 installments.
        QCOMPARE(progress->text(1, 8), QStringLiteral("4,500,000"));

        s.screen->sgDuringInvoice->setCurrentIndex(progress->index(1, 0));
        ScreenStandIns::install(QStringLiteral("frmInvoice"));
        ScreenStandIns::forget();
        s.screen->btnDuring_View->click();
        const std::optional<OpenRequest> opened = ScreenStandIns::lastRequest(QStringLiteral("frmInvoice"));
        QVERIFY(opened);
        // The invoice opens read-only, on invoice 9, flagged as installmented.
        QCOMPARE(opened->EditMode, emView);
        QCOMPARE(opened->SelectedInvoiceNo, QStringLiteral("9"));
        QVERIFY(opened->SelectedInvoiceInstallmented);
        QVERIFY(s.main.frame(QStringLiteral("frmInvoice")));
        // The invoice frame is deleted and the reports frame shown again, so the later tabs run on
        // the reports screen.
        delete s.main.frame(QStringLiteral("frmInvoice"));
        s.main.ShowFrame(QStringLiteral("frmReports"));

        s.screen->pgcReports->setCurrentWidget(s.screen->tsOpenInvoices);
        // The only non-installmented invoice, 12, heads the open-invoices list.
        QCOMPARE(s.screen->invoiceModel(InvoiceStateListStore::NotInstallmented)->text(0, 0), QStringLiteral("12"));

        // Nothing closed yet: view and print do nothing on the empty line.
        s.screen->pgcReports->setCurrentWidget(s.screen->tsFinishedInvoice);
        QVERIFY(s.screen->invoiceModel(InvoiceStateListStore::Closed)->isEmptyList());
        ScreenStandIns::forget();
        // An answerer with nothing queued counts any modal that appears as unexpected.
        ModalAnswerer none;
        s.screen->btnFinished_View->click();
        s.screen->btnFinished_Print->click();
        // A short wait lets any queued open or message surface before the checks.
        QTest::qWait(50);
        QVERIFY(!ScreenStandIns::lastRequest(QStringLiteral("frmInvoice")));
        QVERIFY(!s.main.frame(QStringLiteral("frmInvoice")));
        QVERIFY(none.messages.isEmpty());
        QCOMPARE(none.unexpected, 0);
    }
};

QTEST_MAIN(TestReportsScreen)
#include "tst_reportsscreen.moc"
