// The customer editor's own fields: entering, loading and viewing a customer, and the checks of
// the national code and of the user's rights before a save.

#include "CustomerEditorFixture.h"
#include "InvoiceTyping.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "data/HandOver.h"
#include "data/Sql.h"
#include "shell/UserRights.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace CustomerEditorFixture;

// Each slot builds its own TestEnvironment and ModalAnswerer and opens its own editor, so the only
// thing the tests share is the HandOver singleton, which some tests watch through a QSignalSpy
// created inside the test itself.
class TestCustomerEditorPersonFields : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every other slot, so AppLook's font family is asked for before the first
    // editor is opened.
    void initTestCase() { AppLook::fontFamily(); }
    void newCustomerWithEverything();
    void editLoadsAndSavesChanges();
    void viewIsReadOnly();
    void refusedSaves_data();
    void refusedSaves();
    void enterKeyChecks_data();
    void enterKeyChecks();
    void codeFieldsTakeTheDigitsOfAPersianKeyboard_data();
    void codeFieldsTakeTheDigitsOfAPersianKeyboard();
    void changedCode();
    void viewerRoleCannotSave();
    void unreadableBirthdaySurvivesASave();
};

void TestCustomerEditorPersonFields::newCustomerWithEverything()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    QTemporaryDir files;
    // The file name holds Persian letters, a space and an apostrophe, so the picked name has to
    // pass through the file dialog, the documents grid and the database unchanged (checked after
    // the save).
    const QString docPath = files.filePath(QStringLiteral("کارت ملی's.png"));
    QFile doc(docPath);
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.close();
    // The spy counts customersChanged announcements; a single successful save must give exactly
    // one.
    QSignalSpy changed(&HandOver::instance(), &HandOver::customersChanged);

    QPointer<TfrmCustomers> f = open(emNew);
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
    // A new customer starts with no sex chosen; index 0 is then picked by hand and comes back from
    // the database as "آقا".
    QCOMPARE(child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->currentIndex(), -1);
    // Only eight digits are typed: the code is loaded back further down as "0012345679", padded
    // with leading zeros to ten.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("12345679"));
    child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->setCurrentIndex(0);
    // The surrounding spaces are there to check that the stored name is trimmed to "محمد".
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("  محمد  "));
    // A single quote and double quotes in the family name must reach the database literally.
    type(f, QStringLiteral("edtCUST_Family"), QStringLiteral("O'Neil \"پارسا\""));
    type(f, QStringLiteral("edtCUST_Work_Salary"), QStringLiteral("25000000"));
    // The salary field shows thousands separators while it is typed, but the stored value is
    // checked further down as the bare digits "25000000".
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Work_Salary"))->text(), QStringLiteral("25,000,000")); // stored bare
    type(f, QStringLiteral("edtCUST_Mobile1"), QStringLiteral("09121112233"));
    child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Home_Address"))->setPlainText(QStringLiteral("تهران\nخیابان ولیعصر"));

    // Two guarantors, the first with two acquaintances (the second typed without a name).
    click(f, QStringLiteral("btnSponsors_Add"));
    // Adding a guarantor switches the form to the guarantor page; saving the guarantor switches it
    // back to the customer page.
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabSponsors")));
    type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("1234567891"));
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("حسن"));
    type(f, QStringLiteral("edtCUST_Birthday1"), QStringLiteral("اول فروردین ۶۰"));
    typeCells(f, QStringLiteral("sgSponsorReagent"), 0, {QStringLiteral("مینا"), QStringLiteral("کاظمی"), QStringLiteral("خواهر")});
    // The second acquaintance row leaves its first column empty, so a guarantor acquaintance
    // without a name must still be kept, under its owner's code.
    typeCells(f, QStringLiteral("sgSponsorReagent"), 1, {QString(), QStringLiteral("بی نام")});
    click(f, QStringLiteral("btnSponsors_Save"));
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
    click(f, QStringLiteral("btnSponsors_Add"));
    type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("0550123458"));
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("رضا"));
    click(f, QStringLiteral("btnSponsors_Save"));
    auto *sponsors = child<QAbstractItemView>(f, QStringLiteral("sgSponsors"));
    // The list of guarantors names its code column for them, not for the customer.
    QCOMPARE(sponsors->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("کدملی ضامن"));
    // Three rows for two guarantors: the grid keeps one empty row at its end, which is checked as
    // empty a few lines down.
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 0), QStringLiteral("1234567891"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 1, 0), QStringLiteral("0550123458"));
    // Each guarantor holds the acquaintances typed on its page, owned by its code.
    QCOMPARE(guarantorAcquaintances(f, 0), (QStringList{QStringLiteral("1234567891:مینا"), QStringLiteral("1234567891:")}));
    QVERIFY(guarantorAcquaintances(f, 1).isEmpty());
    QVERIFY(cell(f, QStringLiteral("sgSponsors"), 2, 0).isEmpty());

    // The customer's own acquaintances.
    typeCells(f, QStringLiteral("sgCustomerReagent"), 0, {QStringLiteral("سارا"), QStringLiteral("نوری"), QStringLiteral("دختر خاله"),
                                                         QStringLiteral("021-1"), QStringLiteral("0935")});
    // Column 0 of the customer's acquaintance grid holds the owner key, which is "1" here, the
    // same first field checked on the stored record below; the typed values go to the columns
    // after it.
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 0, 0), QStringLiteral("1"));

    // Two documents collected on the documents page, the second without a file.
    click(f, QStringLiteral("btnFiles_Add"));
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabFiles")));
    // The file dialog is modal and would block the click, so the answer is registered before the
    // button is pressed: it selects the temporary file and accepts the dialog.
    answerer.onNext([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        QVERIFY(dialog);
        dialog->selectFile(docPath);
        static_cast<QDialog *>(dialog)->accept();
    });
    click(f, QStringLiteral("btnFILE_Path"));
    // QTRY_COMPARE keeps polling until the name field is filled, so the name may arrive after the
    // click has returned.
    QTRY_COMPARE(edit(f, QStringLiteral("edtFILE_Name"))->text(), QStringLiteral("کارت ملی's.png"));
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(0);
    click(f, QStringLiteral("btnFiles_Add1"));
    // After a document is added, its path field is cleared, ready for the next document.
    QVERIFY(edit(f, QStringLiteral("edtFILE_Path"))->text().isEmpty());
    // Pressing add again without a new pick adds nothing: the kind was emptied.
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_Add1"));
    // Messages are recorded as "title|text"; the document kind was reset by the previous add, so
    // pressing add again is refused.
    QCOMPARE(answerer.messages.last(), kWarnTitle + QStringLiteral("|انتخاب نوع مدرک اجباری می باشد."));
    // Index 12 of the kind list is the one shown as "سایر"; index 0 gave "کارت ملی". This second
    // document is added with no file path.
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(12);
    click(f, QStringLiteral("btnFiles_Add1"));
    click(f, QStringLiteral("btnFiles_Save"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 0, 1), QStringLiteral("کارت ملی"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 1, 1), QStringLiteral("سایر"));
    // Two documents plus the empty trailing row that the grid keeps.
    QCOMPARE(child<QTableWidget>(f, QStringLiteral("sgFiles"))->rowCount(), 3);

    click(f, QStringLiteral("btnCustomer_Save"));
    // A successful save closes the editor; closed() tests the QPointer, which goes null once the
    // form is destroyed.
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.messages.size(), 1);
    QCOMPARE(changed.count(), 1);

    // The store is queried with the padded ten-digit code, not with the eight digits that were
    // typed.
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QVERIFY(got.Found);
    QCOMPARE(got.Customer.Code, QStringLiteral("0012345679"));
    QCOMPARE(got.Customer.Sex, QStringLiteral("آقا"));
    QCOMPARE(got.Customer.Name, QStringLiteral("محمد"));
    QCOMPARE(got.Customer.Family, QStringLiteral("O'Neil \"پارسا\""));
    QCOMPARE(got.Customer.HomeAddress, QStringLiteral("تهران\nخیابان ولیعصر"));
    QCOMPARE(got.Customer.WorkSalary, QStringLiteral("25000000"));
    // An untouched birthday picker gives today.
    JalaliDateEdit today;
    QCOMPARE(got.Customer.Birthday, today.dateText());
    QCOMPARE(got.Guarantors.size(), 2);
    QCOMPARE(got.Guarantors[0].Name, QStringLiteral("حسن"));
    QCOMPARE(got.Guarantors[0].Birthday, QStringLiteral("اول فروردین ۶۰"));
    QCOMPARE(got.Guarantors[1].Code, QStringLiteral("0550123458"));
    // Six fields per acquaintance, the first being the owning guarantor's code; unset fields are
    // stored as empty strings, not dropped.
    const QList<AcquaintanceData> wantSponsorReagents = {
        {QStringLiteral("1234567891"), QStringLiteral("مینا"), QStringLiteral("کاظمی"), QStringLiteral("خواهر"), QString(), QString()},
        {QStringLiteral("1234567891"), QString(), QStringLiteral("بی نام"), QString(), QString(), QString()}};
    QCOMPARE(got.GuarantorAcquaintances, wantSponsorReagents);
    const QList<AcquaintanceData> wantReagents = {{QStringLiteral("1"), QStringLiteral("سارا"), QStringLiteral("نوری"),
                                                   QStringLiteral("دختر خاله"), QStringLiteral("021-1"), QStringLiteral("0935")}};
    QCOMPARE(got.Acquaintances, wantReagents);
    QCOMPARE(got.Documents.size(), 2);
    // Documents are numbered "1" and "2" in the order they were added.
    QCOMPARE(got.Documents[0].Id, QStringLiteral("1"));
    QCOMPARE(got.Documents[0].FileName, QStringLiteral("کارت ملی's.png"));
    // The paths are compared through QFileInfo, so two spellings of the same file count as equal.
    QCOMPARE(QFileInfo(got.Documents[0].Path), QFileInfo(docPath));
    QCOMPARE(got.Documents[1].Id, QStringLiteral("2"));
    // The document added without a file is stored with an empty path.
    QCOMPARE(got.Documents[1].Path, QString());
}

void TestCustomerEditorPersonFields::editLoadsAndSavesChanges()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    // The seeded record is kept so that the parts left unedited can be compared with it after the
    // save.
    const CustomerData stored = seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));

    QCOMPARE(edit(f, QStringLiteral("edtCUST_Code"))->text(), QStringLiteral("0012345679"));
    QCOMPARE(child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->currentText(), QStringLiteral("خانم"));
    // In edit mode the name field keeps its frame and the application's base colour, the opposite
    // of what viewIsReadOnly checks in view mode.
    QVERIFY(edit(f, QStringLiteral("edtCUST_Name"))->hasFrame()); // an editable field keeps its usual look
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name"))->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QCOMPARE(child<JalaliDateEdit>(f, QStringLiteral("dtpckrCUST_Birthday"))->dateText(), QStringLiteral("1370/01/05"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 1, 2), QStringLiteral("ضامن دو"));
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 1, 1), QStringLiteral("آشنا دو"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 1, 2), QStringLiteral("b.pdf"));
    const QStringList storedOfFirst = {QStringLiteral("1234567891:الف ضامن"), QStringLiteral("1234567891:ب ضامن")};
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst);

    // Enter on its own code is no duplicate.
    QTest::keyClick(edit(f, QStringLiteral("edtCUST_Code")), Qt::Key_Return);
    QCOMPARE(answerer.messages.size(), 0);

    // Edit the first guarantor: its acquaintances come to the page, and go back with it in place.
    select(f, QStringLiteral("sgSponsors"), 0);
    click(f, QStringLiteral("btnSponsors_Edit"));
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name1"))->text(), QStringLiteral("ضامن یک"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsorReagent"), 1, 1), QStringLiteral("ب ضامن"));
    // Enter on its own code is no duplicate either.
    QTest::keyClick(edit(f, QStringLiteral("edtCUST_Code1")), Qt::Key_Return);
    QCOMPARE(answerer.messages.size(), 0);
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("ضامن اول"));
    // A third acquaintance is typed into row 2, after the two already stored.
    typeCells(f, QStringLiteral("sgSponsorReagent"), 2, {QStringLiteral("ج ضامن")});
    click(f, QStringLiteral("btnSponsors_Save"));
    // Saving the edited guarantor replaces its row where it stands: still two guarantors plus the
    // empty row, and the new name sits in row 0.
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 2), QStringLiteral("ضامن اول"));
    // The stored acquaintances keep their order and the new one is appended at the end, still
    // owned by the same code.
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst + QStringList{QStringLiteral("1234567891:ج ضامن")});

    // Delete the second guarantor ("خیر" first keeps it).
    select(f, QStringLiteral("sgSponsors"), 1);
    // The first confirmation is answered "no", and the row count stays at three; only the second,
    // answered "yes", removes the guarantor.
    answerer.answerMessage(false);
    click(f, QStringLiteral("btnSponsors_Delete"));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Delete"));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 2);

    // Delete the first document.
    child<QTableWidget>(f, QStringLiteral("sgFiles"))->setCurrentCell(0, 0);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_Delete"));

    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("لیلا تازه"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);

    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Customer.Name, QStringLiteral("لیلا تازه"));
    // The birthday was never touched in the form, so it must be saved back exactly as it was
    // loaded.
    QCOMPARE(got.Customer.Birthday, QStringLiteral("1370/01/05"));
    QCOMPARE(got.Guarantors.size(), 1);
    QCOMPARE(got.Guarantors[0].Name, QStringLiteral("ضامن اول"));
    QCOMPARE(got.GuarantorAcquaintances.size(), 3);
    QCOMPARE(got.GuarantorAcquaintances[2].Name, QStringLiteral("ج ضامن"));
    // The customer's acquaintances were not edited and must come back identical to the seeded
    // ones.
    QCOMPARE(got.Acquaintances, stored.Acquaintances);
    QCOMPARE(got.Documents, QList<DocumentData>{stored.Documents[1]});
}

void TestCustomerEditorPersonFields::viewIsReadOnly()
{
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // The database dump taken before opening is compared at the end, to prove that viewing writes
    // nothing.
    const QStringList before = dump(env.db());
    QPointer<TfrmCustomers> f = open(emView, QStringLiteral("0012345679"));

    // isVisibleTo(f) tells whether the button would show once f is shown, so it works even if the
    // form itself is not on screen.
    QVERIFY(!child<TvxButton>(f, QStringLiteral("btnCustomer_Save"))->isVisibleTo(f));
    QVERIFY(edit(f, QStringLiteral("edtCUST_Name"))->isReadOnly());
    QVERIFY(edit(f, QStringLiteral("edtCUST_Code"))->isReadOnly());
    QVERIFY(child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Work_Address"))->isReadOnly());
    QVERIFY(!child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->isEnabled());
    QVERIFY(!child<JalaliDateEdit>(f, QStringLiteral("dtpckrCUST_Birthday"))->isEnabled());
    QCOMPARE(child<QAbstractItemView>(f, QStringLiteral("sgCustomerReagent"))->editTriggers(), QAbstractItemView::NoEditTriggers);
    // commit returns false when the grid refuses the typed value, as it must with no edit
    // triggers.
    QVERIFY(!InvoiceTyping::commit(child<QAbstractItemView>(f, QStringLiteral("sgCustomerReagent")), 0, 1, QStringLiteral("x")));
    // And they look it: grey and flat, unlike a field that takes typing.
    const QColor editableBase = QApplication::palette().color(QPalette::Base);
    for (const char *name : {"edtCUST_Name", "edtCUST_Code", "edtCUST_Work_Salary"}) {
        QVERIFY2(!edit(f, QLatin1String(name))->hasFrame(), name);
        QVERIFY2(edit(f, QLatin1String(name))->palette().color(QPalette::Base) != editableBase, name);
    }
    QCOMPARE(child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Home_Address"))->frameShape(), QFrame::NoFrame);
    // In view mode these buttons are disabled rather than hidden, unlike the save button, which is
    // hidden.
    for (const char *name : {"btnSponsors_Add", "btnSponsors_Edit", "btnSponsors_Delete", "btnFiles_Add", "btnFiles_Delete"})
        QVERIFY2(!child<TvxButton>(f, QLatin1String(name))->isEnabled(), name);

    // The guarantor can be looked at, read-only; leaving asks nothing and keeps its acquaintances.
    select(f, QStringLiteral("sgSponsors"), 0);
    click(f, QStringLiteral("btnSponsors_View"));
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name1"))->text(), QStringLiteral("ضامن یک"));
    QVERIFY(edit(f, QStringLiteral("edtCUST_Name1"))->isReadOnly());
    QVERIFY(edit(f, QStringLiteral("edtCUST_Birthday1"))->isReadOnly());
    QVERIFY(!edit(f, QStringLiteral("edtCUST_Name1"))->hasFrame());
    QVERIFY(!child<TvxButton>(f, QStringLiteral("btnSponsors_Save"))->isVisibleTo(f));
    // Closing a guarantor page that was only viewed asks no question and leaves its acquaintances
    // in place.
    click(f, QStringLiteral("btnSponsors_Close"));
    QCOMPARE(answerer.messages.size(), 0);
    QCOMPARE(guarantorAcquaintances(f, 0),
             (QStringList{QStringLiteral("1234567891:الف ضامن"), QStringLiteral("1234567891:ب ضامن")}));

    click(f, QStringLiteral("btnCustomer_Close"));
    QVERIFY(closed(f));
    QCOMPARE(dump(env.db()), before);
    // Nothing was saved, so no customersChanged is announced.
    QCOMPARE(announced.count(), 0);
}

void TestCustomerEditorPersonFields::refusedSaves_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // An empty code has its own message, separate from the invalid-code message.
    QTest::newRow("no code") << "edtCUST_Code" << "" << kNoCode;
    // Differs from the valid seeded code 0012345679 only in its last digit.
    QTest::newRow("wrong check digit") << "edtCUST_Code" << "0012345678" << kBadCode;
    QTest::newRow("letters") << "edtCUST_Code" << "12ab567891" << kBadCode;
    // Ten Persian digits given through type() are expected to reach the save check unconverted and
    // be refused there.
    QTest::newRow("persian digits") << "edtCUST_Code" << "۰۰۱۲۳۴۵۶۷۹" << kBadCode;
    QTest::newRow("quote") << "edtCUST_Code" << "00123'5679" << kBadCode;
    QTest::newRow("existing customer") << "edtCUST_Code" << "2271930413" << kDuplicateCustomer;
    // Eight digits that pad to the seeded 0012345679 must be recognised as that existing customer.
    QTest::newRow("existing customer, short form") << "edtCUST_Code" << "12345679" << kDuplicateCustomer;
    // For the salary rows the message column is only a word that the warning must contain, since
    // the check is done with contains().
    QTest::newRow("salary words") << "edtCUST_Work_Salary" << "زیاد" << "درآمد ماهیانه";
    QTest::newRow("salary with two points") << "edtCUST_Work_Salary" << "1.000.000" << "درآمد ماهیانه";
}

void TestCustomerEditorPersonFields::refusedSaves()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    // Two customers are seeded: one is the target of each duplicate row, and the other backs the
    // short-form row.
    seed(env.db(), QStringLiteral("2271930413"));
    seed(env.db(), QStringLiteral("0012345679"));
    const QStringList before = dump(env.db());

    QPointer<TfrmCustomers> f = open(emNew);
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("3128567001"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("نام 'تایپ' شده"));
    type(f, control, value);
    // Exactly one warning is expected; it is answered in advance so that the modal box returns.
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(!closed(f));
    QCOMPARE(answerer.messages.size(), 1);
    QVERIFY2(answerer.messages[0].startsWith(kWarnTitle + QLatin1Char('|')), qPrintable(answerer.messages[0]));
    QVERIFY2(answerer.messages[0].contains(message), qPrintable(answerer.messages[0]));
    // What was typed stays, nothing is written.
    QCOMPARE(edit(f, control)->text(), value);
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name"))->text(), QStringLiteral("نام 'تایپ' شده"));
    QCOMPARE(dump(env.db()), before);
    QCOMPARE(announced.count(), 0);
    // The form stays open after the refusal, so the test deletes it itself.
    delete f;
}

void TestCustomerEditorPersonFields::enterKeyChecks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    // An empty message means Enter is accepted: no box appears and the text stays.
    QTest::addColumn<QString>("message"); // empty: accepted, the focus moves on
    QTest::newRow("customer: wrong") << "edtCUST_Code" << "1234567890" << kBadCode;
    QTest::newRow("customer: short") << "edtCUST_Code" << "1234" << kBadCode;
    QTest::newRow("customer: existing") << "edtCUST_Code" << "2271930413" << kDuplicateCustomer;
    QTest::newRow("customer: existing, short form") << "edtCUST_Code" << "12345679" << kDuplicateCustomer;
    QTest::newRow("customer: new") << "edtCUST_Code" << "3128567001" << "";
    QTest::newRow("guarantor: wrong") << "edtCUST_Code1" << "1111111112" << kBadCode;
    // Each seeded customer's first guarantor carries this code, so a new guarantor typed with it
    // is a duplicate within the list.
    QTest::newRow("guarantor: in the list") << "edtCUST_Code1" << "1234567891" << kDuplicateSponsor;
    // Nine digits: padded with a leading zero to 0550123458, it matches a guarantor already in the
    // list.
    QTest::newRow("guarantor: in the list, 9 digits") << "edtCUST_Code1" << "550123458" << kDuplicateSponsor;
    QTest::newRow("guarantor: new") << "edtCUST_Code1" << "3128567001" << "";
}

void TestCustomerEditorPersonFields::enterKeyChecks()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("2271930413"));
    seed(env.db(), QStringLiteral("0012345679"));
    // Customer codes on a new customer; guarantor codes on a new guarantor of a stored customer.
    const bool guarantor = control.endsWith(QLatin1Char('1'));
    // A guarantor code is checked against the open customer's guarantors, so those cases open a
    // stored customer and add a new guarantor.
    QPointer<TfrmCustomers> f = guarantor ? open(emEdit, QStringLiteral("2271930413")) : open(emNew);
    if (guarantor)
        click(f, QStringLiteral("btnSponsors_Add"));
    QLineEdit *field = edit(f, control);
    field->setFocus();
    // setText skips the keyboard digit conversion that the Persian keyboard test covers, so the
    // check sees the value exactly as given.
    field->setText(value);
    // A message is answered only when a warning is expected; accepted rows must raise none at all.
    if (!message.isEmpty())
        answerer.answerMessage(true);
    QTest::keyClick(field, Qt::Key_Return);
    if (message.isEmpty()) {
        QCOMPARE(answerer.messages.size(), 0);
        QCOMPARE(field->text(), value);
    } else {
        QCOMPARE(answerer.messages, QStringList{kWarnTitle + QLatin1Char('|') + message});
        // A refused code is cleared from the field.
        QVERIFY(field->text().isEmpty());
    }
    delete f;
}

void TestCustomerEditorPersonFields::codeFieldsTakeTheDigitsOfAPersianKeyboard_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("customer, Persian digits") << "edtCUST_Code" << QStringLiteral("۰۰۱۲۳۴۵۶۷۹") << "0012345679";
    QTest::newRow("customer, Arabic digits") << "edtCUST_Code" << QStringLiteral("٠٠١٢٣٤٥٦٧٩") << "0012345679";
    // Letters are dropped as they are typed and the digits kept, the Persian ۳ among them: "12a۳b"
    // shows as "123".
    QTest::newRow("customer, letters refused") << "edtCUST_Code" << QStringLiteral("12a۳b") << "123";
    // Eleven digits are typed, and only the first ten remain.
    QTest::newRow("customer, at most ten digits") << "edtCUST_Code" << QStringLiteral("۱۲۳۴۵۶۷۸۹۱۲") << "1234567891";
    QTest::newRow("guarantor, Persian digits") << "edtCUST_Code1" << QStringLiteral("۱۲۳۴۵۶۷۸۹۱") << "1234567891";
    // Conversion applies only to the code fields; edtCUST_ID keeps Persian digits as they were
    // typed.
    QTest::newRow("other fields keep Persian digits") << "edtCUST_ID" << QStringLiteral("۱۲۳") << QStringLiteral("۱۲۳");
}

void TestCustomerEditorPersonFields::codeFieldsTakeTheDigitsOfAPersianKeyboard()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestEnvironment env;
    ModalAnswerer answerer;
    QPointer<TfrmCustomers> f = open(emNew);
    if (control.endsWith(QLatin1Char('1')))
        click(f, QStringLiteral("btnSponsors_Add"));
    QLineEdit *field = edit(f, control);
    field->setFocus();
    // Typed key by key, as a keyboard sends them (keyClicks knows only ASCII keys).
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
    QCOMPARE(field->text(), shown);
    // The converted code passes the national-code check on Enter.
    if (shown == QStringLiteral("0012345679")) {
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(answerer.messages.size(), 0);
        QCOMPARE(field->text(), shown);
    }
    delete f;
}

void TestCustomerEditorPersonFields::changedCode()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    seed(env.db(), QStringLiteral("2271930413"));
    const QStringList before = dump(env.db());

    // Onto another customer's code: refused.
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    // Editing a stored customer and changing its code to that of the other stored customer is
    // refused as a duplicate.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("2271930413"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    // messageTexts gives the messages without their titles.
    QCOMPARE(answerer.messageTexts(), QStringList{kDuplicateCustomer});
    QVERIFY(!closed(f));
    QCOMPARE(dump(env.db()), before);

    // The same number written with fewer leading zeros is the customer itself.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("12345679"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Customers WHERE CUST_Type = 'CUSTOMER'").toInt(), 2);

    // Onto a free code: stored as a customer of its own beside the old one.
    f = open(emEdit, QStringLiteral("0012345679"));
    // Changing to a free code saves a new customer and keeps the old one; the copy takes the
    // seeded two guarantors and two documents with it.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("3128567001"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    CustomerStore store(env.db());
    QVERIFY(store.load(QStringLiteral("0012345679")).Found);
    const CustomerData copy = store.load(QStringLiteral("3128567001"));
    QVERIFY(copy.Found);
    QCOMPARE(copy.Guarantors.size(), 2);
    QCOMPARE(copy.Documents.size(), 2);
}

void TestCustomerEditorPersonFields::viewerRoleCannotSave()
{
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    // The session is switched to a viewer role before the editor opens, so the editor is opened
    // under that role.
    TestEnvironment::setSession(QStringLiteral("guest"), QStringLiteral("مهمان"), RoleViewer);
    seed(env.db(), QStringLiteral("0012345679"));
    const QStringList before = dump(env.db());
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("تغییر"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    // The save is refused with a message about the user's role; no field check runs ahead of it.
    QCOMPARE(answerer.messageTexts(),
             QStringList{QStringLiteral("با توجه به ماهیت کاربری شما، قادر به تغییر اطلاعات نمی باشید.")});
    QVERIFY(closed(f));
    // The form closes after the refusal, and customersChanged is still announced once even though
    // the database dump is unchanged.
    QCOMPARE(announced.count(), 1);
    QCOMPARE(dump(env.db()), before);
}

void TestCustomerEditorPersonFields::unreadableBirthdaySurvivesASave()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // A birthday written by another program in a form the date field cannot show.
    Sql::run(env.db(), QStringLiteral("UPDATE Customers SET CUST_Birthday = ? WHERE CUST_Type = 'CUSTOMER'"),
             {QStringLiteral("1370/1/5")});
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("لیلا تازه"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Customer.Name, QStringLiteral("لیلا تازه"));
    // After an unrelated edit is saved, the birthday must still hold the stored text as it was,
    // not a date from the picker.
    QCOMPARE(got.Customer.Birthday, QStringLiteral("1370/1/5"));
}

// QTEST_MAIN builds a full QApplication, which the widgets under test need.
QTEST_MAIN(TestCustomerEditorPersonFields)
#include "tst_customereditor_personfields.moc"
