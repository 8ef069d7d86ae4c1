// The customer editor's guarantors and acquaintances: their checks, their grids and what a save
// keeps of them.

#include "CustomerEditorFixture.h"
#include "InvoiceTyping.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/MoneyBounds.h"
#include "common/ui/AppLook.h"
#include "common/ui/DraftLinesView.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>

using namespace CustomerEditorFixture;

class TestCustomerEditorGuarantors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::fontFamily(); }
    void guarantorRefusalsAndLeaving();
    void acquaintanceGridEnter();
    void typedAcquaintancesLandInTheirColumns_data();
    void typedAcquaintancesLandInTheirColumns();
    void deletedGuarantorTakesItsAcquaintances();
    void acquaintancesAreSavedAsTheDraftHoldsThem();
};

void TestCustomerEditorGuarantors::guarantorRefusalsAndLeaving()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    const QStringList storedOfFirst = {QStringLiteral("1234567891:الف ضامن"), QStringLiteral("1234567891:ب ضامن")};

    // A new guarantor without a code, with a wrong one, with a listed one or with a wordy salary is refused,
    // and the page keeps what was typed.
    click(f, QStringLiteral("btnSponsors_Add"));
    type(f, QStringLiteral("edtCUST_Name1"), QStringLiteral("تازه"));
    const QList<QPair<QString, QString>> refusals = {
        {QString(), QStringLiteral("درج کدملی ضامن الزامی می باشد. لطفاً آن را درج نمایید.")},
        {QStringLiteral("12a4567891"), kBadCode},
        {QStringLiteral("1234567891"), kDuplicateSponsor}};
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
    type(f, QStringLiteral("edtCUST_Work_Salary1"), QStringLiteral("بسیار"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Save"));
    QVERIFY(answerer.messageTexts().last().contains(QStringLiteral("درآمد ماهیانه")));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);

    // Back with "خیر" drops the new guarantor.
    answerer.answerMessage(false);
    click(f, QStringLiteral("btnSponsors_Close"));
    QCOMPARE(currentPage(f), child<QWidget>(f, QStringLiteral("tabCustomers")));
    QCOMPARE(rows(f, QStringLiteral("sgSponsors")), 3);

    // Editing a guarantor's acquaintances and leaving with "خیر" keeps the stored ones as they were.
    select(f, QStringLiteral("sgSponsors"), 0);
    click(f, QStringLiteral("btnSponsors_Edit"));
    typeCells(f, QStringLiteral("sgSponsorReagent"), 0, {QStringLiteral("عوض شده")});
    typeCells(f, QStringLiteral("sgSponsorReagent"), 2, {QStringLiteral("اضافه")});
    answerer.answerMessage(false);
    click(f, QStringLiteral("btnSponsors_Close"));
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst);
    // Shown again, they are all there.
    click(f, QStringLiteral("btnSponsors_View"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsorReagent"), 0, 1), QStringLiteral("الف ضامن"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsorReagent"), 1, 1), QStringLiteral("ب ضامن"));
    click(f, QStringLiteral("btnSponsors_Close"));

    // Back with "بله" puts the guarantor into the list like its save button.
    click(f, QStringLiteral("btnSponsors_Edit"));
    type(f, QStringLiteral("edtCUST_Father1"), QStringLiteral("پدر تازه"));
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Close"));
    QCOMPARE(cell(f, QStringLiteral("sgSponsors"), 0, 4), QStringLiteral("پدر تازه"));
    QCOMPARE(guarantorAcquaintances(f, 0), storedOfFirst);

    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    QCOMPARE(answerer.unexpected, 0);
    const CustomerData got = CustomerStore(env.db()).load(QStringLiteral("0012345679"));
    QCOMPARE(got.Guarantors.size(), 2);
    QCOMPARE(got.Guarantors[0].Father, QStringLiteral("پدر تازه"));
    QCOMPARE(got.GuarantorAcquaintances.size(), 2);
    QCOMPARE(got.GuarantorAcquaintances[0].Name, QStringLiteral("الف ضامن"));
}

void TestCustomerEditorGuarantors::acquaintanceGridEnter()
{
    TestEnvironment env;
    QPointer<TfrmCustomers> f = open(emNew);
    auto *grid = child<DraftLinesView>(f, QStringLiteral("sgCustomerReagent"));
    QCOMPARE(grid->model()->rowCount(), 1);
    grid->setCurrentCell(0, 4);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentColumn(), 5);
    QTest::keyClick(grid, Qt::Key_Return);
    // Past the last cell of the last row a row is added.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), 1);
    // A row typed in the middle is numbered by its place; emptied again, its number goes.
    typeCells(f, QStringLiteral("sgCustomerReagent"), 1, {QStringLiteral("نام")});
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 1, 0), QStringLiteral("2"));
    QVERIFY(cell(f, QStringLiteral("sgCustomerReagent"), 0, 0).isEmpty());
    QCOMPARE(grid->model()->rowCount(), 3);
    // The draft keeps it under that number; the empty row above is no acquaintance.
    QCOMPARE(f->draft().toData().Acquaintances,
             (QList<AcquaintanceData>{{QStringLiteral("2"), QStringLiteral("نام"), {}, {}, {}, {}}}));
    typeCells(f, QStringLiteral("sgCustomerReagent"), 1, {QString()});
    QVERIFY(cell(f, QStringLiteral("sgCustomerReagent"), 1, 0).isEmpty());
    QVERIFY(f->draft().toData().Acquaintances.isEmpty());
    delete f;
}

void TestCustomerEditorGuarantors::typedAcquaintancesLandInTheirColumns_data()
{
    QTest::addColumn<bool>("guarantor");
    QTest::newRow("customer's acquaintances") << false;
    QTest::newRow("guarantor's acquaintances") << true;
}

// Typed as a user types: key by key into each cell, Enter after each, the event loop running in between.
void TestCustomerEditorGuarantors::typedAcquaintancesLandInTheirColumns()
{
    QFETCH(bool, guarantor);
    TestEnvironment env;
    ModalAnswerer answerer;
    QPointer<TfrmCustomers> f = open(emNew);
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    type(f, QStringLiteral("edtCUST_Code"), QStringLiteral("0012345679"));
    if (guarantor) {
        click(f, QStringLiteral("btnSponsors_Add"));
        type(f, QStringLiteral("edtCUST_Code1"), QStringLiteral("1234567891"));
    } else {
        child<QTabWidget>(f, QStringLiteral("pgcCustomerLists"))->setCurrentIndex(2);
    }
    auto *grid = child<DraftLinesView>(f, guarantor ? QStringLiteral("sgSponsorReagent") : QStringLiteral("sgCustomerReagent"));
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    const QList<QStringList> typed = {{"ali", "rahimi", "friend", "0211", "0912"}, {"sara", "karimi", "aunt", "0311", "0935"}};
    for (const QStringList &row : typed)
        for (const QString &text : row) {
            for (const QChar c : text) {
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                QCoreApplication::processEvents();
            }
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
    QCOMPARE(stored.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QStringList columns{stored[r].Name, stored[r].Family, stored[r].Relation, stored[r].Tel, stored[r].Mobile};
        QCOMPARE(columns, typed[r]);
    }
}

void TestCustomerEditorGuarantors::deletedGuarantorTakesItsAcquaintances()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    // Another customer with the same guarantor keeps its rows.
    seed(env.db(), QStringLiteral("2271930413"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    select(f, QStringLiteral("sgSponsors"), 0);
    answerer.answerMessage(true);
    click(f, QStringLiteral("btnSponsors_Delete"));
    // The one left is the second guarantor, which brought no acquaintances.
    QCOMPARE(f->draft().guarantors().size(), 1);
    QCOMPARE(f->draft().guarantors()[0].person.Code, QStringLiteral("0550123458"));
    QVERIFY(guarantorAcquaintances(f, 0).isEmpty());
    // The empty last row is no guarantor: nothing is asked.
    select(f, QStringLiteral("sgSponsors"), rows(f, QStringLiteral("sgSponsors")) - 1);
    click(f, QStringLiteral("btnSponsors_Delete"));
    QCOMPARE(answerer.messages.size(), 1);
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    CustomerStore store(env.db());
    const CustomerData got = store.load(QStringLiteral("0012345679"));
    QCOMPARE(got.Guarantors.size(), 1);
    QVERIFY(got.GuarantorAcquaintances.isEmpty());
    const CustomerData other = store.load(QStringLiteral("2271930413"));
    QCOMPARE(other.Guarantors.size(), 2);
    QCOMPARE(other.GuarantorAcquaintances.size(), 2);
}

// The save stores the acquaintances as the draft holds them: one removed through the grid's model
// (no cell typed) is gone and the rest are numbered by their places; a text longer than a name may
// be is refused as it is typed, with its message, and never reaches the draft.
void TestCustomerEditorGuarantors::acquaintancesAreSavedAsTheDraftHoldsThem()
{
    TestEnvironment env;
    ModalAnswerer answerer;
    seed(env.db(), QStringLiteral("0012345679"));
    QPointer<TfrmCustomers> f = open(emEdit, QStringLiteral("0012345679"));
    auto *grid = child<QAbstractItemView>(f, QStringLiteral("sgCustomerReagent"));
    QVERIFY(grid->model()->removeRows(0, 1));
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(f, QStringLiteral("sgCustomerReagent"), 0, 1), QStringLiteral("آشنا دو"));
    answerer.answerMessage();
    QVERIFY(!InvoiceTyping::commit(grid, 0, 3, QString(101, QChar(0x0628))));
    QTRY_COMPARE(answerer.messageTexts(), QStringList{MoneyBounds::textLengthMessage(QStringLiteral("مشخصات آشنایان"), 100)});
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 3));
    QVERIFY(InvoiceTyping::commit(grid, 0, 3, QStringLiteral("همسایه")));
    click(f, QStringLiteral("btnCustomer_Save"));
    QVERIFY(closed(f));
    const QList<AcquaintanceData> got = CustomerStore(env.db()).load(QStringLiteral("0012345679")).Acquaintances;
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].Owner, QStringLiteral("1"));
    QCOMPARE(got[0].Name, QStringLiteral("آشنا دو"));
    QCOMPARE(got[0].Relation, QStringLiteral("همسایه"));
}

QTEST_MAIN(TestCustomerEditorGuarantors)
#include "tst_customereditor_guarantors.moc"
