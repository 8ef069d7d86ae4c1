/*
 * Drives the TfrmCustomers editor as a user would. It finds controls by object name, types into
 * them, clicks buttons, and answers message boxes and file dialogs through ModalAnswerer. It then
 * checks what CustomerStore reads back, a text dump of the Customers and Files tables, and how
 * often HandOver's customersChanged signal fired. Each test gets its own TestEnvironment database,
 * stores customers with seed(), and opens the editor with open() in new, edit or view mode. It
 * ends by saving and waiting for deferred deletion with closed(), or by deleting a window still
 * open. ModalAnswerer is given its answer before the click that raises a box; messages records
 * each box as "title|text".
 */
#include "TableRows.h"
#include "ModalAnswerer.h"
#include "data/ChangedElsewhere.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/Sql.h"
#include "masterdata/CustomerStore.h"
#include "InvoiceTyping.h"
#include "common/MoneyBounds.h"
#include "common/ui/DraftLinesView.h"
#include "masterdata/ui/TfrmCustomers.h"
#include "shell/UserRights.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The title part of each recorded box; ModalAnswerer joins title and text with '|'.
const QString kWarnTitle = QStringLiteral("هشدار");
const QString kBadCode = QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
const QString kDuplicateCustomer = QStringLiteral("کدملی درج شده برای مشتری تکراری می باشد. لطفاً بررسی نمایید.");
const QString kDuplicateSponsor = QStringLiteral("کدملی ضامن برای این مشتری تکراری می باشد. لطفاً بررسی نمایید.");
const QString kNoCode = QStringLiteral("درج کدملی مشتری الزامی می باشد. لطفاً آن را درج نمایید.");

// Stops the whole run when the name is not found, so a renamed control is reported by name instead
// of as a null pointer later.
template <typename T> T *child(QWidget *screen, const QString &name)
{
    T *w = screen->findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}
QLineEdit *edit(QWidget *s, const QString &name) { return child<QLineEdit>(s, name); }
// setText bypasses key handling and, for QLineEdit, the validator, so values like letters in a
// code reach the save checks; codeFieldsTakeTheDigitsOfAPersianKeyboard sends real key events
// instead.
void type(QWidget *s, const QString &name, const QString &text) { edit(s, name)->setText(text); }
void click(QWidget *s, const QString &name)
{
    auto *b = child<TvxButton>(s, name);
    // Buttons on a list tab that is not in front count as reachable; hidden ones do not.
    QVERIFY2(b->isEnabled() && !b->isHidden(), qPrintable(name));
    b->click();
}
// Reads display text through the model, so it works for QTableWidget and DraftLinesView grids
// alike.
QString cell(QWidget *s, const QString &grid, int row, int column)
{
    return child<QAbstractItemView>(s, grid)->model()->index(row, column).data().toString();
}
int rows(QWidget *s, const QString &grid) { return child<QAbstractItemView>(s, grid)->model()->rowCount(); }
// Edit, View and Delete act on the grid's current row, so this only moves the current index to
// column 0 of that row.
void select(QWidget *s, const QString &grid, int row)
{
    auto *view = child<QAbstractItemView>(s, grid);
    view->setCurrentIndex(view->model()->index(row, 0));
}
// "owner:name" of each acquaintance the editor holds for the guarantor at that index.
QStringList guarantorAcquaintances(const TfrmCustomers *f, int guarantor)
{
    QStringList out;
    for (const AcquaintanceData &a : f->draft().guarantors().at(guarantor).acquaintances)
        out << a.Owner + QLatin1Char(':') + a.Name;
    return out;
}
// Types the texts into a row's cells from its name column on, through the grid's model as the
// cell editors commit them.
void typeCells(QWidget *s, const QString &grid, int row, const QStringList &texts)
{
    auto *g = child<QAbstractItemView>(s, grid);
    // c + 1 skips column 0, the row number the grid fills in itself.
    for (int c = 0; c < texts.size(); ++c)
        QVERIFY(InvoiceTyping::commit(g, row, c + 1, texts[c]));
}
// The page of pgcCustomers in front; it tells apart the customer, guarantor and documents pages.
QWidget *currentPage(QWidget *s) { return child<QTabWidget>(s, QStringLiteral("pgcCustomers"))->currentWidget(); }

// Known texts are checked on screen later: the father field shows this father until changed, and
// the picker shows this birthday.
PersonData person(const QString &code, const QString &name)
{
    PersonData p;
    p.Code = code;
    p.Sex = QStringLiteral("خانم");
    p.Name = name;
    p.Family = QStringLiteral("رحیمی");
    p.Father = QStringLiteral("جواد");
    p.Birthday = QStringLiteral("1370/01/05");
    p.Mobile1 = QStringLiteral("09120000000");
    p.HomeAddress = QStringLiteral("شیراز");
    p.WorkSalary = QStringLiteral("1000");
    return p;
}

// A stored customer with two guarantors (two acquaintances for the first), two acquaintances and two documents.
CustomerData seed(const QSqlDatabase &db, const QString &code)
{
    // Written straight through the store, not the editor; both guarantor acquaintances are owned
    // by the first guarantor's code, and the documents point at paths that do not exist.
    CustomerData c;
    c.Customer = person(code, QStringLiteral("لیلا"));
    c.Guarantors << person(QStringLiteral("1234567891"), QStringLiteral("ضامن یک"))
                 << person(QStringLiteral("0550123458"), QStringLiteral("ضامن دو"));
    c.Acquaintances << AcquaintanceData{QStringLiteral("1"), QStringLiteral("آشنا یک"), QStringLiteral("الف"),
                                        QStringLiteral("دوست"), QStringLiteral("1"), QStringLiteral("2")}
                    << AcquaintanceData{QStringLiteral("2"), QStringLiteral("آشنا دو"), QStringLiteral("ب"),
                                        QStringLiteral("همکار"), QStringLiteral("3"), QStringLiteral("4")};
    c.GuarantorAcquaintances << AcquaintanceData{QStringLiteral("1234567891"), QStringLiteral("الف ضامن"), QString(),
                                                 QStringLiteral("پدر"), QString(), QString()}
                             << AcquaintanceData{QStringLiteral("1234567891"), QStringLiteral("ب ضامن"), QString(),
                                                 QStringLiteral("مادر"), QString(), QString()};
    c.Documents << DocumentData{QStringLiteral("1"), QStringLiteral("کارت ملی"), QStringLiteral("a.png"), QStringLiteral("/nowhere/a.png")}
                << DocumentData{QStringLiteral("2"), QStringLiteral("چک"), QStringLiteral("b.pdf"), QStringLiteral("/nowhere/b.pdf")};
    CustomerStore(db).save(c);
    return c;
}

// All rows of Customers and Files as text; comparing two dumps shows whether anything was written.
QStringList dump(const QSqlDatabase &db)
{
    return TableRows::tables(db, {QStringLiteral("Customers"), QStringLiteral("Files")});
}

TfrmCustomers *open(TEditMode mode, const QString &code = QString())
{
    // The editor is shown so that focus, visibility and the Enter and Escape handling behave as on
    // screen.
    auto *f = new TfrmCustomers(OpenRequest::customer(mode, code));
    f->resize(1300, 650);
    f->show();
    return f;
}

// Lets a closed editor finish its deferred deletion.
bool closed(const QPointer<TfrmCustomers> &f)
{
    // A closing editor deletes itself later; posting the pending deletions here clears the
    // QPointer only if the editor really closed, so a refused save gives false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return f.isNull();
}
} // namespace

// Stands in for the desktop's program for opening documents.
class DocumentOpener : public QObject
{
    Q_OBJECT
public:
    // Each URL the file scheme handler received, in order.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestCustomerEditor : public QObject
{
    Q_OBJECT
private slots:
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
    void guarantorRefusalsAndLeaving();
    void documents();
    void databaseFailureKeepsEverything();
    void acquaintanceGridEnter();
    void typedAcquaintancesLandInTheirColumns_data();
    void typedAcquaintancesLandInTheirColumns();
    void leavingAsksOnlyAfterAChange_data();
    void leavingAsksOnlyAfterAChange();
    void birthdayGreetingsRunInsideTheSave();
    void deletedGuarantorTakesItsAcquaintances();
    void unreadableBirthdaySurvivesASave();
    void editOverAnotherDesksChangeIsRefusedAndReloaded();
    void acquaintancesAreSavedAsTheDraftHoldsThem();
};

void TestCustomerEditor::newCustomerWithEverything()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    QTemporaryDir files;
    // The name mixes a space, Persian letters and an apostrophe; it must come back unchanged as
    // the document's FileName.
    const QString docPath = files.filePath(QStringLiteral("کارت ملی's.png"));
    QFile doc(docPath);
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.close();
    // A single successful save must emit customersChanged once.
    QSignalSpy changed(&HandOver::instance(), &HandOver::customersChanged);

    QPointer<TfrmCustomers> f = open(emNew);
    // A new customer opens on the customer page, with no sex chosen.
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
    QCOMPARE(child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->currentIndex(), -1);
    // Eight digits; the stored code is 0012345679, so it is padded to ten with leading zeros.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("12345679"));
    child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->setCurrentIndex(0);
    // Spaces around the name are trimmed before storing.
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("  محمد  "));
    // Single and double quotes are stored unchanged.
    type(f, QStringLiteral("edtCUST_Family"), QStringLiteral("O'Neil \"پارسا\""));
    // The field shows the number with thousands separators once set.
    type(f, QStringLiteral("edtCUST_Work_Salary"), QStringLiteral("25000000"));
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Work_Salary"))->text(), QStringLiteral("25,000,000")); // stored bare
    type(f, QStringLiteral("edtCUST_Mobile1"), QStringLiteral("09121112233"));
    child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Home_Address"))->setPlainText(QStringLiteral("تهران\nخیابان ولیعصر"));

    // Two guarantors, the first with two acquaintances (the second typed without a name).
    click(f, QStringLiteral("btnSponsors_Add"));
    // Add switches to the guarantor page.
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabSponsors")));
    type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("1234567891"));
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("حسن"));
    // The guarantor's birthday is a plain line edit, so any text is stored as typed.
    type(f, QStringLiteral("edtCUST_Birthday1"), QStringLiteral("اول فروردین ۶۰"));
    typeCells(f, QStringLiteral("sgSponsorReagent"), 0, {QStringLiteral("مینا"), QStringLiteral("کاظمی"), QStringLiteral("خواهر")});
    // Row 1 has a family but no name and is still stored as an acquaintance.
    typeCells(f, QStringLiteral("sgSponsorReagent"), 1, {QString(), QStringLiteral("بی نام")});
    // Saving the guarantor returns to the customer page.
    click(f, QStringLiteral("btnSponsors_Save"));
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
    click(f, QStringLiteral("btnSponsors_Add"));
    type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("0550123458"));
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("رضا"));
    click(f, QStringLiteral("btnSponsors_Save"));
    auto *sponsors = child<QAbstractItemView>(f, QStringLiteral("sgSponsors"));
    // The list of guarantors names its code column for them, not for the customer.
    QCOMPARE(sponsors->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("کدملی ضامن"));
    // Two guarantors plus the empty row left for the next one.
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
    // Column 0 is numbered by the grid once a row is typed.
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 0, 0), QStringLiteral("1"));

    // Two documents collected on the documents page, the second without a file.
    click(f, QStringLiteral("btnFiles_Add"));
    // Add on the customer page opens the documents page.
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabFiles")));
    // onNext handles the next modal dialog: it picks docPath and accepts, so the file dialog never
    // waits for a person.
    answerer.onNext([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        QVERIFY(dialog);
        dialog->selectFile(docPath);
        static_cast<QDialog *>(dialog)->accept();
    });
    click(f, QStringLiteral("btnFILE_Path"));
    // QTRY_COMPARE waits, since the name appears only after the dialog has been answered.
    QTRY_COMPARE(edit(f, QStringLiteral("edtFILE_Name"))->text(), QStringLiteral("کارت ملی's.png"));
    // Kind 0 is shown in the list as the national-card kind checked below.
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(0);
    // Add1 puts the row on the documents page and empties path and kind.
    click(f, QStringLiteral("btnFiles_Add1"));
    QVERIFY(edit(f, QStringLiteral("edtFILE_Path"))->text().isEmpty());
    // Pressing add again without a new pick adds nothing: the kind was emptied.
    answerer.answerMessage(true);
    // The kind is required; the box text is checked below.
    click(f, QStringLiteral("btnFiles_Add1"));
    QCOMPARE(answerer.messages.last(), kWarnTitle + QStringLiteral("|انتخاب نوع مدرک اجباری می باشد."));
    // Index 12 is the kind shown in the list as the "other" text checked below; this row gets no
    // file.
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(12);
    click(f, QStringLiteral("btnFiles_Add1"));
    // Save copies the page's rows into the customer's sgFiles list and returns.
    click(f, QStringLiteral("btnFiles_Save"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 0, 1), QStringLiteral("کارت ملی"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 1, 1), QStringLiteral("سایر"));
    // Two documents plus the empty row at the end.
    QCOMPARE(child<QTableWidget>(f, QStringLiteral("sgFiles"))->rowCount(), 3);

    click(f, QStringLiteral("btnCustomer_Save"));
    // The save closes the editor; the kind warning was the only box and one change was announced.
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.messages.size(), 1);
    QCOMPARE(changed.count(), 1);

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
    // A fresh JalaliDateEdit gives today's text, so the date is not worked out here.
    QCOMPARE(got.Customer.Birthday, today.dateText());
    QCOMPARE(got.Guarantors.size(), 2);
    QCOMPARE(got.Guarantors[0].Name, QStringLiteral("حسن"));
    QCOMPARE(got.Guarantors[0].Birthday, QStringLiteral("اول فروردین ۶۰"));
    QCOMPARE(got.Guarantors[1].Code, QStringLiteral("0550123458"));
    const QList<AcquaintanceData> wantSponsorReagents = {
        {QStringLiteral("1234567891"), QStringLiteral("مینا"), QStringLiteral("کاظمی"), QStringLiteral("خواهر"), QString(), QString()},
        {QStringLiteral("1234567891"), QString(), QStringLiteral("بی نام"), QString(), QString(), QString()}};
    // The row typed without a name is kept, owned by the guarantor's code like the first.
    QCOMPARE(got.GuarantorAcquaintances, wantSponsorReagents);
    const QList<AcquaintanceData> wantReagents = {{QStringLiteral("1"), QStringLiteral("سارا"), QStringLiteral("نوری"),
                                                   QStringLiteral("دختر خاله"), QStringLiteral("021-1"), QStringLiteral("0935")}};
    QCOMPARE(got.Acquaintances, wantReagents);
    QCOMPARE(got.Documents.size(), 2);
    // Document ids are numbered by place, 1 and 2.
    QCOMPARE(got.Documents[0].Id, QStringLiteral("1"));
    QCOMPARE(got.Documents[0].FileName, QStringLiteral("کارت ملی's.png"));
    // Compared as QFileInfo so that two spellings of the same path compare equal.
    QCOMPARE(QFileInfo(got.Documents[0].Path), QFileInfo(docPath));
    QCOMPARE(got.Documents[1].Id, QStringLiteral("2"));
    // The document without a file keeps an empty path.
    QCOMPARE(got.Documents[1].Path, QString());
}

void TestCustomerEditor::editLoadsAndSavesChanges()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    // The stored copy is kept to compare the untouched acquaintances and the second document after
    // the save.
    const CustomerData stored = seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));

    QCOMPARE(edit(f, QStringLiteral("edtCUST_Code"))->text(), QStringLiteral("0012345679"));
    QCOMPARE(child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->currentText(), QStringLiteral("خانم"));
    QVERIFY(edit(f, QStringLiteral("edtCUST_Name"))->hasFrame()); // an editable field keeps its usual look
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name"))->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // The stored birthday is shown in the picker.
    QCOMPARE(child<JalaliDateEdit>(f, QStringLiteral("dtpckrCUST_Birthday"))->dateText(), QStringLiteral("1370/01/05"));
    // Column 2 of the guarantor list holds the name; column 0 the code and column 4 the father.
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 1, 2), QStringLiteral("ضامن دو"));
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 1, 1), QStringLiteral("آشنا دو"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 1, 2), QStringLiteral("b.pdf"));
    // The two acquaintances seed() stored under the first guarantor.
    const QStringList storedOfFirst = {QStringLiteral("1234567891:الف ضامن"), QStringLiteral("1234567891:ب ضامن")};
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst);

    // Enter on its own code is no duplicate.
    QTest::keyClick(edit(f, QStringLiteral("edtCUST_Code")), Qt::Key_Return);
    // Enter on the customer's own code shows no box.
    QCOMPARE(answerer.messages.size(), 0);

    // Edit the first guarantor: its acquaintances come to the page, and go back with it in place.
    select(f, QStringLiteral("sgSponsors"), 0);
    // Edit loads the selected guarantor and its acquaintances into the guarantor page.
    click(f, QStringLiteral("btnSponsors_Edit"));
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name1"))->text(), QStringLiteral("ضامن یک"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsorReagent"), 1, 1), QStringLiteral("ب ضامن"));
    // Enter on its own code is no duplicate either.
    QTest::keyClick(edit(f, QStringLiteral("edtCUST_Code1")), Qt::Key_Return);
    QCOMPARE(answerer.messages.size(), 0);
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("ضامن اول"));
    // Row 2 is the empty row after the two stored acquaintances.
    typeCells(f, QStringLiteral("sgSponsorReagent"), 2, {QStringLiteral("ج ضامن")});
    click(f, QStringLiteral("btnSponsors_Save"));
    // Still three rows: an edited guarantor keeps its place instead of being added again.
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 2), QStringLiteral("ضامن اول"));
    // The new acquaintance is appended under the guarantor's code; the stored ones stay first.
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst + QStringList{QStringLiteral("1234567891:ج ضامن")});

    // Delete the second guarantor ("خیر" first keeps it).
    select(f, QStringLiteral("sgSponsors"), 1);
    // The delete confirmation is answered no first.
    answerer.answerMessage(false);
    click(f, QStringLiteral("btnSponsors_Delete"));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Delete"));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 2);

    // Delete the first document.
    child<QTableWidget>(f, QStringLiteral("sgFiles"))->setCurrentCell(0, 0);
    // Row 0 is a.png; after its deletion only b.pdf is left.
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_Delete"));

    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("لیلا تازه"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);

    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Customer.Name, QStringLiteral("لیلا تازه"));
    // The birthday, not touched, is saved as it was loaded.
    QCOMPARE(got.Customer.Birthday, QStringLiteral("1370/01/05"));
    QCOMPARE(got.Guarantors.size(), 1);
    QCOMPARE(got.Guarantors[0].Name, QStringLiteral("ضامن اول"));
    // The first guarantor's three acquaintances; the deleted second guarantor had none.
    QCOMPARE(got.GuarantorAcquaintances.size(), 3);
    QCOMPARE(got.GuarantorAcquaintances[2].Name, QStringLiteral("ج ضامن"));
    QCOMPARE(got.Acquaintances, stored.Acquaintances);
    // Only the second document is left, unchanged.
    QCOMPARE(got.Documents, QList<DocumentData>{stored.Documents[1]});
}

void TestCustomerEditor::viewIsReadOnly()
{
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // Dump taken after seeding, compared after closing.
    const QStringList before = dump(env.db());
    QPointer<TfrmCustomers> f = open(emView, QStringLiteral("0012345679"));

    // isVisibleTo checks the button against the editor itself, whichever tab is in front.
    QVERIFY(!child<TvxButton>(f, QStringLiteral("btnCustomer_Save"))->isVisibleTo(f));
    QVERIFY(edit(f, QStringLiteral("edtCUST_Name"))->isReadOnly());
    QVERIFY(edit(f, QStringLiteral("edtCUST_Code"))->isReadOnly());
    QVERIFY(child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Work_Address"))->isReadOnly());
    QVERIFY(!child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->isEnabled());
    QVERIFY(!child<JalaliDateEdit>(f, QStringLiteral("dtpckrCUST_Birthday"))->isEnabled());
    QCOMPARE(child<QAbstractItemView>(f, QStringLiteral("sgCustomerReagent"))->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The commit fails, since the grid has no edit triggers.
    QVERIFY(!InvoiceTyping::commit(child<QAbstractItemView>(f, QStringLiteral("sgCustomerReagent")), 0, 1, QStringLiteral("x")));
    // And they look it: grey and flat, unlike a field that takes typing.
    const QColor editableBase = QApplication::palette().color(QPalette::Base);
    // Each of these fields lacks the frame and the base colour of an editable field.
    for (const char *name : {"edtCUST_Name", "edtCUST_Code", "edtCUST_Work_Salary"}) {
        QVERIFY2(!edit(f, QLatin1String(name))->hasFrame(), name);
        QVERIFY2(edit(f, QLatin1String(name))->palette().color(QPalette::Base) != editableBase, name);
    }
    QCOMPARE(child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Home_Address"))->frameShape(), QFrame::NoFrame);
    // Every button that changes a list is disabled; View stays usable below.
    for (const char *name : {"btnSponsors_Add", "btnSponsors_Edit", "btnSponsors_Delete", "btnFiles_Add", "btnFiles_Delete"})
        QVERIFY2(!child<TvxButton>(f, QLatin1String(name))->isEnabled(), name);

    // The guarantor can be looked at, read-only; leaving asks nothing and keeps its acquaintances.
    select(f, QStringLiteral("sgSponsors"), 0);
    click(f, QStringLiteral("btnSponsors_View"));
    // View fills the guarantor page as Edit does, but read-only.
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name1"))->text(), QStringLiteral("ضامن یک"));
    QVERIFY(edit(f, QStringLiteral("edtCUST_Name1"))->isReadOnly());
    QVERIFY(edit(f, QStringLiteral("edtCUST_Birthday1"))->isReadOnly());
    QVERIFY(!edit(f, QStringLiteral("edtCUST_Name1"))->hasFrame());
    // The guarantor page has no Save in view mode.
    QVERIFY(!child<TvxButton>(f, QStringLiteral("btnSponsors_Save"))->isVisibleTo(f));
    click(f, QStringLiteral("btnSponsors_Close"));
    // Leaving asks nothing, since nothing can change.
    QCOMPARE(answerer.messages.size(), 0);
    QCOMPARE(guarantorAcquaintances(f, 0),
             (QStringList{QStringLiteral("1234567891:الف ضامن"), QStringLiteral("1234567891:ب ضامن")}));

    click(f, QStringLiteral("btnCustomer_Close"));
    QVERIFY(closed(f));
    // Closing a view writes nothing and announces nothing.
    QCOMPARE(dump(env.db()), before);
    QCOMPARE(announced.count(), 0);
}

void TestCustomerEditor::refusedSaves_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Each row types one bad value over an otherwise valid new customer; the message need only be
    // part of the box text.
    QTest::newRow("no code") << "edtCUST_Code" << "" << kNoCode;
    QTest::newRow("wrong check digit") << "edtCUST_Code" << "0012345678" << kBadCode;
    QTest::newRow("letters") << "edtCUST_Code" << "12ab567891" << kBadCode;
    // Persian digits set through setText are refused here; typed by key they are turned into Latin
    // digits, as codeFieldsTakeTheDigitsOfAPersianKeyboard shows.
    QTest::newRow("persian digits") << "edtCUST_Code" << "۰۰۱۲۳۴۵۶۷۹" << kBadCode;
    QTest::newRow("quote") << "edtCUST_Code" << "00123'5679" << kBadCode;
    QTest::newRow("existing customer") << "edtCUST_Code" << "2271930413" << kDuplicateCustomer;
    // 12345679 is the seeded 0012345679 without its leading zeros.
    QTest::newRow("existing customer, short form") << "edtCUST_Code" << "12345679" << kDuplicateCustomer;
    // For the salary rows only a part of the message is matched.
    QTest::newRow("salary words") << "edtCUST_Work_Salary" << "زیاد" << "درآمد ماهیانه";
    QTest::newRow("salary with two points") << "edtCUST_Work_Salary" << "1.000.000" << "درآمد ماهیانه";
}

void TestCustomerEditor::refusedSaves()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    // Two customers are seeded, so both the full and the short duplicate have a target.
    seed(env.db(), QStringLiteral("2271930413"));
    seed(env.db(), QStringLiteral("0012345679"));
    const QStringList before = dump(env.db());

    QPointer<TfrmCustomers> f = open(emNew);
    // A valid new code that is not stored.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("3128567001"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("نام 'تایپ' شده"));
    type(f, control, value);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    // The editor stays open after a refused save.
    QVERIFY(!closed(f));
    QCOMPARE(answerer.messages.size(), 1);
    // The box carries the warning title before the '|'.
    QVERIFY2(answerer.messages[0].startsWith(kWarnTitle + QLatin1Char('|')), qPrintable(answerer.messages[0]));
    QVERIFY2(answerer.messages[0].contains(message), qPrintable(answerer.messages[0]));
    // What was typed stays, nothing is written.
    QCOMPARE(edit(f, control)->text(), value);
    // The name with quotes survives the refusal too.
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name"))->text(), QStringLiteral("نام 'تایپ' شده"));
    QCOMPARE(dump(env.db()), before);
    QCOMPARE(announced.count(), 0);
    // The editor is still open, so it is deleted here.
    delete f;
}

void TestCustomerEditor::enterKeyChecks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted, the focus moves on
    QTest::newRow("customer: wrong") << "edtCUST_Code" << "1234567890" << kBadCode;
    // Four digits are too short and get the wrong-code message, not the missing one.
    QTest::newRow("customer: short") << "edtCUST_Code" << "1234" << kBadCode;
    QTest::newRow("customer: existing") << "edtCUST_Code" << "2271930413" << kDuplicateCustomer;
    QTest::newRow("customer: existing, short form") << "edtCUST_Code" << "12345679" << kDuplicateCustomer;
    QTest::newRow("customer: new") << "edtCUST_Code" << "3128567001" << "";
    // Ten digits failing the code check.
    QTest::newRow("guarantor: wrong") << "edtCUST_Code1" << "1111111112" << kBadCode;
    QTest::newRow("guarantor: in the list") << "edtCUST_Code1" << "1234567891" << kDuplicateSponsor;
    // The nine-digit form of the stored guarantor 0550123458.
    QTest::newRow("guarantor: in the list, 9 digits") << "edtCUST_Code1" << "550123458" << kDuplicateSponsor;
    QTest::newRow("guarantor: new") << "edtCUST_Code1" << "3128567001" << "";
}

void TestCustomerEditor::enterKeyChecks()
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
    // Guarantor codes are checked against the guarantors of 2271930413, whose seed() gave it
    // 1234567891 and 0550123458.
    QPointer<TfrmCustomers> f = guarantor ? open(emEdit, QStringLiteral("2271930413")) : open(emNew);
    if (guarantor)
        click(f, QStringLiteral("btnSponsors_Add"));
    QLineEdit *field = edit(f, control);
    // Focus is set first, as the Enter key goes to the field under test.
    field->setFocus();
    field->setText(value);
    if (!message.isEmpty())
        answerer.answerMessage(true);
    // Enter runs the code check in place, before any save.
    QTest::keyClick(field, Qt::Key_Return);
    if (message.isEmpty()) {
        QCOMPARE(answerer.messages.size(), 0);
        QCOMPARE(field->text(), value);
    } else {
        QCOMPARE(answerer.messages, QStringList{kWarnTitle + QLatin1Char('|') + message});
        // A refused code empties the field.
        QVERIFY(field->text().isEmpty());
    }
    delete f;
}

void TestCustomerEditor::codeFieldsTakeTheDigitsOfAPersianKeyboard_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("customer, Persian digits") << "edtCUST_Code" << QStringLiteral("۰۰۱۲۳۴۵۶۷۹") << "0012345679";
    QTest::newRow("customer, Arabic digits") << "edtCUST_Code" << QStringLiteral("٠٠١٢٣٤٥٦٧٩") << "0012345679";
    // Letters are dropped and the Persian three becomes 3.
    QTest::newRow("customer, letters refused") << "edtCUST_Code" << QStringLiteral("12a۳b") << "123";
    // Eleven digits typed; the field keeps only the first ten.
    QTest::newRow("customer, at most ten digits") << "edtCUST_Code" << QStringLiteral("۱۲۳۴۵۶۷۸۹۱۲") << "1234567891";
    QTest::newRow("guarantor, Persian digits") << "edtCUST_Code1" << QStringLiteral("۱۲۳۴۵۶۷۸۹۱") << "1234567891";
    // The ID field is not a code field, so its Persian digits are left as typed.
    QTest::newRow("other fields keep Persian digits") << "edtCUST_ID" << QStringLiteral("۱۲۳") << QStringLiteral("۱۲۳");
}

void TestCustomerEditor::codeFieldsTakeTheDigitsOfAPersianKeyboard()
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
        // Each character goes as a KeyPress and KeyRelease with Key_unknown and the character as
        // text, so the field's own key and validator handling sees it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
    QCOMPARE(field->text(), shown);
    // The converted code passes the national-code check on Enter.
    if (shown == QStringLiteral("0012345679")) {
        // Enter after the converted digits passes the code check with no box.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(answerer.messages.size(), 0);
        QCOMPARE(field->text(), shown);
    }
    delete f;
}

void TestCustomerEditor::changedCode()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    seed(env.db(), QStringLiteral("2271930413"));
    const QStringList before = dump(env.db());

    // Onto another customer's code: refused.
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    // The code of the other seeded customer.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("2271930413"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    QCOMPARE(answerer.messageTexts(), QStringList{kDuplicateCustomer});
    QVERIFY(!closed(f));
    // The refusal writes nothing.
    QCOMPARE(dump(env.db()), before);

    // The same number written with fewer leading zeros is the customer itself.
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("12345679"));
    // Recognised as the same customer: it saves over itself and the number of customers stays two.
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    // Guarantor rows sit in Customers too; CUST_Type 'CUSTOMER' counts only customers.
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Customers WHERE CUST_Type = 'CUSTOMER'").toInt(), 2);

    // Onto a free code: stored as a customer of its own beside the old one.
    f = open(emEdit, QStringLiteral("0012345679"));
    // A free code is stored as a new customer with the guarantors and documents, and the old code
    // stays.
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

void TestCustomerEditor::viewerRoleCannotSave()
{
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    // The session is switched to the viewer role before the editor opens.
    TestEnvironment::setSession(QStringLiteral("guest"), QStringLiteral("مهمان"), RoleViewer);
    seed(env.db(), QStringLiteral("0012345679"));
    const QStringList before = dump(env.db());
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("تغییر"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    // The save is refused with the rights message alone.
    QCOMPARE(answerer.messageTexts(),
             QStringList{QStringLiteral("با توجه به ماهیت کاربری شما، قادر به تغییر اطلاعات نمی باشید.")});
    // The editor still closes and customersChanged is still sent once, though the tables are
    // unchanged.
    QVERIFY(closed(f));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(dump(env.db()), before);
}

void TestCustomerEditor::guarantorRefusalsAndLeaving()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    const QStringList storedOfFirst = {QStringLiteral("1234567891:الف ضامن"), QStringLiteral("1234567891:ب ضامن")};

    // A new guarantor without a code, with a wrong one, with a listed one or with a wordy salary is refused,
    // and the page keeps what was typed.
    click(f, QStringLiteral("btnSponsors_Add"));
    // The name typed once must survive every refusal below.
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("تازه"));
    // Tried in turn: no code, a wrong one, and one already among this customer's guarantors.
    const QList<QPair<QString, QString>> refusals = {
        {QString(), QStringLiteral("درج کدملی ضامن الزامی می باشد. لطفاً آن را درج نمایید.")},
        {QStringLiteral("12a4567891"), kBadCode},
        {QStringLiteral("1234567891"), kDuplicateSponsor}};
    // Each refusal keeps the guarantor page in front with the code and the name as typed.
    for (const auto &[code, message] : refusals) {
        type(f, QStringLiteral("edtCUST_Code1"), code);
        answerer.answerMessage(true);
        click(f, QStringLiteral("btnSponsors_Save"));
        QCOMPARE(answerer.messageTexts().last(), message);
        QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabSponsors")));
        QCOMPARE(edit(f, QStringLiteral("edtCUST_Code1"))->text(), code);
        QCOMPARE(edit(f, QStringLiteral("edtCUST_Name1"))->text(), QStringLiteral("تازه"));
    }
    type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("3128567001"));
    // A valid free code, so only the wordy salary is refused.
    type(f, QStringLiteral("edtCUST_Work_Salary1"), QStringLiteral("بسیار"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Save"));
    QVERIFY(answerer.messageTexts().last().contains(QStringLiteral("درآمد ماهیانه")));
    // Still three rows: the refused guarantor was not added.
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);

    // Back with "خیر" drops the new guarantor.
    answerer.answerMessage(false);
    // Answering no to the leave question drops the new guarantor and returns to the customer page.
    click(f, QStringLiteral("btnSponsors_Close"));
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);

    // Editing a guarantor's acquaintances and leaving with "خیر" keeps the stored ones as they were.
    select(f, QStringLiteral("sgSponsors"), 0);
    // Row 0 is still current from before, so Edit opens the first guarantor.
    click(f, QStringLiteral("btnSponsors_Edit"));
    // Row 0 overwritten and row 2 added; leaving with no discards both.
    typeCells(f, QStringLiteral("sgSponsorReagent"), 0, {QStringLiteral("عوض شده")});
    typeCells(f, QStringLiteral("sgSponsorReagent"), 2, {QStringLiteral("اضافه")});
    answerer.answerMessage(false);
    click(f, QStringLiteral("btnSponsors_Close"));
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst);
    // Shown again, they are all there.
    click(f, QStringLiteral("btnSponsors_View"));
    // Shown again, the stored acquaintances are unchanged in their rows.
    QCOMPARE(cell(f, QStringLiteral("sgSponsorReagent"), 0, 1), QStringLiteral("الف ضامن"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsorReagent"), 1, 1), QStringLiteral("ب ضامن"));
    click(f, QStringLiteral("btnSponsors_Close"));

    // Back with "بله" puts the guarantor into the list like its save button.
    click(f, QStringLiteral("btnSponsors_Edit"));
    // A change on the guarantor page, so leaving asks.
    type(f, QStringLiteral("edtCUST_Father1"), QStringLiteral("پدر تازه"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Close"));
    // Column 4 of the list shows the new father.
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 4), QStringLiteral("پدر تازه"));
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst);

    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Guarantors.size(), 2);
    QCOMPARE(got.Guarantors[0].Father, QStringLiteral("پدر تازه"));
    // The acquaintances came through the round trips unchanged.
    QCOMPARE(got.GuarantorAcquaintances.size(), 2);
    QCOMPARE(got.GuarantorAcquaintances[0].Name, QStringLiteral("الف ضامن"));
}

void TestCustomerEditor::documents()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    DocumentOpener opener;
    // QDesktopServices sends "file" URLs to opener.open instead of the desktop; the scope guard
    // removes the handler when the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("فیش.pdf"));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    auto *files = child<QTableWidget>(f, QStringLiteral("sgFiles"));
    // sgFiles is the customer's list of documents; sgFiles1 is the grid on the documents page.
    auto *page = child<QTableWidget>(f, QStringLiteral("sgFiles1"));

    // Collected rows survive back, are put into the customer's list once, and not again on a later visit.
    click(f, QStringLiteral("btnFiles_Add"));
    // Kind 8 is the kind shown as the text checked below.
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(8);
    // pickFile sets the file without a dialog.
    f->pickFile(present);
    click(f, QStringLiteral("btnFiles_Add1"));
    // Close leaves without saving; the collected row stays on the page.
    click(f, QStringLiteral("btnFiles_Close"));
    click(f, QStringLiteral("btnFiles_Add"));
    QCOMPARE(page->rowCount(), 2);
    // The kind is emptied for the next document.
    QCOMPARE(child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->currentIndex(), -1);
    click(f, QStringLiteral("btnFiles_Save"));
    // Two seeded documents, the new one and the empty row.
    QCOMPARE(files->rowCount(), 4);
    // The new document gets id 3, after the seeded 1 and 2.
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 2, 0), QStringLiteral("3"));
    QCOMPARE(cell(f, QStringLiteral("sgFiles"), 2, 1), QStringLiteral("فیش حقوق"));
    click(f, QStringLiteral("btnFiles_Add"));
    // A second save with the same page adds nothing: rows already handed over are not handed over
    // again.
    click(f, QStringLiteral("btnFiles_Save"));
    QCOMPARE(files->rowCount(), 4);

    // Viewing: a present file goes to the desktop's program, a missing one gives the message.
    files->setCurrentCell(2, 0);
    // Row 2 is the file that exists on disk.
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(QFileInfo(opener.opened[0].toLocalFile()), QFileInfo(present));
    // Row 0 points at /nowhere/a.png, which does not exist.
    files->setCurrentCell(0, 0);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(answerer.messages, QStringList{kWarnTitle + QStringLiteral("|فایل در محل اشاره شده موجود نمی باشد.")});
    QCOMPARE(opener.opened.size(), 1);
    // The empty last row does nothing.
    files->setCurrentCell(3, 0);
    // No box and no open for the empty row.
    click(f, QStringLiteral("btnFiles_View"));
    QCOMPARE(answerer.messages.size(), 1);

    // A program among the documents is not run.
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    // An empty file exists, so the refusal below does not come from a missing file.
    QFile s(script);
    QVERIFY(s.open(QIODevice::WriteOnly));
    s.close();
    click(f, QStringLiteral("btnFiles_Add"));
    child<QComboBox>(f, QStringLiteral("cbbFILE_Type"))->setCurrentIndex(12);
    f->pickFile(script);
    click(f, QStringLiteral("btnFiles_Add1"));
    click(f, QStringLiteral("btnFiles_Save"));
    files->setCurrentCell(3, 0);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnFiles_View"));
    // A second box, and the opener was not called again.
    QCOMPARE(answerer.messages.size(), 2);
    QCOMPARE(opener.opened.size(), 1);

    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    // Four documents, the one added in the first round at index 2.
    QCOMPARE(got.Documents.size(), 4);
    QCOMPARE(got.Documents[2].Type, QStringLiteral("فیش حقوق"));
    // Files on disk are only referred to.
    QVERIFY(QFile::exists(present));
}

void TestCustomerEditor::databaseFailureKeepsEverything()
{
    TestEnvironment env;
    QSignalSpy announced(&HandOver::instance(), &HandOver::customersChanged);
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // The trigger aborts any insert into Files, so the save fails partway; the RAISE syntax is
    // SQLite's.
    Sql::run(env.db(), "CREATE TRIGGER fail BEFORE INSERT ON Files BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QStringList before = dump(env.db());

    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("تغییر نام"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    // One box for the failure.
    QCOMPARE(answerer.messages.size(), 1);
    QVERIFY(!closed(f));
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Name"))->text(), QStringLiteral("تغییر نام"));
    // The name already changed in Customers was undone with the rest, so the save is one
    // transaction.
    QCOMPARE(dump(env.db()), before);
    QCOMPARE(announced.count(), 0);

    // Once the fault is gone the same screen saves.
    Sql::run(env.db(), "DROP TRIGGER fail");
    // The same screen saves without retyping.
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(CustomerStore(env.db()).load(QStringLiteral("0012345679")).Customer.Name, QStringLiteral("تغییر نام"));
}

void TestCustomerEditor::acquaintanceGridEnter()
{
    TestEnvironment env;
    QPointer<TfrmCustomers> f = open(emNew);
    auto *grid = child<DraftLinesView>(f, QStringLiteral("sgCustomerReagent"));
    // A new editor starts with one empty row.
    QCOMPARE(grid->model()->rowCount(), 1);
    // Enter in column 4 moves to column 5.
    grid->setCurrentCell(0, 4);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentColumn(), 5);
    QTest::keyClick(grid, Qt::Key_Return);
    // Past the last cell of the last row a row is added.
    QCOMPARE(grid->model()->rowCount(), 2);
    // The added row starts in column 1, the name, past the number column.
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), 1);
    // A row typed in the middle is numbered by its place; emptied again, its number goes.
    typeCells(f, QStringLiteral("sgCustomerReagent"), 1, {QStringLiteral("نام")});
    // The row is numbered 2 by its place; the empty row 0 gets no number, and an empty row is kept
    // at the end.
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 1, 0), QStringLiteral("2"));
    QVERIFY(cell(f, QStringLiteral("sgCustomerReagent"), 0, 0).isEmpty());
    QCOMPARE(grid->model()->rowCount(), 3);
    // The draft keeps it under that number; the empty row above is no acquaintance.
    QCOMPARE(f->draft().toData().Acquaintances,
             (QList<AcquaintanceData>{{QStringLiteral("2"), QStringLiteral("نام"), {}, {}, {}, {}}}));
    // Emptying the only text removes the number and the draft's acquaintance.
    typeCells(f, QStringLiteral("sgCustomerReagent"), 1, {QString()});
    QVERIFY(cell(f, QStringLiteral("sgCustomerReagent"), 1, 0).isEmpty());
    QVERIFY(f->draft().toData().Acquaintances.isEmpty());
    delete f;
}

void TestCustomerEditor::typedAcquaintancesLandInTheirColumns_data()
{
    QTest::addColumn<bool>("guarantor");
    QTest::newRow("customer's acquaintances") << false;
    QTest::newRow("guarantor's acquaintances") << true;
}

// Typed as a user types: key by key into each cell, Enter after each, the event loop running in between.
void TestCustomerEditor::typedAcquaintancesLandInTheirColumns()
{
    QFETCH(bool, guarantor);
    TestEnvironment env;
    ModalAnswerer answerer;
    QPointer<TfrmCustomers> f = open(emNew);
    // The window must be active for key clicks on the focus widget to land.
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("0012345679"));
    if (guarantor) {
        click(f, QStringLiteral("btnSponsors_Add"));
        type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("1234567891"));
    } else {
        // The editor's third tab of pgcCustomerLists is brought to the front before typing into
        // the customer's grid.
        child<QTabWidget>(f, QStringLiteral("pgcCustomerLists"))->setCurrentIndex(2);
    }
    auto *grid = child<DraftLinesView>(f, guarantor ? QStringLiteral("sgSponsorReagent") : QStringLiteral("sgCustomerReagent"));
    grid->setFocus();
    // Start in column 1, the name.
    grid->setCurrentCell(0, 1);
    const QList<QStringList> typed = {{"ali", "rahimi", "friend", "0211", "0912"}, {"sara", "karimi", "aunt", "0311", "0935"}};
    for (const QStringList &row : typed)
        for (const QString &text : row) {
            for (const QChar c : text) {
                // Sent to whichever widget has focus now, since a cell editor takes it while
                // typing; the texts are ASCII, so toLatin1 gives the key.
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                QCoreApplication::processEvents();
            }
            // Enter commits the cell and moves on: to the next column, or past the mobile column
            // to the next row's name.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    if (guarantor)
        click(f, QStringLiteral("btnSponsors_Save"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);

    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    const QList<AcquaintanceData> stored = guarantor ? got.GuarantorAcquaintances : got.Acquaintances;
    // Exactly two rows, each text in its own column in the order typed.
    QCOMPARE(stored.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QStringList columns{stored[r].Name, stored[r].Family, stored[r].Relation, stored[r].Tel, stored[r].Mobile};
        QCOMPARE(columns, typed[r]);
    }
}

void TestCustomerEditor::leavingAsksOnlyAfterAChange_data()
{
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

void TestCustomerEditor::leavingAsksOnlyAfterAChange()
{
    QFETCH(bool, guarantorPage);
    QFETCH(bool, byEscape);
    QFETCH(bool, change);
    QFETCH(bool, saveAnswer);
    // The question asked before leaving with changes.
    const QString question = QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟");
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    const QStringList before = dump(env.db());
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    if (guarantorPage) {
        select(f, QStringLiteral("sgSponsors"), 0);
        click(f, QStringLiteral("btnSponsors_Edit"));
    }
    QLineEdit *father = edit(f, guarantorPage ? QStringLiteral("edtCUST_Father1") : QStringLiteral("edtCUST_Father"));
    // Without a change, leaving must ask nothing.
    if (change)
        father->setText(QStringLiteral("پدر تازه"));
    // An answer is set only when a box is expected, so no other box can get it.
    if (change)
        answerer.answerMessage(saveAnswer);
    // Escape from the field leaves the page or the editor, as its close button does.
    if (byEscape)
        QTest::keyClick(father, Qt::Key_Escape);
    else
        click(f, guarantorPage ? QStringLiteral("btnSponsors_Close") : QStringLiteral("btnCustomer_Close"));
    QCOMPARE(answerer.unexpected, 0);
    QCOMPARE(answerer.messageTexts(), change ? QStringList{question} : QStringList{});

    // Leaving the guarantor page returns to the customer page and the editor stays open.
    if (guarantorPage) {
        // Back on the customer page, with the guarantor taken into the list when the answer was yes.
        QVERIFY(!f.isNull());
        QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
        // seed() stored the father جواد; it changes only when the answer was yes.
        QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 4), change && saveAnswer ? QStringLiteral("پدر تازه") : QStringLiteral("جواد"));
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

void TestCustomerEditor::birthdayGreetingsRunInsideTheSave()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    // BirthdayGreetings is a static hook shared by all editors; the guard empties it so other
    // tests do not call it.
    auto reset = qScopeGuard([] { TfrmCustomers::BirthdayGreetings = {}; });
    QStringList calls;
    bool fail = true;
    // Called before the save with the person the editor holds and a flag for the sex; it returns a
    // function the editor runs once the customer row is written.
    TfrmCustomers::BirthdayGreetings = [&](QWidget *, const PersonData &c, bool firstSex) -> std::function<void()> {
        // Asked before the save, with what the editor shows; the write runs once the customer row is written.
        const QString asked = c.Code + QLatin1Char('|') + c.Name + QLatin1Char('|') + c.Birthday + QLatin1Char('|') +
                              c.Mobile1 + QLatin1Char('|') + (firstSex ? QStringLiteral("آقای") : QStringLiteral("خانم"));
        // Whether any customer row exists when the hook itself is called.
        const bool stored = Sql::scalar(env.db(), "SELECT COUNT(*) FROM Customers").toInt() > 0;
        return [&, asked, stored, code = c.Code] {
            // Read inside the returned function, so it shows the greeting flag as written by the
            // save before the update below.
            const QString flag = Sql::scalar(env.db(), "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Code = ? AND "
                                                       "CUST_Type = 'CUSTOMER'", {code.toLongLong()}).toString();
            calls << asked + QLatin1Char('|') + (stored ? QStringLiteral("stored") : QString()) + QLatin1Char('|') + flag;
            // Thrown from inside the save: the whole save must be undone.
            if (fail)
                throw DbError(QStringLiteral("خطا"), QStringLiteral("queue full"));
            Sql::run(env.db(), "UPDATE Customers SET CUST_BDSMS_Send = 'TRUE' WHERE CUST_Code = ? AND CUST_Type = "
                               "'CUSTOMER'", {code.toLongLong()});
        };
    };
    QPointer<TfrmCustomers> f = open(emNew);
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("ناهید"));
    // The spaces are trimmed before the hook sees the mobile.
    type(f, QStringLiteral("edtCUST_Mobile1"), QStringLiteral(" 0912 "));
    child<JalaliDateEdit>(f, QStringLiteral("dtpckrCUST_Birthday"))->setDateText(QStringLiteral("1369/11/30"));
    // Index 1 gives firstSex false, which the hook records as the second title.
    child<QComboBox>(f, QStringLiteral("cbbCUST_Sex"))->setCurrentIndex(1);

    // A failing greeting undoes the whole save; the editor stays with what was typed.
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(!closed(f));
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Customers").toInt(), 0);

    // The second save calls the hook again and its function succeeds.
    fail = false;
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const QString call = QStringLiteral("0012345679|ناهید|1369/11/30|0912|خانم||");
    // Both attempts saw the same values, no customer row when the hook was called, and an empty
    // flag when its function ran.
    QCOMPARE(calls, (QStringList{call, call}));
    // The flag written by the function is kept, so it ran within the committed save.
    QCOMPARE(Sql::scalar(env.db(), "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Type = 'CUSTOMER'").toString(),
             QStringLiteral("TRUE"));
}

void TestCustomerEditor::deletedGuarantorTakesItsAcquaintances()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // Another customer with the same guarantor keeps its rows.
    seed(env.db(), QStringLiteral("2271930413"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    select(f, QStringLiteral("sgSponsors"), 0);
    answerer.answerMessage(true);
    // Deleting guarantor 0 also removes its two acquaintances from the draft.
    click(f, QStringLiteral("btnSponsors_Delete"));
    // The one left is the second guarantor, which brought no acquaintances.
    QCOMPARE(f->draft().guarantors().size(), 1);
    QCOMPARE(f->draft().guarantors()[0].person.Code, QStringLiteral("0550123458"));
    QVERIFY(guarantorAcquaintances(f, 0).isEmpty());
    // The empty last row is no guarantor: nothing is asked.
    select(f, QStringLiteral("sgSponsors"), rows(f, QStringLiteral("sgSponsors")) - 1);
    click(f, QStringLiteral("btnSponsors_Delete"));
    // Still the one confirmation from the first delete.
    QCOMPARE(answerer.messages.size(), 1);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    CustomerStore store(env.db());
    const CustomerData got = store.load(QStringLiteral("0012345679"));
    QCOMPARE(got.Guarantors.size(), 1);
    QVERIFY(got.GuarantorAcquaintances.isEmpty());
    // The other customer keeps its guarantors and their acquaintances: a delete touches only the
    // edited customer.
    const CustomerData other = store.load(QStringLiteral("2271930413"));
    QCOMPARE(other.Guarantors.size(), 2);
    QCOMPARE(other.GuarantorAcquaintances.size(), 2);
}


void TestCustomerEditor::unreadableBirthdaySurvivesASave()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // A birthday written by another program in a form the date field cannot show.
    Sql::run(env.db(), QStringLiteral("UPDATE Customers SET CUST_Birthday = ? WHERE CUST_Type = 'CUSTOMER'"),
             {QStringLiteral("1370/1/5")});
    // 1370/1/5 has no leading zeros and cannot be shown by the picker, yet the save below must
    // keep it.
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("لیلا تازه"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Customer.Name, QStringLiteral("لیلا تازه"));
    // The stored text stays, instead of the today's date an untouched picker gives.
    QCOMPARE(got.Customer.Birthday, QStringLiteral("1370/1/5"));
}

// Another desk saves the customer while this editor has it open: this editor's save is refused
// with the message, stores nothing, and shows what the other desk stored; saving then goes through.
void TestCustomerEditor::editOverAnotherDesksChangeIsRefusedAndReloaded()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    const QString code = QStringLiteral("0012345679");
    // Kept as the other desk's data and changed below.
    CustomerData other = seed(env.db(), code);
    QPointer<TfrmCustomers> f = open(emEdit, code);

    other.Customer.Mobile1 = QStringLiteral("09129999999");
    // The other desk saves with the current stamp, so its save goes through and the editor's
    // loaded stamp is left behind.
    other.Stamp = CustomerStore(env.db()).load(code).Stamp;
    CustomerStore(env.db()).save(other);
    const QStringList storedByOther = dump(env.db());

    // A change on this screen, so the save is attempted.
    child<QPlainTextEdit>(f, QStringLiteral("mmoCUST_Home_Address"))->setPlainText(QStringLiteral("تهران"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(!closed(f));
    // Refused with the message, and the tables keep what the other desk stored.
    QCOMPARE(answerer.messageTexts(), QStringList{ChangedElsewhere::message()});
    QCOMPARE(dump(env.db()), storedByOther);
    // The editor reloaded the stored customer, lists included.
    QCOMPARE(edit(f, QStringLiteral("edtCUST_Mobile1"))->text(), QStringLiteral("09129999999"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 1, 2), QStringLiteral("ضامن دو"));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);
    QCOMPARE(child<QTableWidget>(f, QStringLiteral("sgFiles"))->rowCount(), 3);

    // After the reload the stamp is current, so this save goes through and keeps the other desk's
    // mobile.
    type(f, QStringLiteral("edtCUST_Name"), QStringLiteral("لیلا تازه"));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);
    const CustomerData got = CustomerStore(env.db()).load(code);
    QCOMPARE(got.Customer.Name, QStringLiteral("لیلا تازه"));
    QCOMPARE(got.Customer.Mobile1, QStringLiteral("09129999999"));
    QCOMPARE(got.Guarantors.size(), 2);
}

// The save stores the acquaintances as the draft holds them: one removed through the grid's model
// (no cell typed) is gone and the rest are numbered by their places; a text longer than a name may
// be is refused as it is typed, with its message, and never reaches the draft.
void TestCustomerEditor::acquaintancesAreSavedAsTheDraftHoldsThem()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    auto *grid = child<QAbstractItemView>(f, QStringLiteral("sgCustomerReagent"));
    // The row is removed through the model with no cell typed; the remaining row moves up and is
    // renumbered 1.
    QVERIFY(grid->model()->removeRows(0, 1));
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 0, 1), QStringLiteral("آشنا دو"));
    // An answer ready for the length message.
    answerer.answerMessage();
    // 101 characters, one over the 100 allowed, into column 3; the commit is refused.
    QVERIFY(!InvoiceTyping::commit(grid, 0, 3, QString(101, QChar(0x0628))));
    // QTRY_COMPARE waits, as the box shows after the commit returns.
    QTRY_COMPARE(answerer.messageTexts(), QStringList{MoneyBounds::textLengthMessage(QStringLiteral("مشخصات آشنایان"), 100)});
    // The current cell stays on the refused cell.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 3));
    QVERIFY(InvoiceTyping::commit(grid, 0, 3, QStringLiteral("همسایه")));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const QList<AcquaintanceData> got = CustomerStore(env.db()).load(QStringLiteral("0012345679")).Acquaintances;
    QCOMPARE(got.size(), 1);
    // The row is stored under its new number.
    QCOMPARE(got[0].Owner, QStringLiteral("1"));
    QCOMPARE(got[0].Name, QStringLiteral("آشنا دو"));
    QCOMPARE(got[0].Relation, QStringLiteral("همسایه"));
}

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestCustomerEditor)
#include "tst_customereditor.moc"
