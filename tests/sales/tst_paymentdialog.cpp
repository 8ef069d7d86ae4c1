/*
 * Drives the installment payment dialog and the payment history dialog on a seeded invoice 40.
 * ModalAnswerer runs a queued handler for each modal dialog and answers each message box as it
 * opens. Handlers find controls by object name, fill them and confirm through a queued click. Each
 * test then compares what the dialog showed with the Installments, Payments and PaymentAllocations
 * rows it stored. The cases cover delay fees, spreading one payment over several rows, bad
 * amounts, a change made elsewhere while the dialog is open, payoff and reversal, quoted text,
 * cancel, the Enter key order, and opening with nothing to pay.
 */
#include "ModalAnswerer.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "data/HandOver.h"
#include "data/Sql.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/ui/TfrmPaymentHistory.h"
#include "sales/ui/TfrmPayed.h"
#include "shell/UserRights.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

namespace {
// seed stores this code as the integer 12345679, and the dialog shows it padded.
const QString kCode = QStringLiteral("0012345679");
const QString kUnpaid = QStringLiteral("پرداخت نشده");

// Invoice 40 of a customer: the prepayment of 2,000,000 due 1403/01/10 and three installments of
// `fee` due on the 10th of the next months; the delay formula charges a thousandth a day.
void seed(const QSqlDatabase &db, qint64 fee = 1400000)
{
    // All four rows share INSM_Date and start with empty pay fields. The dialog computes delays
    // from INSM_TDate, the due date composed per row.
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
             "VALUES (12345679, 'رضا', 'احمدی', '021-5566', '09121112233', 'CUSTOMER')");
    // Rows 0 to 3 fall due on 1403/01/10, 02/10, 03/10 and 04/10. With the default fee, 2,000,000
    // + 3 x 1,400,000 = 6,200,000 is owed before delay fees.
    for (int row = 0; row <= 3; ++row)
        Sql::run(db,
                 "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Fee, INSM_TDate, INSM_Status, INSM_Pay_Date, "
                 "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode, "
                 "INSM_Pay_Description, INSM_INVL_No, INSM_CUST_Code) "
                 "VALUES (?, ?, '1403/01/10', ?, ?, ?, '', '0', '0', '0', '', '', '', '', 40, 12345679)",
                 {row + 1, row, row == 0 ? 2000000 : fee, JalaliDate::compose(1403, 1 + row, 10), kUnpaid});
    // The delay formula multiplies days late by the fee and 0.001. Thirty days on 2,000,000 gives
    // 60,000, so 6,260,000 is owed on 1403/02/09.
    Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_Delay) VALUES ('فروشگاه', '[DLYDAY]*[INSMFEE]*0.001')");
}

// Returns the row's payment fields joined by |, or an empty string when no such row exists.
QString paymentOf(const QSqlDatabase &db, int row)
{
    const QStringList rows = TableRows::query(
        db, QStringLiteral("SELECT INSM_Status, INSM_Pay_Date, INSM_Pay_Time, INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, "
                           "INSM_Pay_Mode, INSM_Tracking_Code, INSM_Pay_Description FROM Installments "
                           "WHERE INSM_INVL_No = 40 AND INSM_Row = ") + QString::number(row));
    return rows.value(0);
}

// Aborts the whole run through qFatal when a control is missing, so a renamed control fails loudly
// instead of crashing later on a null pointer.
template <typename T> T *child(QDialog *d, const char *name)
{
    T *w = d->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}
QString shown(QDialog *d, const char *name) { return child<QLineEdit>(d, name)->text(); }

// Empty fields leave the dialog's own value in place.
struct Typed {
    QString date, time, tracking, mode, amount, description;
};

// Fills the dialog, records what it showed once the pay date is set, and confirms (the click is
// queued so that the questions it asks are answered by the next handlers).
ModalAnswerer::Handler payWith(const Typed &t, QStringList *seen)
{
    // seen gets twelve entries, in order: invoice, code, name, phone, mobile, row, fee, delay
    // days, delay fee, payable, paid amount and pay mode. They are recorded after the date is set
    // but before any amount is typed.
    return [t, seen](QDialog *d) {
        // Unchecked so that confirming does not start printing a receipt.
        child<QCheckBox>(d, "chkPrintReceipt")->setChecked(false);
        if (!t.date.isEmpty())
            child<JalaliDateEdit>(d, "dtpckrINSM_Pay_Date")->setDateText(t.date);
        for (const char *name : {"edtINSM_INVL_No", "edtCUST_Code", "edtCUST_Name", "edtCUST_Tel1", "edtCUST_Mobile1",
                                 "edtINSM_Row", "edtINSM_Fee", "edtINSM_Delay_Day", "edtINSM_Delay_Fee", "edtPayable",
                                 "edtINSM_Payed_Fee"})
            *seen << shown(d, name);
        *seen << child<QComboBox>(d, "cbbINSM_Pay_Mode")->currentText();
        if (!t.time.isEmpty()) {
            auto *time = child<QTimeEdit>(d, "tmINSM_Pay_Time");
            time->setTime(QTime::fromString(t.time, QStringLiteral("HH:mm:ss")));
            // The field reads hours first, as it is stored, inside the right-to-left dialog.
            QCOMPARE(time->text(), t.time);
        }
        child<QLineEdit>(d, "edtINSM_Tracking_Code")->setText(t.tracking);
        if (!t.mode.isEmpty())
            child<QComboBox>(d, "cbbINSM_Pay_Mode")->setCurrentText(t.mode);
        if (!t.amount.isEmpty()) {
            auto *amount = child<QLineEdit>(d, "edtINSM_Payed_Fee");
            amount->setText(t.amount);
            // setText does not emit textEdited, so the signal is emitted by hand to run the
            // dialog's reaction to typing.
            emit amount->textEdited(t.amount);
        }
        child<QPlainTextEdit>(d, "mmINSM_Pay_Description")->setPlainText(t.description);
        auto *pay = child<TvxButton>(d, "btnPayed");
        QTimer::singleShot(0, pay, [pay] { pay->click(); });
    };
}

// Opens the payment dialog on the sample invoice 40 of the sample customer.
bool payInvoice40() { return TfrmPayed::payNext(nullptr, QStringLiteral("40"), kCode); }
} // namespace

class TestPaymentDialog : public QObject
{
    Q_OBJECT
private slots:
    // Called once before the first test.
    void initTestCase() { AppLook::fontFamily(); }
    void prepaymentThenFirstInstallment();
    void allocationShownAndStored();
    void badAmountsAreRefused_data();
    void badAmountsAreRefused();
    void changedMeanwhileIsRefusedAndReloaded();
    void payoffThenReverse();
    void textsAreStoredIntact_data();
    void textsAreStoredIntact();
    void cancelStoresNothing();
    void enterMovesToTheNextEntry();
    void nothingLeftToPayIsRefused_data();
    void nothingLeftToPayIsRefused();
};

void TestPaymentDialog::prepaymentThenFirstInstallment()
{
    TestEnvironment env;
    seed(env.db());
    // Counts the installmentPaid signals sent through HandOver, one per stored payment.
    QSignalSpy paid(&HandOver::instance(), &HandOver::installmentPaid);
    ModalAnswerer answerer;
    QStringList seen;
    // The prepayment paid 30 days after its due date: a fee of 60,000; the amount follows the date.
    answerer.onNext(payWith({QStringLiteral("1403/02/09"), QStringLiteral("10:11:12"), QStringLiteral("TR-77"),
                             QStringLiteral("کارت به کارت"), QString(), QStringLiteral("  با تشکر  ")},
                            &seen));
    QVERIFY(payInvoice40());
    // Zero pending handlers means the dialog really opened and the handler ran.
    QCOMPARE(answerer.pending(), 0);
    // The paid amount defaults to the payable amount, 2,000,000 + 60,000 = 2,060,000, and the mode
    // to the first choice.
    QCOMPARE(seen, (QStringList{QStringLiteral("40"), kCode, QStringLiteral("رضا احمدی"), QStringLiteral("021-5566"),
                                QStringLiteral("09121112233"), QStringLiteral("پیش پرداخت"), QStringLiteral("2,000,000"),
                                QStringLiteral("30"), QStringLiteral("60,000"), QStringLiteral("2,060,000"),
                                QStringLiteral("2,060,000"), QStringLiteral("پرداخت نقدی")}));
    // The description is stored trimmed, without its surrounding spaces.
    QCOMPARE(paymentOf(env.db(), 0), QStringLiteral("پرداخت شد|1403/02/09|10:11:12|2060000|30|60000|کارت به کارت|TR-77|با تشکر"));
    QCOMPARE(paymentOf(env.db(), 1).section('|', 0, 0), kUnpaid);
    QCOMPARE(paid.count(), 1);

    // Installment 1 paid on its due date owes no fee; a part of it leaves the rest owed.
    seen.clear();
    answerer.onNext(payWith({QStringLiteral("1403/02/10"), QStringLiteral("09:00:00"), QString(), QString(),
                             QStringLiteral("1,000,000"), QString()},
                            &seen));
    QVERIFY(payInvoice40());
    // The dialog moves on to row 1. Paid on its due date 1403/02/10, it shows 0 days and 0 fee.
    QCOMPARE(seen.at(5), QStringLiteral("1"));
    QCOMPARE(seen.at(6), QStringLiteral("1,400,000"));
    QCOMPARE(seen.at(7), QStringLiteral("0"));
    QCOMPARE(seen.at(8), QStringLiteral("0"));
    QCOMPARE(seen.at(9), QStringLiteral("1,400,000"));
    // A partial payment records its amount but leaves the row unpaid.
    QCOMPARE(paymentOf(env.db(), 1), QStringLiteral("پرداخت نشده|1403/02/10|09:00:00|1000000|0|0|پرداخت نقدی||"));
    // The next opening offers what is left of the same row.
    seen.clear();
    answerer.onNext(payWith({QStringLiteral("1403/02/10"), QString(), QString(), QString(), QString(), QString()}, &seen));
    QVERIFY(payInvoice40());
    QCOMPARE(seen.at(5), QStringLiteral("1"));
    // The same row is offered again with 1,400,000 - 1,000,000 = 400,000 payable.
    QCOMPARE(seen.at(9), QStringLiteral("400,000"));
    QCOMPARE(paymentOf(env.db(), 1).section('|', 0, 0), QStringLiteral("پرداخت شد"));
    // Every confirmed payment adds its own Payments row, partial ones included.
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Payments").toInt(), 3);
    QCOMPARE(answerer.unexpected, 0);
}

// Three unpaid rows of 1,500,000, row 1 twelve days late (18,000): 3,100,000 pays rows 1 and 2 and
// leaves 1,418,000 of row 3, shown row by row before it is confirmed; more than is due today asks.
void TestPaymentDialog::allocationShownAndStored()
{
    // Row 1 is paid 12 days late: 12 x 1,500,000 x 0.001 = 18,000, so it takes 1,518,000. Row 2
    // takes 1,500,000, and the remaining 82,000 goes to row 3, leaving 1,418,000 of it owed.
    TestEnvironment env;
    seed(env.db(), 1500000);
    // Row 0 is paid first through the ledger, on its due date with no fee. The dialog therefore
    // starts at row 1, and that payment takes PAY_No 1, so the dialog's payment is PAY_No 2.
    PaymentLedger(env.db()).payEarliestRow([] {
        PaymentRequest r;
        r.invoiceNo = 40;
        r.customerCode = kCode;
        r.payDate = JalaliDate::fromText(QStringLiteral("1403/01/10"));
        r.payTime = QTime(9, 0);
        r.payMode = InstallmentPayment::payModes().first();
        return r;
    }());
    ModalAnswerer answerer;
    QStringList seen, column;
    QString summary;
    answerer.onNext([&](QDialog *d) {
        payWith({QStringLiteral("1403/02/22"), QStringLiteral("11:00:00"), QString(), QString(), QStringLiteral("3,100,000"),
                 QString()},
                &seen)(d);
        auto *grid = child<QTableWidget>(d, "sgOpenRows");
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem *item = grid->item(r, TfrmPayed::ColThisPayment);
            column << (item ? item->text() : QStringLiteral("<none>"));
        }
        summary = child<QLabel>(d, "lblAllocation")->text();
    });
    // One yes-answer is queued for the question about paying more than is due today. The message
    // count check below shows it is the only message.
    answerer.answerMessage(true); // more than is payable today: go on
    QVERIFY(payInvoice40());
    QCOMPARE(seen.at(8), QStringLiteral("18,000"));
    QCOMPARE(column, (QStringList{QStringLiteral("1,518,000"), QStringLiteral("1,500,000"), QStringLiteral("82,000")}));
    QVERIFY2(summary.contains(QStringLiteral("1,418,000")), qPrintable(summary));
    QCOMPARE(answerer.messages.size(), 1);
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Payments WHERE PAY_Amount = 3100000").toInt(), 1);
    // The allocations of payment 2, installment plus delay fee, add up to exactly the amount paid.
    QCOMPARE(Sql::scalar(env.db(), "SELECT SUM(PAYA_Installment + PAYA_Delay_Fee) FROM PaymentAllocations "
                                   "WHERE PAYA_PAY_No = 2").toLongLong(),
             qint64(3100000));
    QCOMPARE(TableRows::query(env.db(), "SELECT INSM_Row, INSM_Status, INSM_Payed_Fee FROM Installments WHERE INSM_Row > 0 "
                                        "ORDER BY INSM_Row"),
             (QStringList{QStringLiteral("1|پرداخت شد|1518000"), QStringLiteral("2|پرداخت شد|1500000"),
                          QStringLiteral("3|پرداخت نشده|82000")}));
    QCOMPARE(answerer.unexpected, 0);
}

void TestPaymentDialog::badAmountsAreRefused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "12a00" << "مبلغ پرداختی فقط می تواند شامل ارقام باشد.";
    QTest::newRow("negative") << "-5000" << "مبلغ پرداختی نمی تواند منفی باشد.";
    QTest::newRow("zero") << "0" << "مبلغ پرداختی باید بیشتر از صفر باشد.";
    // Text too long for qint64 gets the limit message rather than failing silently.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << "مبلغ پرداختی بیش از حد مجاز (۱۰۰۰ میلیارد ریال) است.";
    // 6,260,000 is everything invoice 40 owes on 1403/02/09, delay fee included.
    QTest::newRow("more than the invoice owes (a mistyped digit)")
        << "15,000,000" << "مبلغ پرداختی (15,000,000 ریال) بیشتر از کل مانده این فاکتور (6,260,000 ریال) است.";
}

void TestPaymentDialog::badAmountsAreRefused()
{
    QFETCH(QString, amount);
    QFETCH(QString, message);
    TestEnvironment env;
    seed(env.db());
    const QStringList before = TableRows::tables(env.db(), {QStringLiteral("Installments"), QStringLiteral("Payments")});
    ModalAnswerer answerer;
    bool stayedOpen = false;
    answerer.onNext([&](QDialog *d) {
        child<QCheckBox>(d, "chkPrintReceipt")->setChecked(false);
        child<JalaliDateEdit>(d, "dtpckrINSM_Pay_Date")->setDateText(QStringLiteral("1403/02/09"));
        auto *edit = child<QLineEdit>(d, "edtINSM_Payed_Fee");
        edit->setText(amount);
        emit edit->textEdited(amount);
        auto *pay = child<TvxButton>(d, "btnPayed");
        // The refusal is told; the dialog stays open for a correction, then is left.
        QTimer::singleShot(0, d, [&stayedOpen, pay, d] {
            pay->click();
            stayedOpen = d->isVisible();
            d->reject();
        });
    });
    answerer.answerMessage(true);
    // payNext returns false when the dialog is left without a stored payment.
    QVERIFY(!payInvoice40());
    QVERIFY(stayedOpen);
    QCOMPARE(answerer.messageTexts(), QStringList{message});
    QCOMPARE(TableRows::tables(env.db(), {QStringLiteral("Installments"), QStringLiteral("Payments")}), before);
}

// Another window pays the invoice while the dialog is open: the dialog's payment is refused,
// it shows the invoice as it now stands, and nothing is stored twice.
void TestPaymentDialog::changedMeanwhileIsRefusedAndReloaded()
{
    TestEnvironment env;
    seed(env.db());
    ModalAnswerer answerer;
    QString rowAfter;
    answerer.onNext([&](QDialog *d) {
        child<QCheckBox>(d, "chkPrintReceipt")->setChecked(false);
        child<JalaliDateEdit>(d, "dtpckrINSM_Pay_Date")->setDateText(QStringLiteral("1403/01/10"));
        PaymentRequest r;
        r.invoiceNo = 40;
        r.customerCode = kCode;
        r.payDate = JalaliDate::fromText(QStringLiteral("1403/01/10"));
        r.payTime = QTime(8, 0);
        r.payMode = InstallmentPayment::payModes().first();
        // Pays row 0 through another PaymentLedger while the dialog still shows row 0 as due.
        QVERIFY(PaymentLedger(env.db()).payEarliestRow(r).stored());
        auto *pay = child<TvxButton>(d, "btnPayed");
        QTimer::singleShot(0, d, [&rowAfter, pay, d] {
            pay->click();
            // After refusing, the dialog has reloaded and now offers row 1.
            rowAfter = child<QLineEdit>(d, "edtINSM_Row")->text();
            d->reject();
        });
    });
    answerer.answerMessage(true);
    QVERIFY(!payInvoice40());
    QCOMPARE(answerer.messageTexts().size(), 1);
    QVERIFY2(answerer.messageTexts().value(0).contains(QStringLiteral("تغییر کرده است")), qPrintable(answerer.messages.join('\n')));
    QCOMPARE(rowAfter, QStringLiteral("1"));
    // Only the ledger's payment is stored; the dialog stored nothing.
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Payments").toInt(), 1);
}

// "تسویه کامل" closes the invoice with what it owes today, then the payment is reversed from the
// invoice's records: every row is as it was.
void TestPaymentDialog::payoffThenReverse()
{
    TestEnvironment env;
    seed(env.db());
    // Sets an administrator session before the payoff and the reversal in the history dialog.
    TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("مدیر"), RoleAdmin);
    const QStringList before = TableRows::tables(env.db(), {QStringLiteral("Installments")});
    ModalAnswerer answerer;
    answerer.onNext([](QDialog *d) {
        child<QCheckBox>(d, "chkPrintReceipt")->setChecked(false);
        child<JalaliDateEdit>(d, "dtpckrINSM_Pay_Date")->setDateText(QStringLiteral("1403/02/09"));
        auto *payoff = child<TvxButton>(d, "btnPayoff");
        QTimer::singleShot(0, payoff, [payoff] { payoff->click(); });
    });
    answerer.answerMessage(true);
    QVERIFY(payInvoice40());
    // The payoff question quotes the full 6,260,000 owed on the pay date.
    QVERIFY2(answerer.messageTexts().value(0).contains(QStringLiteral("6,260,000")), qPrintable(answerer.messages.join('\n')));
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Installments WHERE INSM_Status <> 'پرداخت شد'").toInt(), 0);

    answerer.onNext([](QDialog *d) {
        auto *history = qobject_cast<TfrmPaymentHistory *>(d);
        QVERIFY(history);
        QCOMPARE(history->sgPayments->rowCount(), 1);
        child<QLineEdit>(d, "edtReason")->setText(QStringLiteral("تسویه اشتباه"));
        auto *reverse = child<TvxButton>(d, "btnReverse");
        QTimer::singleShot(0, reverse, [reverse] { reverse->click(); });
        // Closes the history dialog after the queued reversal click has run and its question has
        // been answered.
        QTimer::singleShot(300, d, [d] { d->accept(); });
    });
    answerer.answerMessage(true);
    QVERIFY2(TfrmPaymentHistory::showFor(nullptr, 40), qPrintable(answerer.messages.join(QLatin1Char('\n'))));
    // The reversal restores every Installments row exactly. Payments keeps both entries: the
    // payoff and a negative reversal pointing at payment 1.
    QCOMPARE(TableRows::tables(env.db(), {QStringLiteral("Installments")}), before);
    QCOMPARE(TableRows::query(env.db(), "SELECT PAY_No, PAY_Kind, PAY_Amount, PAY_Reverses FROM Payments ORDER BY PAY_No"),
             (QStringList{QStringLiteral("1|PAYOFF|6260000|"), QStringLiteral("2|REVERSAL|-6260000|1")}));
    QVERIFY2(answerer.unexpected == 0, qPrintable(answerer.messages.join(QLatin1Char('\n'))));
}

// Quotes, statement-like text and Persian double quotes must be stored exactly as typed.
void TestPaymentDialog::textsAreStoredIntact_data()
{
    QTest::addColumn<QString>("tracking");
    QTest::addColumn<QString>("description");
    QTest::newRow("quotes") << QStringLiteral("O'Brien''s") << QStringLiteral("it's 'paid'");
    QTest::newRow("statement text") << QStringLiteral("'); DELETE FROM Installments; --")
                                    << QStringLiteral("x' WHERE 1=1 --");
    QTest::newRow("persian and double quotes") << QStringLiteral("کد \"۱۲\"") << QStringLiteral("پرداخت «اول»");
}

void TestPaymentDialog::textsAreStoredIntact()
{
    QFETCH(QString, tracking);
    QFETCH(QString, description);
    TestEnvironment env;
    seed(env.db());
    ModalAnswerer answerer;
    QStringList seen;
    answerer.onNext(payWith({QStringLiteral("1403/02/03"), QStringLiteral("10:11:12"), tracking, QString(), QString(),
                             description},
                            &seen));
    QVERIFY(payInvoice40());
    const QStringList stored = TableRows::query(
        env.db(), QStringLiteral("SELECT INSM_Row, INSM_Tracking_Code, INSM_Pay_Description FROM Installments "
                                 "WHERE INSM_Status = 'پرداخت شد'"));
    QCOMPARE(stored, QStringList{QStringLiteral("0|") + tracking + '|' + description});
    // Still four schedule rows, so the statement-like text did not run as SQL.
    QCOMPARE(TableRows::query(env.db(), QStringLiteral("SELECT INSM_ID FROM Installments")).size(), 4);
}

// Cancel discards what was typed and stores nothing.
void TestPaymentDialog::cancelStoresNothing()
{
    TestEnvironment env;
    seed(env.db());
    const QStringList before = TableRows::tables(env.db(), {QStringLiteral("Installments")});
    ModalAnswerer answerer;
    answerer.onNext([](QDialog *d) {
        child<QCheckBox>(d, "chkPrintReceipt")->setChecked(false);
        child<QLineEdit>(d, "edtINSM_Tracking_Code")->setText(QStringLiteral("X"));
        child<TvxButton>(d, "btnCancel")->click();
    });
    QVERIFY(!payInvoice40());
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(TableRows::tables(env.db(), {QStringLiteral("Installments")}), before);
}

// Return moves focus from the tracking code to the pay mode, then to the amount, then to the
// description.
void TestPaymentDialog::enterMovesToTheNextEntry()
{
    TestEnvironment env;
    seed(env.db());
    QStringList order;
    ModalAnswerer answerer;
    answerer.onNext([&order](QDialog *d) {
        auto *tracking = child<QLineEdit>(d, "edtINSM_Tracking_Code");
        tracking->setFocus();
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            order << d->focusWidget()->objectName();
        }
        child<TvxButton>(d, "btnCancel")->click();
    });
    QVERIFY(!payInvoice40());
    QCOMPARE(order, (QStringList{QStringLiteral("cbbINSM_Pay_Mode"), QStringLiteral("edtINSM_Payed_Fee"),
                                 QStringLiteral("mmINSM_Pay_Description")}));
}

// Every row expects the same warning: all rows paid, no schedule, a customer that does not own the
// invoice, or no invoice chosen.
void TestPaymentDialog::nothingLeftToPayIsRefused_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("allPaid");
    QTest::newRow("every row paid") << QStringLiteral("40") << kCode << true;
    QTest::newRow("no schedule") << QStringLiteral("41") << kCode << false;
    QTest::newRow("another customer") << QStringLiteral("40") << QStringLiteral("1234567891") << false;
    QTest::newRow("no invoice selected") << QString() << kCode << false;
}

void TestPaymentDialog::nothingLeftToPayIsRefused()
{
    QFETCH(QString, invoice);
    QFETCH(QString, customer);
    QFETCH(bool, allPaid);
    TestEnvironment env;
    seed(env.db());
    if (allPaid)
        Sql::run(env.db(), "UPDATE Installments SET INSM_Status = 'پرداخت شد'");
    const QStringList before = TableRows::tables(env.db(), {QStringLiteral("Installments")});
    ModalAnswerer answerer;
    answerer.answerMessage(true);
    // No dialog handler is queued, and the zero count of unexpected dialogs below shows that
    // payNext warns without opening the dialog.
    QVERIFY(!TfrmPayed::payNext(nullptr, invoice, customer));
    // The answerer records each message as its title and text joined by |.
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("هشدار|") + InstallmentPayment::noUnpaidMessage()});
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(TableRows::tables(env.db(), {QStringLiteral("Installments")}), before);
}

// QTEST_MAIN generates main(), and the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestPaymentDialog)
#include "tst_paymentdialog.moc"
