// A whole sale as a shop keeper makes it, through the main window and the real screens only:
// the invoices list, the editor with its picker and calculator, the details dialog, the schedule
// with its reminders, and the payment dialog for the prepayment and the first installment.
#include "FailingWrite.h"
#include "InvoiceTyping.h"
#include "ModalAnswerer.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "data/Sql.h"
#include "masterdata/ui/TList.h"
#include "sales/ui/FormulaFigures.h"
#include "common/ui/DraftLinesView.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "sales/ui/TfrmInvoice.h"
#include "sales/ui/TfrmInvoiceDetails.h"
#include "sales/ui/TfrmInvoices.h"
#include "sales/ui/TfrmPayed.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QCheckBox>
#include <QtTest>

namespace {
// The customer's mobile; every reminder row expected in SMSList is addressed to it.
const QString kMobile = QStringLiteral("09121234567");
// The customer code as text, as the grid and the payment dialog show it; seed converts it with
// toLongLong for the insert.
const QString kCustomer = QStringLiteral("2222222222");
// The status text that schedule column 3 and INSM_Status hold for a settled row.
const QString kPaid = QStringLiteral("پرداخت شد");
const QString kUnpaid = QStringLiteral("پرداخت نشده");
// The database failure text, expected as the third message when the schedule insert fails.
const QString kDbFailure = QStringLiteral("خطا در خواندن یا ثبت اطلاعات در پایگاه داده رخ داد. عملیات انجام نشد.");

// Seeds two customers, two articles with 100 of each in stock, and the one Settings row whose
// formulas the calculator and the schedule use.
void seed(const QSqlDatabase &db)
{
    // The customer the sale picks: it has a name and a mobile, so the reminders and the payment
    // dialog can show them.
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                 "VALUES (?, 'زهرا', 'احمدی', 'خانم', '07132221100', ?, 'CUSTOMER')",
             {kCustomer.toLongLong(), kMobile});
    // A second customer, so the picker has more than one row to choose from.
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (1111111111, 'علی', 'رضایی', 'CUSTOMER')");
    // Article 7 at 5,000,000; the sale takes 2 of it, which gives the 10,000,000 total.
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (7, 'یخچال', 'عدد', 5000000, '')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (8, 'فرش', 'عدد', 1500000, '')");
    // Goods in the warehouse, so a sale within them asks nothing about stock.
    for (int code : {7, 8})
        Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_ART_Code, STOK_Serial, STOK_QTY, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                     "VALUES (?, ?, 'SN', 100, 1, '1400/01/01', 'BUY')",
                 {code, code});
    // Both SMS flags on, so saving queues the reminders; Schedule_Day is 3, and the schedule text
    // is the template the expected SMSList messages fill in.
    Sql::run(db, "INSERT INTO Settings (SET_PishPardakht, SET_Formula, SET_Cheque_Guarantee, SET_USE_SMS, SET_Schedule_SMS, "
                 "SET_Schedule_Day, SET_Schedule_Text, SET_Delay) VALUES (?, ?, ?, ?, ?, 3, ?, ?)",
             {QStringLiteral("[KALAFEE]*0.2"), QStringLiteral("([KALAFEE]-[PISH])*1.5/[GESTQTY]"), QStringLiteral("[KALAFEE]"),
              Sql::flag(true), Sql::flag(true), QStringLiteral("[NAME]: قسط [INSMNO] از [INSMQTY] فاکتور [INVOICE]، [INSMFEE] در [INSMDATE]"),
              QStringLiteral("[DLYDAY]*[INSMFEE]*0.001")});
}

// The shop's main window, logged in as a sales manager, with its background timers stopped.
struct Shop {
    // The window every screen of the test opens in; Shop owns it, and the frames below are found
    // through it.
    TfrmMainForm main;
    // Fixes the size and shows the window, since the tests check isVisible on the frames inside
    // it.
    Shop()
    {
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
    }
    // Null when no frame of that name is open or it has another type; fillNewInvoice checks for
    // that before using it.
    TfrmInvoices *list() const { return qobject_cast<TfrmInvoices *>(main.frame(QStringLiteral("frmInvoices"))); }
    TfrmInvoice *editor() const { return qobject_cast<TfrmInvoice *>(main.frame(QStringLiteral("frmInvoice"))); }
    // Assumes the list is open; it dereferences list() without a check.
    QTableView *grid() const { return list()->findChild<QTableView *>(QStringLiteral("sgInvoices")); }
    // Aborts the whole test program through qFatal when no button has that name, so a renamed
    // button cannot pass silently.
    void press(const char *name) const
    {
        auto *b = list()->findChild<TvxButton *>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        b->click();
    }
};

// The picker the main window shows, its row holding `code` chosen and "select" pressed.
void pick(const Shop &shop, const QString &code)
{
    // Runs pending deleteLater deletions first, so a picker left over from the previous pick no
    // longer exists when the List frame is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InvoiceTyping::pick(qobject_cast<TList *>(shop.main.frame(QStringLiteral("List"))), code);
}

using InvoiceTyping::commit;

// Opens the list from the menu, "new invoice", and fills the editor: customer and article through the
// picker, the terms from the calculator, one cheque. Returns the editor, ready to be saved.
TfrmInvoice *fillNewInvoice(Shop &shop, ModalAnswerer &answerer, const QString &startDate)
{
    shop.main.btnSales->click();
    if (!shop.list())
        return nullptr;
    shop.press("btnInvoice_Add");
    TfrmInvoice *f = shop.editor();
    if (!f || !f->isVisible())
        return nullptr;
    // Types only part of the code; the picker then chooses the full kCustomer row.
    f->edtINVL_CUST_Code->setText(QStringLiteral("2222"));
    f->btnCustomerSelect->click();
    pick(shop, kCustomer);
    // Enters the article code in row 0 and answers the picker right after; quantity 2 follows,
    // giving 2 × 5,000,000.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemCode, QStringLiteral("7"));
    pick(shop, QStringLiteral("7"));
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, QStringLiteral("2"));
    // The answer has to be queued before the click, because the calculator is modal and the click
    // returns only once it closes.
    answerer.onNext([](QDialog *d) {
        auto *calc = qobject_cast<TfrmFormulaCalculate *>(d);
        QVERIFY(calc);
        // Four installments; the calculator fills the editor's prepayment, count and installment
        // fee.
        calc->figures->edtGestQty->setValue(4);
        calc->btnCalculate->click();
        calc->btnApply->click();
    });
    f->btnFormulaCalculate->click();
    // Pay day 5 sets the day of every due date; the start date sets the month of the first one.
    f->edtINVL_Pay_Day->setText(QStringLiteral("5"));
    f->dtpINVL_Date->setDateText(QStringLiteral("1405/09/01"));
    f->dtpINVL_Start_Date->setDateText(startDate);
    // One cheque in row 0, with bank, branch, account, number and amount in columns 0 to 4; its
    // amount equals the total, which is what the guarantee formula gives.
    commit(f->sgCheques, 0, 0, QStringLiteral("ملت"));
    commit(f->sgCheques, 0, 1, QStringLiteral("مرکزی"));
    commit(f->sgCheques, 0, 2, QStringLiteral("123-4"));
    commit(f->sgCheques, 0, 3, QStringLiteral("998877"));
    commit(f->sgCheques, 0, 4, QStringLiteral("10000000"));
    // Returned unsaved; each caller queues its own answers before pressing save.
    return f;
}

// Fills the payment dialog with a fixed moment and a tracking code, records what it proposed, and confirms.
ModalAnswerer::Handler pay(const QString &date, const QString &tracking, QStringList *proposed)
{
    // The handler writes through `proposed`, so the caller's list has to outlive the dialog it
    // answers.
    return [date, tracking, proposed](QDialog *d) {
        auto *dialog = qobject_cast<TfrmPayed *>(d);
        QVERIFY(dialog);
        // Eight fields per dialog, in this order; the expected list in saleScheduledAndPaid
        // follows the same order.
        for (QLineEdit *e : {dialog->edtINSM_INVL_No, dialog->edtCUST_Code, dialog->edtCUST_Name, dialog->edtINSM_Row,
                             dialog->edtINSM_Fee, dialog->edtINSM_Delay_Day, dialog->edtINSM_Delay_Fee, dialog->edtPayable})
            *proposed << e->text();
        // A fixed time, which then shows up in INSM_Pay_Time; paying today keeps the delay fields
        // at 0.
        dialog->dtpckrINSM_Pay_Date->setDateText(date);
        dialog->tmINSM_Pay_Time->setTime(QTime(10, 11, 12));
        dialog->edtINSM_Tracking_Code->setText(tracking);
        // With the receipt left unchecked, no print dialog follows the payment.
        dialog->chkPrintReceipt->setChecked(false);
        dialog->btnPayed->click();
    };
}

// The start of the schedule a year ahead, so no installment is overdue whenever the test runs.
int nextYear() { return JalaliDate::split(JalaliDate::today()).year + 1; }
} // namespace

class TestWholeSale : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::fontFamily(); }
    void saleScheduledAndPaid();
    void failedScheduleLeavesNothingBehind();
};

void TestWholeSale::saleScheduledAndPaid()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    Shop shop;
    ModalAnswerer answerer;
    const int y = nextYear();
    // A QPointer, so the editor's deletion after saving can be seen as a null pointer.
    QPointer<TfrmInvoice> f = fillNewInvoice(shop, answerer, JalaliDate::compose(y, 11, 20));
    QVERIFY(f);
    // Total 10,000,000; prepayment 20% = 2,000,000; (10,000,000 - 2,000,000) * 1.5 / 4 = 3,000,000.
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("10,000,000"));
    QCOMPARE(f->edtINVL_Pay_Fee->text(), QStringLiteral("2,000,000"));
    QCOMPARE(f->edtINVL_INSM_Num->text(), QStringLiteral("4"));
    QCOMPARE(f->edtINVL_INSM_Fee->text(), QStringLiteral("3,000,000"));

    // Answers are used in the order queued: the details dialog first, then the two questions.
    answerer.onNext([](QDialog *d) {
        auto *details = qobject_cast<TfrmInvoiceDetails *>(d);
        QVERIFY(details);
        details->btnYes->click();
    });
    answerer.answerMessage(true); // schedule
    answerer.answerMessage(true); // reminders
    // All three dialogs open and are answered inside this click.
    f->btnInvoice_Save->click();
    // unexpected counts dialogs that arrived with no answer queued; pending counts answers left
    // unused.
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.messageTexts(), (QStringList{QStringLiteral("آیا مایل هستید این فاکتور قسط بندی شود؟"),
                                                   QStringLiteral("آیا پیامک سررسید اقساط به این مشتری ارسال شود؟")}));
    // The editor is closed with deleteLater, so posted deletions have to run before the pointer
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.isNull());

    // The list, shown again, holds the new invoice with its schedule.
    QVERIFY(shop.list()->isVisible());
    // Column 0 is the invoice number, column 2 the customer and column 4 the formatted total.
    QCOMPARE(shop.grid()->model()->rowCount(), 1);
    QCOMPARE(shop.grid()->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(shop.grid()->model()->index(0, 2).data().toString(), kCustomer);
    QCOMPARE(shop.grid()->model()->index(0, 4).data().toString(), QStringLiteral("10,000,000"));
    // Selecting the row fills the schedule with that invoice's installments: the prepayment plus
    // four.
    shop.grid()->setCurrentIndex(shop.grid()->model()->index(0, 0));
    auto *schedule = shop.list()->findChild<QTableWidget *>(QStringLiteral("sgInstallments"));
    QCOMPARE(schedule->rowCount(), 5);

    // The prepayment, then the first installment, each on time.
    const QString today = JalaliDate::today();
    QStringList proposed;
    // Each press pays the next unpaid row: the first the prepayment, the second installment 1.
    answerer.onNext(pay(today, QStringLiteral("TR-1"), &proposed));
    shop.press("btnInstallment_Pay");
    answerer.onNext(pay(today, QStringLiteral("TR-2"), &proposed));
    shop.press("btnInstallment_Pay");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.unexpected, 0);
    // Delay days and delay fee are 0 because both payments are made today, well before any due
    // date.
    QCOMPARE(proposed, (QStringList{"1", kCustomer, "زهرا احمدی", "پیش پرداخت", "2,000,000", "0", "0", "2,000,000",
                                    "1", kCustomer, "زهرا احمدی", "1", "3,000,000", "0", "0", "3,000,000"}));
    QCOMPARE(schedule->item(0, 3)->text(), kPaid);
    QCOMPARE(schedule->item(1, 3)->text(), kPaid);
    QCOMPARE(schedule->item(2, 3)->text(), kUnpaid);

    const QSqlDatabase db = env.db();
    // Amounts are stored without separators, and INVL_Installmented is TRUE once the schedule is
    // accepted.
    QCOMPARE(TableRows::query(db, "SELECT INVL_No, INVL_Date, INVL_CUST_Code, INVL_Total_Price, INVL_Pay_Fee, INVL_INSM_Num, "
                                  "INVL_INSM_Fee, INVL_Pay_Day, INVL_Start_Date, INVL_Installmented FROM InvoiceList"),
             QStringList{QStringLiteral("1|1405/09/01|2222222222|10000000|2000000|4|3000000|5|%1|TRUE")
                             .arg(JalaliDate::compose(y, 11, 20))});
    QCOMPARE(TableRows::query(db, "SELECT INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No FROM InvoiceData"),
             QStringList{"1|7|2|5000000|1"});
    QCOMPARE(TableRows::query(db, "SELECT CHEQ_Row, CHEQ_Bank, CHEQ_Branch, CHEQ_ACC_No, CHEQ_No, CHEQ_Fee, CHEQ_INVL_No FROM Cheques"),
             QStringList{"1|ملت|مرکزی|123-4|998877|10000000|1"});

    // Day 5 of each month after the start date: a start of y/11/20 gives y/12/5 first, then it
    // wraps to months 1 to 3 of y+1.
    const QStringList dues{JalaliDate::compose(y, 12, 5), JalaliDate::compose(y + 1, 1, 5), JalaliDate::compose(y + 1, 2, 5),
                           JalaliDate::compose(y + 1, 3, 5)};
    // Row 0 is the prepayment: INSM_Date and INSM_TDate are today, year y, month 11, day 5, and
    // paid in full with TR-1.
    QStringList expected{QStringLiteral("0|%1|2000000|%2|11|5|%1|پرداخت شد|%1|10:11:12|2000000|0|0|TR-1|پرداخت نقدی|TRUE|1|2222222222")
                             .arg(today).arg(y)};
    // Installments 1 to 4 take year and month from their due date; only row 1 is paid, with TR-2.
    for (int j = 1; j <= 4; ++j) {
        const JalaliDate::Parts due = JalaliDate::split(dues[j - 1]);
        const QString payment = j == 1 ? QStringLiteral("%1|%2|10:11:12|3000000|0|0|TR-2|پرداخت نقدی").arg(kPaid, today)
                                       : kUnpaid + QStringLiteral("|||0|0|0||");
        expected << QStringLiteral("%1|%2|3000000|%3|%4|5|%5|")
                            .arg(j).arg(today).arg(due.year).arg(due.month).arg(dues[j - 1]) +
                        payment + QStringLiteral("|TRUE|1|2222222222");
    }
    QCOMPARE(TableRows::query(db, "SELECT INSM_Row, INSM_Date, INSM_Fee, INSM_Year, INSM_Month, INSM_Day, INSM_TDate, "
                                  "INSM_Status, INSM_Pay_Date, INSM_Pay_Time, INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, "
                                  "INSM_Tracking_Code, INSM_Pay_Mode, INSM_SMS_Sended, INSM_INVL_No, INSM_CUST_Code "
                                  "FROM Installments ORDER BY INSM_Row"),
             expected);
    QStringList reminders;
    // Installment 1 is paid in full, so its reminder, still in the queue, was taken back.
    for (int j = 2; j <= 4; ++j)
        reminders << QStringLiteral("%1|زهرا احمدی: قسط %2 از 4 فاکتور 1، 3000000 در %3|%4 09:00:00|FALSE")
                         .arg(kMobile)
                         .arg(j)
                         .arg(dues[j - 1], JalaliDate::fromText(dues[j - 1]).addDays(-3).toString(Qt::ISODate));
    // Sent three days before each due date, at nine.
    QCOMPARE(TableRows::query(db, "SELECT SMS_To, SMS_Message, SMS_Date, SMS_Sended FROM SMSList ORDER BY SMS_ID"), reminders);
}

void TestWholeSale::failedScheduleLeavesNothingBehind()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    // The disk fills up, say, halfway through the schedule.
    FailingWrite failSchedule(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Installments"),
                              QStringLiteral("NEW.INSM_Row = 2"));
    Shop shop;
    ModalAnswerer answerer;
    QPointer<TfrmInvoice> f = fillNewInvoice(shop, answerer, JalaliDate::compose(nextYear(), 11, 20));
    QVERIFY(f);
    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    // Three messages this time: the two questions and the database failure.
    answerer.answerMessages(3); // schedule, reminders, the failure
    f->btnInvoice_Save->click();
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.messageTexts(), (QStringList{QStringLiteral("آیا مایل هستید این فاکتور قسط بندی شود؟"),
                                                   QStringLiteral("آیا پیامک سررسید اقساط به این مشتری ارسال شود؟"),
                                                   kDbFailure}));
    // Each recorded message is title|text; the first section is the title of the failure box.
    QCOMPARE(answerer.messages.last().section('|', 0, 0), QStringLiteral("هشدار"));

    // The invoice and its schedule are one action: nothing of it is stored, and the editor stays
    // open with what was typed.
    const QSqlDatabase db = env.db();
    for (const char *table : {"InvoiceList", "InvoiceData", "Cheques", "Installments", "SMSList"})
        QCOMPARE(TableRows::query(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringList{"0"});
    // The editor stays open after the failure, so the same typed sale can be saved again.
    QVERIFY(f && f->isVisible());

    // Once the fault is gone, saving again stores the whole sale.
    failSchedule.remove();
    // The failure is gone, so only the two questions come up.
    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    answerer.answerMessages(2); // schedule, reminders
    f->btnInvoice_Save->click();
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(TableRows::query(db, "SELECT INVL_No, INVL_Total_Price, INVL_Installmented FROM InvoiceList"),
             QStringList{"1|10000000|TRUE"});
    QCOMPARE(TableRows::query(db, "SELECT COUNT(*) FROM Installments"), QStringList{"5"});
    // Nothing is paid in this test, so all four reminders stay queued.
    QCOMPARE(TableRows::query(db, "SELECT COUNT(*) FROM SMSList"), QStringList{"4"});
    QCOMPARE(shop.grid()->model()->rowCount(), 1);
    // Column 10 of the list is the installmented flag.
    QCOMPARE(shop.grid()->model()->index(0, 10).data().toString(), QStringLiteral("TRUE"));
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestWholeSale)
#include "tst_wholesale.moc"
