#include "ModalAnswerer.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "data/HandOver.h"
#include "data/SharedValues.h"
#include "data/Sql.h"
#include "sales/ui/TfrmPayed.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

namespace {
const QString kCode = QStringLiteral("0012345679");
const QString kUnpaid = QStringLiteral("پرداخت نشده");

// Invoice 40 of a customer, its schedule made 30 days ago: the prepayment of 2,000,000 and three
// installments of 1,400,000.
void seed(const QSqlDatabase &db)
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
             "VALUES (12345679, 'رضا', 'احمدی', '021-5566', '09121112233', 'CUSTOMER')");
    const QString made = JalaliDate::toText(QDate::currentDate().addDays(-30));
    for (int row = 0; row <= 3; ++row)
        Sql::run(db,
                 "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Fee, INSM_TDate, INSM_Status, "
                 "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_INVL_No, INSM_CUST_Code) "
                 "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, 40, 12345679)",
                 {row + 1, row, made, row == 0 ? 2000000 : 1400000, made, kUnpaid});
    Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_Delay) VALUES ('فروشگاه', '[DLYDAY]*[INSMFEE]*0.001')");
}

QString paymentOf(const QSqlDatabase &db, int row)
{
    const QStringList rows = TableRows::query(
        db, QStringLiteral("SELECT INSM_Status, INSM_Pay_Date, INSM_Pay_Time, INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, "
                           "INSM_Pay_Mode, INSM_Tracking_Code, INSM_Pay_Description FROM Installments "
                           "WHERE INSM_INVL_No = 40 AND INSM_Row = ") + QString::number(row));
    return rows.value(0);
}

template <typename T> T *child(QDialog *d, const char *name)
{
    T *w = d->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}
QString shown(QDialog *d, const char *name) { return child<QLineEdit>(d, name)->text(); }

struct Typed {
    QString date, time, tracking, mode, amount, description;
};

// Fills the dialog, records what it showed, and confirms.
ModalAnswerer::Handler payWith(const Typed &t, QStringList *seen)
{
    return [t, seen](QDialog *d) {
        for (const char *name : {"edtINSM_INVL_No", "edtCUST_Code", "edtCUST_Name", "edtCUST_Tel1", "edtCUST_Mobile1",
                                 "edtINSM_Row", "edtINSM_Fee", "edtINSM_Delay_Day", "edtINSM_Delay_Fee", "edtPayable",
                                 "edtINSM_Payed_Fee"})
            *seen << shown(d, name);
        *seen << child<QComboBox>(d, "cbbINSM_Pay_Mode")->currentText();
        if (!t.date.isEmpty())
            child<JalaliDateEdit>(d, "dtpckrINSM_Pay_Date")->setDateText(t.date);
        if (!t.time.isEmpty()) {
            auto *time = child<QTimeEdit>(d, "tmINSM_Pay_Time");
            time->setTime(QTime::fromString(t.time, QStringLiteral("HH:mm:ss")));
            // The field reads hours first, as it is stored, inside the right-to-left dialog.
            QCOMPARE(time->text(), t.time);
        }
        child<QLineEdit>(d, "edtINSM_Tracking_Code")->setText(t.tracking);
        if (!t.mode.isEmpty())
            child<QComboBox>(d, "cbbINSM_Pay_Mode")->setCurrentText(t.mode);
        if (!t.amount.isEmpty())
            child<QLineEdit>(d, "edtINSM_Payed_Fee")->setText(t.amount);
        child<QPlainTextEdit>(d, "mmINSM_Pay_Description")->setPlainText(t.description);
        child<TvxButton>(d, "btnPayed")->click();
    };
}

void select()
{
    Shared::SelectedInvoiceNo = QStringLiteral("40");
    Shared::SelectedCustomerCode = kCode;
}
} // namespace

class TestPaymentDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::fontFamily(); }
    void prepaymentThenFirstInstallment();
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
    select();
    QSignalSpy paid(&HandOver::instance(), &HandOver::installmentPaid);
    ModalAnswerer answerer;
    QStringList seen;
    // The prepayment: 30 days at 2,000,000 give a fee of 60,000; the amount is kept as shown.
    answerer.onNext(payWith({QStringLiteral("1403/02/03"), QStringLiteral("10:11:12"), QStringLiteral("TR-77"),
                             QStringLiteral("کارت به کارت"), QString(), QStringLiteral("  با تشکر  ")},
                            &seen));
    QVERIFY(TfrmPayed::payNext(nullptr));
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("40"), kCode, QStringLiteral("رضا احمدی"), QStringLiteral("021-5566"),
                                QStringLiteral("09121112233"), QStringLiteral("پیش پرداخت"), QStringLiteral("2,000,000"),
                                QStringLiteral("30"), QStringLiteral("60,000"), QStringLiteral("2,060,000"),
                                QStringLiteral("2,060,000"), QStringLiteral("پرداخت نقدی")}));
    QCOMPARE(paymentOf(env.db(), 0), QStringLiteral("پرداخت شد|1403/02/03|10:11:12|2060000|30|60000|کارت به کارت|TR-77|با تشکر"));
    QCOMPARE(paymentOf(env.db(), 1).section('|', 0, 0), kUnpaid);
    QVERIFY(Shared::InstallmentPaid);
    QCOMPARE(paid.count(), 1);

    // Then installment 1: 30 days at 1,400,000 give 42,000; a typed amount is stored as typed.
    seen.clear();
    answerer.onNext(payWith({QStringLiteral("1403/02/04"), QStringLiteral("09:00:00"), QString(), QString(),
                             QStringLiteral("1,000,000"), QString()},
                            &seen));
    QVERIFY(TfrmPayed::payNext(nullptr));
    QCOMPARE(seen.at(5), QStringLiteral("1"));
    QCOMPARE(seen.at(6), QStringLiteral("1,400,000"));
    QCOMPARE(seen.at(8), QStringLiteral("42,000"));
    QCOMPARE(seen.at(9), QStringLiteral("1,442,000"));
    QCOMPARE(paymentOf(env.db(), 1), QStringLiteral("پرداخت شد|1403/02/04|09:00:00|1000000|30|42000|پرداخت نقدی||"));
    QCOMPARE(paymentOf(env.db(), 2).section('|', 0, 0), kUnpaid);
    QCOMPARE(answerer.unexpected, 0);
}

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
    select();
    ModalAnswerer answerer;
    QStringList seen;
    answerer.onNext(payWith({QStringLiteral("1403/02/03"), QStringLiteral("10:11:12"), tracking, QString(), QString(),
                             description},
                            &seen));
    QVERIFY(TfrmPayed::payNext(nullptr));
    const QStringList stored = TableRows::query(
        env.db(), QStringLiteral("SELECT INSM_Row, INSM_Tracking_Code, INSM_Pay_Description FROM Installments "
                                 "WHERE INSM_Status = 'پرداخت شد'"));
    QCOMPARE(stored, QStringList{QStringLiteral("0|") + tracking + '|' + description});
    QCOMPARE(TableRows::query(env.db(), QStringLiteral("SELECT INSM_ID FROM Installments")).size(), 4);
}

void TestPaymentDialog::cancelStoresNothing()
{
    TestEnvironment env;
    seed(env.db());
    select();
    const QStringList before = TableRows::tables(env.db(), {QStringLiteral("Installments")});
    ModalAnswerer answerer;
    answerer.onNext([](QDialog *d) {
        child<QLineEdit>(d, "edtINSM_Tracking_Code")->setText(QStringLiteral("X"));
        child<TvxButton>(d, "btnCancel")->click();
    });
    QVERIFY(!TfrmPayed::payNext(nullptr));
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!Shared::InstallmentPaid);
    QCOMPARE(TableRows::tables(env.db(), {QStringLiteral("Installments")}), before);
}

void TestPaymentDialog::enterMovesToTheNextEntry()
{
    TestEnvironment env;
    seed(env.db());
    select();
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
    QVERIFY(!TfrmPayed::payNext(nullptr));
    QCOMPARE(order, (QStringList{QStringLiteral("cbbINSM_Pay_Mode"), QStringLiteral("edtINSM_Payed_Fee"),
                                 QStringLiteral("mmINSM_Pay_Description")}));
}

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
    Shared::SelectedInvoiceNo = invoice;
    Shared::SelectedCustomerCode = customer;
    Shared::InstallmentPaid = true;
    ModalAnswerer answerer;
    answerer.answerMessage(true);
    QVERIFY(!TfrmPayed::payNext(nullptr));
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("هشدار|") + InstallmentPayment::noUnpaidMessage()});
    QCOMPARE(answerer.unexpected, 0);
    QVERIFY(!Shared::InstallmentPaid);
    QCOMPARE(TableRows::tables(env.db(), {QStringLiteral("Installments")}), before);
}

QTEST_MAIN(TestPaymentDialog)
#include "tst_paymentdialog.moc"
