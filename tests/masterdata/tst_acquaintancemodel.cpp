// The acquaintance grids of the customer editor as a model on a draft's list: typed texts land in
// the list, the row under it takes new acquaintances, rows are numbered by their places while they
// hold text, a text longer than a name is refused, and what the draft stores skips empty rows.
#include "masterdata/CustomerDraft.h"
#include "masterdata/ui/AcquaintanceTableModel.h"
#include "common/MoneyBounds.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// The display text of one cell.
QString shown(const QAbstractItemModel &m, int row, int column) { return m.index(row, column).data().toString(); }
// Types a text as a cell editor would; returns whether the model took it.
bool type(QAbstractItemModel &m, int row, int column, const QString &text)
{
    return m.setData(m.index(row, column), text, Qt::EditRole);
}
} // namespace

class AcquaintanceModelTest : public QObject
{
    Q_OBJECT
private slots:
    void typingUnderTheListAddsAnAcquaintance();
    void rowsAreNumberedByPlaceWhileTheyHoldText();
    void aTextLongerThanANameIsRefused();
    void rowsComeAndGo();
    void theDraftStoresWhatTheListHolds();
};

void AcquaintanceModelTest::typingUnderTheListAddsAnAcquaintance()
{
    QList<AcquaintanceData> list;
    AcquaintanceTableModel model(list);
    // An empty list still shows one row: the row to type into.
    QCOMPARE(model.rowCount(), 1); // the row to type into
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // An empty text typed there is no acquaintance.
    QVERIFY(type(model, 0, AcquaintanceTableModel::ColName, QString()));
    QVERIFY(list.isEmpty());
    const QStringList typed = {QStringLiteral(" سارا "), QStringLiteral("نوری"), QStringLiteral("دختر خاله"), QStringLiteral("021-1"),
                               QStringLiteral("0935")};
    // Columns from 1 on are typed in order; column 0 holds the row number.
    for (int c = 0; c < typed.size(); ++c)
        QVERIFY(type(model, 0, c + 1, typed[c]));
    // The name is stored trimmed, and Owner holds the row's number, 1.
    QCOMPARE(list, (QList<AcquaintanceData>{{QStringLiteral("1"), QStringLiteral("سارا"), QStringLiteral("نوری"),
                                             QStringLiteral("دختر خاله"), QStringLiteral("021-1"), QStringLiteral("0935")}}));
    QCOMPARE(model.rowCount(), 2);
    // Five cells were typed but a row was inserted only once, when the first text made the row an
    // acquaintance.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(shown(model, 0, AcquaintanceTableModel::ColRow), QStringLiteral("1"));
    QCOMPARE(shown(model, 1, AcquaintanceTableModel::ColName), QString());
    // The number column cannot be edited.
    QVERIFY(!(model.flags(model.index(0, AcquaintanceTableModel::ColRow)) & Qt::ItemIsEditable));
}

void AcquaintanceModelTest::rowsAreNumberedByPlaceWhileTheyHoldText()
{
    QList<AcquaintanceData> list;
    AcquaintanceTableModel model(list);
    // appendLine turns the typing row into an empty acquaintance and returns the new typing row,
    // here 1.
    QCOMPARE(model.appendLine(), 1); // Enter past the last cell: the empty row joins the list
    QVERIFY(type(model, 1, AcquaintanceTableModel::ColFamily, QStringLiteral("کریمی")));
    // Row 0 holds no text, so it shows no number even though it is in the list.
    QCOMPARE(shown(model, 0, AcquaintanceTableModel::ColRow), QString());
    QCOMPARE(shown(model, 1, AcquaintanceTableModel::ColRow), QStringLiteral("2"));
    // Owner follows the number shown: row 1 is place 2.
    QCOMPARE(list[1].Owner, QStringLiteral("2"));
    // Blanks alone count as no text, so the row loses its number and Owner again.
    QVERIFY(type(model, 1, AcquaintanceTableModel::ColFamily, QStringLiteral("  ")));
    QCOMPARE(shown(model, 1, AcquaintanceTableModel::ColRow), QString());
    QVERIFY(list[1].Owner.isEmpty());
}

void AcquaintanceModelTest::aTextLongerThanANameIsRefused()
{
    QList<AcquaintanceData> list{{QStringLiteral("1"), QStringLiteral("مهدی"), {}, {}, {}, {}}};
    AcquaintanceTableModel model(list);
    QSignalSpy refused(&model, &DraftLinesModel::refused);
    // A text exactly kMaxNameLength long, made of one letter repeated.
    const QString longest(MoneyBounds::kMaxNameLength, QChar(0x0628));
    QVERIFY(type(model, 0, AcquaintanceTableModel::ColRelation, longest));
    // One character over the limit is refused in an existing row, and in the typing row below,
    // each emitting refused.
    QVERIFY(!type(model, 0, AcquaintanceTableModel::ColName, longest + QChar(0x0628)));
    QVERIFY(!type(model, 1, AcquaintanceTableModel::ColName, longest + QChar(0x0628)));
    QCOMPARE(refused.size(), 2);
    // The message is the one textLengthMessage builds from this grid's title and the limit.
    QCOMPARE(refused.at(0).at(1).toString(), MoneyBounds::textLengthMessage(QStringLiteral("مشخصات آشنایان"), MoneyBounds::kMaxNameLength));
    // Neither refusal changed the list or added a row.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].Name, QStringLiteral("مهدی"));
    QCOMPARE(list[0].Relation, longest);
}

void AcquaintanceModelTest::rowsComeAndGo()
{
    QList<AcquaintanceData> list{{QStringLiteral("1"), QStringLiteral("الف"), {}, {}, {}, {}},
                                 {QStringLiteral("2"), QStringLiteral("ب"), {}, {}, {}, {}}};
    AcquaintanceTableModel model(list);
    QCOMPARE(model.rowCount(), 3);
    // Removing the first row renumbers the rest: the remaining row's Owner becomes 1.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(list, (QList<AcquaintanceData>{{QStringLiteral("1"), QStringLiteral("ب"), {}, {}, {}, {}}}));
    QCOMPARE(shown(model, 0, AcquaintanceTableModel::ColRow), QStringLiteral("1"));
    // The row to type into is no acquaintance to remove.
    QVERIFY(!model.removeRows(1, 1));
    // An empty row is put in front, pushing the second row to place 2, so its Owner becomes 2.
    QVERIFY(model.insertRows(0, 1));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1].Owner, QStringLiteral("2"));
    QCOMPARE(model.rowCount(), 3);
}

// What the customer's draft stores, and what a guarantor keeps, are the rows that hold text.
void AcquaintanceModelTest::theDraftStoresWhatTheListHolds()
{
    CustomerDraft draft;
    draft.customer.Code = QStringLiteral("0012345679");
    // The model edits the draft's own list directly.
    AcquaintanceTableModel model(draft.acquaintances);
    QCOMPARE(model.appendLine(), 1);
    QVERIFY(type(model, 1, AcquaintanceTableModel::ColName, QStringLiteral("مهدی")));
    // toData keeps only the row that holds text, with Owner 2 taken from its place; the empty
    // first row is dropped.
    QCOMPARE(draft.toData().Acquaintances, (QList<AcquaintanceData>{{QStringLiteral("2"), QStringLiteral("مهدی"), {}, {}, {}, {}}}));

    QList<AcquaintanceData> ofGuarantor;
    AcquaintanceTableModel page(ofGuarantor);
    QCOMPARE(page.appendLine(), 1);
    QVERIFY(type(page, 1, AcquaintanceTableModel::ColTel, QStringLiteral("031-1")));
    PersonData g;
    g.Code = QStringLiteral("1234567891");
    // isNone() on the result means putGuarantor accepted the guarantor.
    QVERIFY(draft.putGuarantor(g, ofGuarantor).isNone());
    // The guarantor keeps only the row with text, and its Owner becomes the guarantor's code
    // instead of a row number.
    QCOMPARE(draft.guarantors()[0].acquaintances,
             (QList<AcquaintanceData>{{QStringLiteral("1234567891"), {}, {}, {}, QStringLiteral("031-1"), {}}}));
    // toData reports the guarantor's acquaintances unchanged.
    QCOMPARE(draft.toData().GuarantorAcquaintances, draft.guarantors()[0].acquaintances);
}

QTEST_MAIN(AcquaintanceModelTest)
#include "tst_acquaintancemodel.moc"
