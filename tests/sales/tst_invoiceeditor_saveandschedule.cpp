// The invoice editor's save as a user drives it: the details dialog, the schedule and reminder
// questions, refused saves, the stock question, viewing and the proposed number.

#include "InvoiceEditorFixture.h"
#include "ModalAnswerer.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "common/MoneyBounds.h"
#include "common/NumberToWords.h"
#include "data/HandOver.h"
#include "data/Sql.h"
#include "sales/InstallmentPayment.h"
#include "sales/InvoiceStore.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "sales/ui/TfrmInvoice.h"
#include "sales/ui/TfrmInvoiceDetails.h"
#include "shell/UserRights.h"
#include "stock/StockDocumentStore.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

using namespace InvoiceEditorFixture;

// Every test builds its own TestEnvironment and session, seeds the database and drives TfrmInvoice
// through fixture helpers. ModalAnswerer supplies queued answers to dialogs and message boxes and
// records what was shown, so modal windows never block the test.
class InvoiceEditorSaveAndScheduleTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeSale();
    void refusedSaveStoresNothing_data();
    void refusedSaveStoresNothing();
    void declinedScheduleKeepsInvoiceEditable();
    void aNewInvoiceIsOfferedItsScheduleWhateverTheOpenerSaid();
    void viewIsReadOnly();
    void proposedNumber();
    void aSaleBeyondTheStockAsksFirst_data();
    void aSaleBeyondTheStockAsksFirst();
    void aLargeChequeShowsWholeOnTheSmallestScreen();
    void enterAnswersTheDetailsQuestion_data();
    void enterAnswersTheDetailsQuestion();
};

// Drives one complete new sale as a sales manager and then reads back every table the save writes:
// the invoice, its lines, cheques, files, installment schedule and reminder messages.
void InvoiceEditorSaveAndScheduleTest::wholeSale()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    ModalAnswerer answerer;
    // Counts invoicesChanged announcements; a successful save must emit exactly one.
    QSignalSpy announced(&HandOver::instance(), &HandOver::invoicesChanged);
    QPointer<TfrmInvoice> f = open(emNew);
    // The proposed number is one past the highest stored invoice (see proposedNumber), so it is 1
    // here.
    QCOMPARE(f->edtINVL_No->text(), QStringLiteral("1"));

    // Customer through the picker.
    f->edtINVL_CUST_Code->setText(QStringLiteral("2222"));
    // The typed partial code "2222" opens the picker, and pick() chooses the customer whose code
    // is 2222222222; the name, phone and mobile are then filled in from that customer.
    f->btnCustomerSelect->click();
    pick(QStringLiteral("2222222222"));
    QCOMPARE(f->edtCUST_Name->text(), QStringLiteral("زهرا احمدی"));
    QCOMPARE(f->edtCUST_Tel1->text(), QStringLiteral("07132221100"));
    QCOMPARE(f->edtCUST_Mobile1->text(), kMobile);

    // Article through the picker, committed from its code cell; the total follows the quantity.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemCode, QStringLiteral("7"));
    pick(QStringLiteral("7"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemName), QStringLiteral("یخچال"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemScale), QStringLiteral("عدد"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemPrice), QStringLiteral("5,000,000"));
    // 2 × 5,000,000 gives the row total 10,000,000 shown below.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, QStringLiteral("2"));
    // A second line with a quantity set back to 0 is not stored.
    commit(f->sgInvoiceData, 1, TfrmInvoice::ItemCode, QStringLiteral("8"));
    pick(QStringLiteral("8"));
    // A zero quantity keeps the row on screen but leaves it out of the stored lines; the stored
    // rows keep their grid numbers 1 and 3.
    commit(f->sgInvoiceData, 1, TfrmInvoice::ItemQuantity, QStringLiteral("0"));
    commit(f->sgInvoiceData, 2, TfrmInvoice::ItemCode, QStringLiteral("8"));
    pick(QStringLiteral("8"));
    // 1.5 × 1,500,000 = 2,250,000, so fractional quantities are multiplied exactly.
    commit(f->sgInvoiceData, 2, TfrmInvoice::ItemQuantity, QStringLiteral("1.5"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemTotal), QStringLiteral("10,000,000"));
    QCOMPARE(shown(f->sgInvoiceData, 2, TfrmInvoice::ItemTotal), QStringLiteral("2,250,000"));
    QCOMPARE(f->draft().lines[2].total(), std::optional<qint64>(2250000));
    // 10,000,000 + 0 + 2,250,000 = 12,250,000; the words field spells the same figure through
    // NumberToWords.
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("12,250,000"));
    QCOMPARE(f->edtTotalWords->text(), NumberToWords(QStringLiteral("12250000")).trimmed() + QStringLiteral(" ریال"));

    // Terms from the calculator.
    answerer.onNext([](QDialog *d) {
        auto *calc = qobject_cast<TfrmFormulaCalculate *>(d);
        QVERIFY(calc);
        calc->btnCalculate->click();
        calc->btnApply->click();
    });
    f->btnFormulaCalculate->click();
    QCOMPARE(f->edtINVL_Pay_Fee->text(), QStringLiteral("3,675,000"));
    QCOMPARE(f->edtINVL_INSM_Num->text(), QStringLiteral("6"));
    QCOMPARE(f->edtINVL_INSM_Fee->text(), QStringLiteral("1,715,000"));
    f->edtINVL_Pay_Day->setText(QStringLiteral("5"));
    // setDateText reports whether the Jalali date was accepted, so a rejected date fails here and
    // not later in the saved row.
    QVERIFY(f->dtpINVL_Date->setDateText(QStringLiteral("1405/01/15")));
    QVERIFY(f->dtpINVL_Start_Date->setDateText(QStringLiteral("1405/11/20")));
    f->chkINVL_Cheque_Print->setChecked(true);

    // Cheques: one stored, one without an amount dropped.
    commit(f->sgCheques, 0, 0, QStringLiteral("ملت"));
    commit(f->sgCheques, 0, 1, QStringLiteral("مرکزی"));
    commit(f->sgCheques, 0, 2, QStringLiteral("123-4"));
    commit(f->sgCheques, 0, 3, QStringLiteral("998877"));
    commit(f->sgCheques, 0, 4, QStringLiteral("9000000"));
    commit(f->sgCheques, 1, 0, QStringLiteral("سپه"));
    // The second cheque has a bank and a number but no amount, so it is dropped at save and only
    // one cheque is stored.
    commit(f->sgCheques, 1, 3, QStringLiteral("5"));
    // Two scanned cheques; the first is removed again, so the second is stored as row 2.
    f->addFile(QStringLiteral("/scans/a.png"));
    f->addFile(QStringLiteral("/scans/b.pdf"));
    f->sgFiles->setCurrentCell(0, 0);
    answerer.answerMessage(true);
    f->btnFiles_Delete->click();
    QCOMPARE(f->sgFiles->rowCount(), 1);

    QStringList shown;
    // Captures every field the details dialog shows before confirming it, to check that the
    // summary matches the form.
    answerer.onNext([&shown](QDialog *d) {
        auto *details = qobject_cast<TfrmInvoiceDetails *>(d);
        QVERIFY(details);
        for (QLineEdit *e : {details->edtINVL_No, details->edtCUST_Code, details->edtCUST_Name, details->edtTotal,
                             details->edtTotalWords, details->edtPayFee, details->edtInsmFee, details->edtInsmNum,
                             details->edtPayDay})
            shown << e->text();
        shown << details->dtpINVL_Date->dateText() << details->dtpStartDate->dateText();
        details->btnYes->click();
    });
    // The details dialog is handled by onNext; these two yes answers go to the schedule question
    // and the reminder question, in that order.
    answerer.answerMessage(true); // schedule
    answerer.answerMessage(true); // reminders
    f->btnInvoice_Save->click();
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.messages.mid(1), (QStringList{kScheduleQuestion, kReminderQuestion}));
    // Amounts in the dialog carry a currency suffix whose spelling differs from the suffix after
    // the words; both must match exactly as written.
    QCOMPARE(shown, (QStringList{"1", "2222222222", "زهرا احمدی", "12,250,000 ريال",
                                 NumberToWords("12250000").trimmed() + " ریال", "3,675,000 ريال", "1,715,000 ريال", "6",
                                 "5", "1405/01/15", "1405/11/20"}));
    QVERIFY(closed(f));
    QCOMPARE(announced.count(), 1);

    const QSqlDatabase db = env.db();
    // The saved list row holds the customer's full code, plain digits without separators, and TRUE
    // for both the cheque-print and installment flags; the remaining column is left empty.
    QCOMPARE(TableRows::query(db, "SELECT INVL_No, INVL_Date, INVL_CUST_Code, INVL_Total_Price, INVL_Pay_Fee, INVL_INSM_Num, "
                                  "INVL_INSM_Fee, INVL_Pay_Day, INVL_Start_Date, INVL_Cheque_Print, INVL_Installmented, "
                                  "INVL_Remaining FROM InvoiceList"),
             QStringList{"1|1405/01/15|2222222222|12250000|3675000|6|1715000|5|1405/11/20|TRUE|TRUE|"});
    QCOMPARE(TableRows::query(db, "SELECT INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No FROM InvoiceData ORDER BY INVD_Row"),
             (QStringList{"1|7|2|5000000|1", "3|8|1.5|1500000|1"}));
    QCOMPARE(TableRows::query(db, "SELECT CHEQ_Row, CHEQ_Bank, CHEQ_Branch, CHEQ_ACC_No, CHEQ_No, CHEQ_Fee, CHEQ_INVL_No FROM Cheques"),
             QStringList{"1|ملت|مرکزی|123-4|998877|9000000|1"});
    // Only b.pdf is stored, and it gets FILE_ID 1 because the removed a.png leaves no gap.
    QCOMPARE(TableRows::query(db, "SELECT FILE_ID, FILE_Type, FILE_Name, FILE_Path, FILE_Use_Path, FILE_CUST_Code FROM Files"),
             QStringList{"1|چک|b.pdf|/scans/b.pdf|INVOICE|1"});
    const QString today = JalaliDate::today();
    // Row 0 is the prepayment of 3,675,000; both of its date columns are today's date, and its
    // year, month and day parts are 1405, 11 and 5.
    QStringList schedule{QStringLiteral("0|0|%1|3675000|1405|11|5|%1|TRUE|1|2222222222").arg(today)};
    // The installments fall on pay day 5 of each month after the start date 1405/11/20, so the
    // first is 1405/12/05 and the year rolls over to 1406 after month 12.
    const QStringList dues = {"1405/12/05", "1406/01/05", "1406/02/05", "1406/03/05", "1406/04/05", "1406/05/05"};
    // %1 fills both the relative ID and INSM_Row; the month is compared unpadded because toInt
    // turns "01" into 1.
    for (int j = 1; j <= 6; ++j)
        schedule << QStringLiteral("%1|%1|%2|1715000|%3|%4|5|%5|TRUE|1|2222222222")
                        .arg(j).arg(today).arg(dues[j - 1].left(4)).arg(dues[j - 1].mid(5, 2).toInt()).arg(dues[j - 1]);
    // Subtracting the smallest INSM_ID makes the IDs relative, so the test does not depend on
    // where the table's numbering starts.
    QCOMPARE(TableRows::query(db, "SELECT INSM_ID - (SELECT MIN(INSM_ID) FROM Installments), INSM_Row, INSM_Date, INSM_Fee, "
                                  "INSM_Year, INSM_Month, INSM_Day, INSM_TDate, INSM_SMS_Sended, INSM_INVL_No, INSM_CUST_Code "
                                  "FROM Installments ORDER BY INSM_Row"),
             schedule);
    const QStringList reminders = TableRows::query(db, "SELECT SMS_To, SMS_Message FROM SMSList ORDER BY SMS_ID");
    // One reminder is queued for each of the six installments and none for the prepayment row;
    // each goes to the customer's mobile and names its installment number.
    QCOMPARE(reminders.size(), 6);
    for (int j = 1; j <= 6; ++j)
        QCOMPARE(reminders[j - 1], QStringLiteral("%1|قسط %2").arg(kMobile).arg(j));
}

// Each row is one way a save can be refused; the messages are expected in order, and closes says
// whether the form closes afterwards.
void InvoiceEditorSaveAndScheduleTest::refusedSaveStoresNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closes");
    // Messages are recorded as title|text; the refusals here share the warning title.
    const auto notNumber = [](const QString &text) { return QStringList{QStringLiteral("هشدار|") + text}; };
    QTest::newRow("missing customer") << "customer" << QStringList{kMissingCustomer} << false;
    QTest::newRow("pay day not a number") << "payday" << notNumber("روز پرداخت اقساط باید عدد صحیح باشد. لطفاً اصلاح نمایید.")
                                          << false;
    QTest::newRow("121 installments") << "count:121" << notNumber(MoneyBounds::installmentCountMessage()) << false;
    // 2147483647 still fits in int, so it reaches the installment-count bound instead of the "not
    // a whole number" check.
    QTest::newRow("2^31-1 installments") << "count:2147483647" << notNumber(MoneyBounds::installmentCountMessage())
                                         << false;
    // The row name puts 10^15 + 1 past the amount bound, so the installment fee gets the shared
    // amount message.
    QTest::newRow("installment 10^15+1") << "fee:1000000000000001"
                                         << notNumber(MoneyBounds::amountMessage(QStringLiteral("مبلغ قسط"))) << false;
    // 9e18 still fits in qint64, so it is refused by the amount bound and not by parsing.
    QTest::newRow("prepayment 9e18") << "prepay:9000000000000000000"
                                     << notNumber(MoneyBounds::amountMessage(QStringLiteral("مبلغ پیش پرداخت"))) << false;
    // Two lines of 9 × 10^14 each sum to 1.8 × 10^15, past the bound, while each line alone is
    // within it.
    QTest::newRow("two lines whose sum passes 10^15")
        << "lines:900000000000000" << notNumber(MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل"))) << false;
    // 2 × 5 × 10^18 = 10^19 passes the largest qint64 (about 9.22 × 10^18); a plain sum would wrap
    // to a negative number.
    QTest::newRow("two lines whose sum wraps 64 bits")
        << "lines:5000000000000000000" << notNumber(MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل"))) << false;
    QTest::newRow("unknown customer") << "unknown"
                                      << notNumber(InvoiceStore::message(InvoiceSaveOutcome::UnknownCustomer)) << false;
    // Declining or closing the details dialog refuses the save without showing any message.
    QTest::newRow("details declined") << "decline" << QStringList() << false;
    QTest::newRow("details closed with X") << "close" << QStringList() << false;
    // A viewer is told they may not change data, and the form closes instead of staying open for
    // editing.
    QTest::newRow("viewer may not change") << "viewer"
                                           << QStringList{"هشدار|با توجه به ماهیت کاربری شما، قادر به تغییر اطلاعات نمی باشید."}
                                           << true;
}

void InvoiceEditorSaveAndScheduleTest::refusedSaveStoresNothing()
{
    QFETCH(QString, what);
    QFETCH(QStringList, messages);
    QFETCH(bool, closes);
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", what == "viewer" ? RoleViewer : RoleAdmin);
    seed(env.db());
    // Snapshot of everything stored; every refused case must leave it unchanged.
    const QStringList before = stored(env.db());
    ModalAnswerer answerer;
    QPointer<TfrmInvoice> f = open(emNew);
    // fillSaleable leaves a form that would save; each branch below breaks exactly one thing.
    fillSaleable(f);
    bool detailsShown = false;
    bool confirmed = false;
    if (what == "customer")
        f->edtINVL_CUST_Code->clear();
    else if (what == "payday")
        f->edtINVL_Pay_Day->setText(QStringLiteral("5.5"));
    else if (what.startsWith("count:"))
        f->edtINVL_INSM_Num->setText(what.mid(6));
    else if (what.startsWith("fee:"))
        f->edtINVL_INSM_Fee->setText(what.mid(4));
    else if (what.startsWith("prepay:"))
        f->edtINVL_Pay_Fee->setText(what.mid(7));
    else if (what.startsWith("lines:")) {
        // Both rows get quantity 1 and the given price, so each line is valid on its own and only
        // their sum fails.
        for (int row : {0, 1}) {
            commit(f->sgInvoiceData, row, TfrmInvoice::ItemQuantity, QStringLiteral("1"));
            commit(f->sgInvoiceData, row, TfrmInvoice::ItemPrice, what.mid(6));
        }
        // The total is never shown wrapped or past the bound: the words say why instead.
        QVERIFY(f->edtINVL_Total_Price->text().isEmpty());
        QCOMPARE(f->edtTotalWords->text(), MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل")));
    }
    else if (what == "unknown") {
        f->edtINVL_CUST_Code->setText(QStringLiteral("3333333333"));
        // The details are confirmed here, so this refusal comes from the store's UnknownCustomer
        // outcome, after the user has confirmed.
        answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    } else if (what == "decline" || what == "close")
        answerer.onNext([&detailsShown, &confirmed, what](QDialog *d) {
            auto *details = qobject_cast<TfrmInvoiceDetails *>(d);
            QVERIFY(details);
            detailsShown = true;
            if (what == "decline")
                details->btnNo->click();
            else
                details->reject(); // what the title bar's close mark does
            confirmed = details->confirmed();
        });
    // Exactly as many answers as expected messages are queued; pending() being 0 below shows that
    // no fewer messages appeared, and unexpected being 0 shows that no more did.
    answerer.answerMessages(messages.size());
    f->btnInvoice_Save->click();
    QCOMPARE(answerer.messages, messages);
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.pending(), 0);
    if (what == "decline" || what == "close") {
        QVERIFY(detailsShown);
        QVERIFY(!confirmed);
    }
    QCOMPARE(stored(env.db()), before);
    QCOMPARE(closed(f), closes);
    // If the form already closed and was destroyed, the QPointer is null and this delete does
    // nothing.
    delete f;
}

// Saves a new invoice with the schedule declined, then reopens it for editing to check that it
// loads back and saves again over itself.
void InvoiceEditorSaveAndScheduleTest::declinedScheduleKeepsInvoiceEditable()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    ModalAnswerer answerer;
    QPointer<TfrmInvoice> f = open(emNew);
    fillSaleable(f);
    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    answerer.answerMessage(false); // no schedule
    f->btnInvoice_Save->click();
    QVERIFY(closed(f));
    // Declining the schedule still saves the invoice, marked FALSE for installments and with no
    // schedule rows.
    QCOMPARE(TableRows::query(env.db(), "SELECT INVL_No, INVL_Installmented FROM InvoiceList"), QStringList{"1|FALSE"});
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM Installments"), QStringList{"0"});

    // Opened again for editing, it shows what was stored; a changed line replaces the stored one
    // and the schedule is offered again.
    f = open(emEdit, QStringLiteral("1"));
    QCOMPARE(f->edtCUST_Name->text(), QStringLiteral("زهرا احمدی"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemName), QStringLiteral("فرش"));
    // fillSaleable's line totals 3,000,000, which is a quantity of 2 at 1,500,000.
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemTotal), QStringLiteral("3,000,000"));
    QCOMPARE(f->edtINVL_Total_Price->text(), QStringLiteral("3,000,000"));
    QCOMPARE(f->edtINVL_Pay_Day->text(), QStringLiteral("10"));
    // 3 × 1,500,000 = 4,500,000, the new stored total.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, QStringLiteral("3"));
    answerer.messages.clear();
    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    answerer.answerMessage(false);
    f->btnInvoice_Save->click();
    // Only the schedule question is asked; the reminder question follows only when the schedule is
    // accepted.
    QCOMPARE(answerer.messages, QStringList{kScheduleQuestion});
    QVERIFY(closed(f));
    QCOMPARE(TableRows::query(env.db(), "SELECT INVL_No, INVL_Total_Price FROM InvoiceList"), QStringList{"1|4500000"});
    // One line remains, so the edited line replaces the stored one instead of being added beside
    // it.
    QCOMPARE(TableRows::query(env.db(), "SELECT INVD_Row, INVD_QTY FROM InvoiceData"), QStringList{"1|3"});
}

// An opener that hands over a stale "installmented" with a new invoice must not keep the new
// invoice from being offered its schedule.
void InvoiceEditorSaveAndScheduleTest::aNewInvoiceIsOfferedItsScheduleWhateverTheOpenerSaid()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    ModalAnswerer answerer;
    // The third argument hands over a stale "installmented" flag and "4" a number; for a new
    // invoice both are ignored.
    QPointer<TfrmInvoice> f = open(emNew, QStringLiteral("4"), true);
    QCOMPARE(f->edtINVL_No->text(), QStringLiteral("1")); // the proposed number, not the handed one
    fillSaleable(f);
    answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
    answerer.answerMessage(false);
    f->btnInvoice_Save->click();
    QCOMPARE(answerer.messages, QStringList{kScheduleQuestion});
    QCOMPARE(answerer.unexpected, 0);
    QVERIFY(closed(f));
    QCOMPARE(TableRows::query(env.db(), "SELECT INVL_No, INVL_Installmented FROM InvoiceList"), QStringList{"1|FALSE"});
}

// Stores invoice 4 and a payment on its row 0 directly, then opens it in view mode to check that
// the payment fields are shown and that nothing can be edited or written.
void InvoiceEditorSaveAndScheduleTest::viewIsReadOnly()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    InvoiceRecord r;
    r.number = 4;
    r.date = QStringLiteral("1405/02/01");
    r.customerCode = QStringLiteral("2222222222");
    r.total = 3000000;
    r.payDay = 3;
    r.startDate = QStringLiteral("1405/02/01");
    r.items << InvoiceItem{1, QStringLiteral("8"), 2, 1500000};
    r.cheques << InvoiceCheque{1, QStringLiteral("ملت"), QString(), QString(), QStringLiteral("1"), 100};
    r.files << InvoiceFile{1, QStringLiteral("a.png"), QStringLiteral("/nowhere/a.png")};
    QVERIFY(InvoiceStore(env.db()).save(r, std::nullopt).saved());
    // Installment row 0 carries the payment date, time, tracking code and mode that the view shows
    // below.
    Sql::run(env.db(), "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No, INSM_CUST_Code, INSM_Pay_Date, INSM_Pay_Time, "
                       "INSM_Tracking_Code, INSM_Pay_Mode) VALUES (1, 0, 4, 2222222222, '1405/02/02', '10:11:12', 'TR-9', ?)",
             {InstallmentPayment::payModes().at(2)});
    ModalAnswerer answerer;
    QPointer<TfrmInvoice> f = open(emView, QStringLiteral("4"), true);
    QCOMPARE(f->edtCUST_Name->text(), QStringLiteral("زهرا احمدی"));
    QCOMPARE(f->dtpINSM_Pay_Date->dateText(), QStringLiteral("1405/02/02"));
    QCOMPARE(f->tmeINSM_Pay_Time->time(), QTime(10, 11, 12));
    QCOMPARE(f->edtINSM_Tracking_Code->text(), QStringLiteral("TR-9"));
    QCOMPARE(f->cbbINSM_Pay_Mode->currentText(), InstallmentPayment::payModes().at(2));
    QVERIFY(f->btnInvoice_Save->isHidden());
    // Each of these controls must be disabled; the object name in the failure message tells which
    // one was not.
    for (QWidget *w : std::initializer_list<QWidget *>{f->btnCustomerSelect, f->btnFormulaCalculate, f->btnFiles_Add,
                                                       f->btnFiles_Delete, f->chkINVL_Cheque_Print, f->dtpINVL_Date,
                                                       f->dtpINVL_Start_Date, f->dtpINSM_Pay_Date, f->tmeINSM_Pay_Time,
                                                       f->cbbINSM_Pay_Mode})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Every line edit whose object name starts with "edt" must be read-only.
    for (QLineEdit *e : f->findChildren<QLineEdit *>())
        if (!e->objectName().isEmpty() && e->objectName().startsWith(QLatin1String("edt")))
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
    for (QAbstractItemView *grid : {static_cast<QAbstractItemView *>(f->sgInvoiceData), static_cast<QAbstractItemView *>(f->sgCheques),
                                    static_cast<QAbstractItemView *>(f->sgFiles)})
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Viewing a file still works: one that is gone is reported.
    QVERIFY(f->btnFiles_View->isEnabled());
    f->sgFiles->setCurrentCell(0, 0);
    answerer.answerMessage();
    f->btnFiles_View->click();
    QCOMPARE(answerer.messages, QStringList{"هشدار|فایل در محل اشاره شده موجود نمی باشد."});
    // Nothing in view mode writes: typing a code commits nothing, the save slot does nothing.
    const QStringList before = stored(env.db());
    // SaveInvoice is called directly, past the hidden button, to show that the slot itself writes
    // nothing in view mode.
    f->SaveInvoice();
    QCOMPARE(stored(env.db()), before);
    // No picker dialog was left open by anything done in view mode.
    QVERIFY(!openPicker());
    delete f;
}

// With invoices 1, 2 and 7 stored, the proposal is 8: one past the highest, not the first gap at
// 3.
void InvoiceEditorSaveAndScheduleTest::proposedNumber()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleAdmin);
    seed(env.db());
    for (int n : {1, 2, 7})
        Sql::run(env.db(), "INSERT INTO InvoiceList (INVL_No, INVL_CUST_Code, INVL_Installmented) VALUES (?, 2222222222, 'FALSE')", {n});
    QPointer<TfrmInvoice> f = open(emNew);
    QCOMPARE(f->edtINVL_No->text(), QStringLiteral("8"));
    // A new form starts with one empty line numbered 1, a blank quantity, zero price and total,
    // today's start date and zero in each money and count field.
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemRow), QStringLiteral("1"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity), QString());
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemPrice), QStringLiteral("0"));
    QCOMPARE(shown(f->sgInvoiceData, 0, TfrmInvoice::ItemTotal), QStringLiteral("0"));
    QCOMPARE(f->dtpINVL_Start_Date->dateText(), JalaliDate::today());
    for (QLineEdit *e : {f->edtINVL_Total_Price, f->edtINVL_Pay_Fee, f->edtINVL_INSM_Num, f->edtINVL_INSM_Fee, f->edtINVL_Pay_Day})
        QCOMPARE(e->text(), QStringLiteral("0"));
    delete f;
}

void InvoiceEditorSaveAndScheduleTest::aSaleBeyondTheStockAsksFirst_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("go");
    // Selling exactly what is available asks nothing; one more unit asks, and the answer decides
    // whether the save goes on.
    QTest::newRow("all there is") << "100" << false << true;
    QTest::newRow("more, declined") << "101" << true << false;
    QTest::newRow("more, sold anyway") << "101" << true << true;
}

// More of an article than the warehouse holds is sold only when the user says so, asked before the
// invoice's details and before anything is written.
void InvoiceEditorSaveAndScheduleTest::aSaleBeyondTheStockAsksFirst()
{
    QFETCH(QString, quantity);
    QFETCH(bool, asked);
    QFETCH(bool, go);
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    // 30 of the 100 carpets went out on an earlier delivery.
    Sql::run(env.db(), "INSERT INTO Stocks (STOK_ID, STOK_ART_Code, STOK_Serial, STOK_QTY, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type, "
                       "STOK_CUST_Code) VALUES (9, 8, 'SN', -30, 1, '1400/01/02', 'DELIVERY', 1111111111)");
    Sql::run(env.db(), "INSERT INTO Stocks (STOK_ID, STOK_ART_Code, STOK_Serial, STOK_QTY, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                       "VALUES (10, 8, 'SN-2', 30, 2, '1400/01/03', 'BUY')");
    const QStringList before = stored(env.db());
    QPointer<TfrmInvoice> f = open(emNew);
    fillSaleable(f);
    // Overrides row 0's quantity set by fillSaleable, so the stock check sees this figure.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, quantity);
    ModalAnswerer answerer;
    // The stock question is answered first; when it is declined, nothing is queued for the details
    // dialog, so zero unexpected and zero pending show that the details never appeared.
    if (asked)
        answerer.answerMessage(go);
    if (go) {
        answerer.onNext([](QDialog *d) { qobject_cast<TfrmInvoiceDetails *>(d)->btnYes->click(); });
        answerer.answerMessage(false); // no schedule
    }
    f->btnInvoice_Save->click();
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.pending(), 0);
    // The expected question is built by the store from the shortfall entry: row 0, article 8, 100
    // available and the requested quantity.
    const QString question = StockDocumentStore::saleShortfallQuestion({{0, QStringLiteral("8"), 100, quantity.toDouble()}});
    QCOMPARE(answerer.messageTexts().contains(question), asked);
    // The database changes exactly when the sale goes ahead.
    QCOMPARE(stored(env.db()) != before, go);
    delete f;
}

// On a 1024 x 768 screen the editor is about 1014 pixels wide; a cheque of tens of billions of
// rials still shows every digit, inside the grid's visible part.
void InvoiceEditorSaveAndScheduleTest::aLargeChequeShowsWholeOnTheSmallestScreen()
{
    TestEnvironment env;
    TestEnvironment::setSession("admin", "admin", RoleSalesManager);
    seed(env.db());
    QPointer<TfrmInvoice> f = open(emNew);
    // Sized to the editor's width on a 1024 x 768 screen; processEvents lets the new size be laid
    // out before measuring.
    f->resize(1014, 660);
    QCoreApplication::processEvents();
    commit(f->sgCheques, 0, TfrmInvoice::ChequeAmount, QStringLiteral("99999999999"));
    // Without this second processEvents the column widths measured would be those from before the
    // row was added.
    QCoreApplication::processEvents(); // the grid lays its columns out again once the new row is in
    const QModelIndex cell = f->sgCheques->model()->index(0, TfrmInvoice::ChequeAmount);
    QCOMPARE(cell.data().toString(), QStringLiteral("99,999,999,999"));
    const QRect rect = f->sgCheques->visualRect(cell);
    // The width needed is the text's advance plus a focus-frame margin and one pixel on each side.
    const int needed = QFontMetrics(f->sgCheques->font()).horizontalAdvance(cell.data().toString()) +
                       2 * (f->sgCheques->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f->sgCheques) + 1);
    QVERIFY2(rect.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(rect.width()).arg(needed)));
    // The cell must lie wholly inside the viewport, so the figure is not hidden behind a
    // horizontal scroll.
    QVERIFY2(f->sgCheques->viewport()->rect().contains(rect),
             qPrintable(QStringLiteral("%1+%2 outside %3").arg(rect.x()).arg(rect.width()).arg(f->sgCheques->viewport()->width())));
    delete f;
}

void InvoiceEditorSaveAndScheduleTest::enterAnswersTheDetailsQuestion_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("confirmed");
    // Return confirms when the dialog opens as it is and when focus sits in a read-only field;
    // with focus on No, Return declines.
    QTest::newRow("as opened") << QString() << true;
    QTest::newRow("in a read-only field") << "edtTotal" << true;
    QTest::newRow("on no") << "btnNo" << false;
}

void InvoiceEditorSaveAndScheduleTest::enterAnswersTheDetailsQuestion()
{
    QFETCH(QString, focus);
    QFETCH(bool, confirmed);
    TestEnvironment env;
    // The dialog is built straight from a summary of thirteen fields, without an invoice form.
    const QString summary = TfrmInvoiceDetails::summaryText(
        {"501", "1403/05/10", "0012345679", "علی رضایی", "", "09131234567", "1000000", "یک میلیون ریال", "100000", "6",
         "150000", "15", "1403/05/10"});
    QPointer<TfrmInvoiceDetails> dialog = new TfrmInvoiceDetails(summary);
    QSignalSpy answered(dialog.data(), &TfrmInvoiceDetails::answered);
    dialog->show();
    // The window must be active, or the key click may not reach the focused widget.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    if (!focus.isEmpty())
        dialog->findChild<QWidget *>(focus)->setFocus();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    // Return goes to whatever holds focus, or to the dialog itself when nothing does.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Return);
    // Exactly one finished and one answered signal must fire, and both must agree with
    // confirmed().
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(confirmed ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog->confirmed(), confirmed);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toBool(), confirmed);
    delete dialog;
}

QTEST_MAIN(InvoiceEditorSaveAndScheduleTest)
#include "tst_invoiceeditor_saveandschedule.moc"
