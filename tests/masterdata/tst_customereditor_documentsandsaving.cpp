// The customer editor's documents and its save: failures, leaving with changes, what runs inside
// the save's transaction and another desk's change to the same customer.

#include "CustomerEditorFixture.h"
#include "FailingWrite.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "data/ChangedElsewhere.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/Sql.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace CustomerEditorFixture;

// Stands in for the desktop's program for opening documents.
class DocumentOpener : public QObject
{
    Q_OBJECT
public:
    // Each URL the editor hands to the desktop, in order; the tests count these to tell whether
    // viewing a document reached the desktop at all.
    QList<QUrl> opened;
public slots:
    // Registered by name for the "file" scheme, so a file URL given to the desktop lands here and
    // is only recorded, never opened.
    void open(const QUrl &url) { opened << url; }
};

// Each test builds its own TestEnvironment and ModalAnswerer, so no database rows or queued
// answers pass from one test to the next.
class TestCustomerEditorDocumentsAndSaving : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::fontFamily(); }
    void documents();
    void databaseFailureKeepsEverything();
    void leavingAsksOnlyAfterAChange_data();
    void leavingAsksOnlyAfterAChange();
    void birthdayGreetingsRunInsideTheSave();
    void editOverAnotherDesksChangeIsRefusedAndReloaded();
};

void TestCustomerEditorDocumentsAndSaving::documents()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    DocumentOpener opener;
    // From here on the editor's file URLs reach the opener; the scope guard below removes the
    // handler before the opener is destroyed, so later tests never call a dead object.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    // The file is created empty: only its presence on disk matters, and the temporary directory
    // removes it when the test ends.
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("فیش.pdf"));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The seeded customer has two documents, so its grid shows three rows counting the empty last
    // row, as the reload check in the last test also shows.
    seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    auto *files = child<QTableWidget>(f, QStringLiteral("sgFiles"));
    auto *page = child<QTableWidget>(f, QStringLiteral("sgFiles1"));

    // Collected rows survive back, are put into the customer's list once, and not again on a later visit.
    click(f, QStringLiteral("btnFiles_Add"));
    // The type at index 8 is the one whose text the saved row shows in column 1 further down.
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(8);
    f->pickFile(present);
    click(f, QStringLiteral("btnFiles_Add1"));
    click(f, QStringLiteral("btnFiles_Close"));
    click(f, QStringLiteral("btnFiles_Add"));
    // Two rows: the one collected before closing plus the empty row, so the page kept it; the type
    // box is cleared for the next pick.
    QCOMPARE(page->rowCount(), 2);
    QCOMPARE(child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->currentIndex(), -1);
    click(f, QStringLiteral("btnFiles_Save"));
    // Four rows: two seeded, the new one numbered 3 by its place, and the empty last row.
    QCOMPARE(files->rowCount(), 4);
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 2, 0), QStringLiteral("3"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 2, 1), QStringLiteral("فیش حقوق"));
    click(f, QStringLiteral("btnFiles_Add"));
    // Saving the page again adds nothing, so the collected rows went over once and were not kept
    // for a second copy.
    click(f, QStringLiteral("btnFiles_Save"));
    QCOMPARE(files->rowCount(), 4);

    // Viewing: a present file goes to the desktop's program, a missing one gives the message.
    files->setCurrentCell(2, 0);
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(opener.opened.size(), 1);
    // QFileInfo comparison ignores differences in how the same path is spelled.
    QCOMPARE(QFileInfo(opener.opened[0].toLocalFile()), QFileInfo(present));
    // Row 0 is a seeded document whose file does not exist, so the warning comes and the opener
    // gets nothing.
    files->setCurrentCell(0, 0);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(answerer.messages, QStringList{kWarnTitle + QStringLiteral("|فایل در محل اشاره شده موجود نمی باشد.")});
    QCOMPARE(opener.opened.size(), 1);
    // The empty last row does nothing.
    files->setCurrentCell(3, 0);
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(answerer.messages.size(), 1);

    // A program among the documents is not run.
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    QFile s(script);
    QVERIFY(s.open(QIODevice::WriteOnly));
    s.close();
    click(f, QStringLiteral("btnFiles_Add"));
    // The script exists on disk, yet viewing it gives a second message and the opener count stays
    // at one.
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(12);
    f->pickFile(script);
    click(f, QStringLiteral("btnFiles_Add1"));
    click(f, QStringLiteral("btnFiles_Save"));
    files->setCurrentCell(3, 0);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(answerer.messages.size(), 2);
    QCOMPARE(opener.opened.size(), 1);

    // Two seeded documents plus the two added give the four loaded back after the save.
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Documents.size(), 4);
    QCOMPARE(got.Documents[2].Type, QStringLiteral("فیش حقوق"));
    // Files on disk are only referred to.
    QVERIFY(QFile::exists(present));
}

void TestCustomerEditorDocumentsAndSaving::databaseFailureKeepsEverything()
{
    TestEnvironment env;
    // A failed save must send no customersChanged announcement; the spy counts them.
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // While this is in place, inserts into Files fail, so the save fails when it writes documents.
    FailingWrite failFiles(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Files"));
    // dump gives the stored rows as text; equal dumps after the failure mean the rows written
    // earlier in the same save were undone.
    const QStringList before = dump(env.db());

    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("تغییر نام"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    // One message: the database error shown to the user.
    QCOMPARE(answerer.messages.size(), 1);
    QVERIFY(!closed(f));
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name"))->text(), QStringLiteral("تغییر نام"));
    QCOMPARE(dump(env.db()), before);
    QCOMPARE(announced.count(), 0);

    // Once the fault is gone the same screen saves.
    failFiles.remove();
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(CustomerStore(env.db()).load(QStringLiteral("0012345679")).Customer.Name, QStringLiteral("تغییر نام"));
}

void TestCustomerEditorDocumentsAndSaving::leavingAsksOnlyAfterAChange_data()
{
    // saveAnswer is the answer to the leave question; rows without a change never get the
    // question, so their false is unused.
    QTest::addColumn<bool>("guarantorPage");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("saveAnswer");
    QTest::newRow("customer untouched, back") << false << false << false << false;
    QTest::newRow("customer untouched, Escape") << false << true << false << false;
    QTest::newRow("customer changed, Escape, no") << false << true << true << false;
    QTest::newRow("customer changed, back, yes") << false << false << true << true;
    QTest::newRow("guarantor untouched, Escape") << true << true << false << false;
    QTest::newRow("guarantor changed, Escape, yes") << true << true << true << true;
}

void TestCustomerEditorDocumentsAndSaving::leavingAsksOnlyAfterAChange()
{
    QFETCH(bool, guarantorPage);
    QFETCH(bool, byEscape);
    QFETCH(bool, change);
    QFETCH(bool, saveAnswer);
    // The question text is compared exactly, so any rewording shows up as a failure.
    const QString question = QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟");
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    const QStringList before = dump(env.db());
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    // The first guarantor is opened on its own page, so leaving goes back to the customer page
    // rather than closing.
    if (guarantorPage) {
        select(f, QStringLiteral("sgSponsors"), 0);
        click(f, QStringLiteral("btnSponsors_Edit"));
    }
    QLineEdit *father = edit(f, guarantorPage ? QStringLiteral("edtCUST_Father1") : QStringLiteral("edtCUST_Father"));
    if (change)
        father->setText(QStringLiteral("پدر تازه"));
    // An answer is queued only after a change; the unexpected count of zero then proves no
    // question came for an untouched page.
    if (change)
        answerer.answerMessage(saveAnswer);
    if (byEscape)
        QTest::keyClick(father, Qt::Key_Escape);
    else
        click(f, guarantorPage ? QStringLiteral("btnSponsors_Close") : QStringLiteral("btnCustomer_Close"));
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.messageTexts(), change ? QStringList{question} : QStringList{});

    if (guarantorPage) {
        // Back on the customer page, with the guarantor taken into the list when the answer was yes.
        QVERIFY(!f.isNull());
        QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
        // Column 4 holds the father; "جواد" is the first seeded guarantor's father, kept when
        // nothing was changed or the answer was no.
        QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 4), change && saveAnswer ? QStringLiteral("پدر تازه") : QStringLiteral("جواد"));
        // The editor is still open on this path, so it is deleted here and saves nothing.
        delete f;
        return;
    }
    QVERIFY(closed(f));
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    if (change && saveAnswer)
        QCOMPARE(got.Customer.Father, QStringLiteral("پدر تازه"));
    else
        QCOMPARE(dump(env.db()), before);
}

void TestCustomerEditorDocumentsAndSaving::birthdayGreetingsRunInsideTheSave()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    // BirthdayGreetings is static, so it is reset at the end; otherwise the hook would run in
    // later tests.
    auto reset = qScopeGuard([] { TfrmCustomers::BirthdayGreetings = {}; });
    QStringList calls;
    bool fail = true;
    // The hook runs before the save with the values the editor shows; the function it returns runs
    // inside the save's transaction, after the customer row is written.
    TfrmCustomers::BirthdayGreetings = [&](QWidget *, const PersonData &c, bool firstSex) -> std::function<void()> {
        // Asked before the save, with what the editor shows; the write runs once the customer row is written.
        const QString asked = c.Code + QLatin1Char('|') + c.Name + QLatin1Char('|') + c.Birthday + QLatin1Char('|') +
                              c.Mobile1 + QLatin1Char('|') + (firstSex ? QStringLiteral("آقای") : QStringLiteral("خانم"));
        // For a new customer this is false at asking time, which makes the "stored" part of each
        // recorded call empty.
        const bool stored = Sql::scalar(env.db(), "SELECT COUNT(*) FROM Customers").toInt() > 0;
        // fail and calls are captured by reference so the test can change fail between saves;
        // asked, stored and code are copied.
        return [&, asked, stored, code = c.Code] {
            const QString flag = Sql::scalar(env.db(), "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Code = ? AND "
                                                       "CUST_Type = 'CUSTOMER'", {code.toLongLong()}).toString();
            calls << asked + QLatin1Char('|') + (stored ? QStringLiteral("stored") : QString()) + QLatin1Char('|') + flag;
            // The throw undoes the whole save, so no customer row remains afterwards.
            if (fail)
                throw DbError(QStringLiteral("خطا"), QStringLiteral("queue full"));
            Sql::run(env.db(), "UPDATE Customers SET CUST_BDSMS_Send = 'TRUE' WHERE CUST_Code = ? AND CUST_Type = "
                               "'CUSTOMER'", {code.toLongLong()});
        };
    };
    QPointer<TfrmCustomers> f = open(emNew);
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("ناهید"));
    // The spaces go: the recorded mobile is "0912".
    type(f, QStringLiteral("edtCUST_Mobile1"), QStringLiteral(" 0912 "));
    child<JalaliDateEdit>(f, QStringLiteral("dtpckrCUST_Birthday"))->setDateText(QStringLiteral("1369/11/30"));
    // Index 1 gives firstSex false, so the call records "خانم".
    child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->setCurrentIndex(1);

    // A failing greeting undoes the whole save; the editor stays with what was typed.
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(!closed(f));
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Customers").toInt(), 0);

    fail = false;
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    // Fields are code, name, birthday, mobile, title, stored flag (empty) and CUST_BDSMS_Send read
    // inside the write (empty in both calls).
    const QString call = QStringLiteral("0012345679|ناهید|1369/11/30|0912|خانم||");
    // Two equal calls: the failed save and the successful one each ask again from scratch.
    QCOMPARE(calls, (QStringList{call, call}));
    // The greeting's own update commits together with the customer row.
    QCOMPARE(Sql::scalar(env.db(), "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Type = 'CUSTOMER'").toString(),
             QStringLiteral("TRUE"));
}

// Another desk saves the customer while this editor has it open: this editor's save is refused
// with the message, stores nothing, and shows what the other desk stored; saving then goes through.
void TestCustomerEditorDocumentsAndSaving::editOverAnotherDesksChangeIsRefusedAndReloaded()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    const QString code = QStringLiteral("0012345679");
    // The seeded data serves as the other desk's copy.
    CustomerData other = seed(env.db(), code);
    QPointer<TfrmCustomers> f = open(emEdit, code);

    other.Customer.Mobile1 = QStringLiteral("09129999999");
    // The other desk takes the current stamp, so its save goes through and this editor's older
    // stamp no longer matches.
    other.Stamp = CustomerStore(env.db()).load(code).Stamp;
    CustomerStore(env.db()).save(other);
    const QStringList storedByOther = dump(env.db());

    child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Home_Address"))->setPlainText(QStringLiteral("تهران"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(!closed(f));
    QCOMPARE(answerer.messageTexts(), QStringList{ChangedElsewhere::message()});
    // The refused save stored nothing beyond the other desk's rows.
    QCOMPARE(dump(env.db()), storedByOther);
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Mobile1"))->text(), QStringLiteral("09129999999"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 1, 2), QStringLiteral("ضامن دو"));
    // Three rows: two guarantors plus the empty last row, reloaded from the store.
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    QCOMPARE(child<QTableWidget>(f, QStringLiteral("sgFiles"))->rowCount(), 3);

    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("لیلا تازه"));
    // After the reload the editor holds the new stamp, so this save goes through and keeps the
    // other desk's mobile.
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);
    const CustomerData got = CustomerStore(env.db()).load(code);
    QCOMPARE(got.Customer.Name, QStringLiteral("لیلا تازه"));
    QCOMPARE(got.Customer.Mobile1, QStringLiteral("09129999999"));
    QCOMPARE(got.Guarantors.size(), 2);
}

// QTEST_MAIN creates the application and runs each private slot in order.
QTEST_MAIN(TestCustomerEditorDocumentsAndSaving)
#include "tst_customereditor_documentsandsaving.moc"
