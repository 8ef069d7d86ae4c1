// The line grid of the stock document editor as a model on a StockDocumentDraft: typed values land
// in the draft's lines, a quantity the store would not take is refused with its message, lines come
// and go with the draft, and the document handed to the store is made of those lines.
#include "stock/StockDocumentDraft.h"
#include "stock/ui/StockLineTableModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Reads the display role as text, so the assertions check what the grid shows rather than what the
// draft stores.
QString shown(const QAbstractItemModel &m, int row, int column) { return m.index(row, column).data().toString(); }
// Goes through setData with EditRole, the same path a delegate's commit takes, so the returned
// bool is the model's accept or refuse.
bool type(QAbstractItemModel &m, int row, int column, const QString &text)
{
    return m.setData(m.index(row, column), text, Qt::EditRole);
}
} // namespace

// Each slot builds its own draft and a model over it. The model edits that same draft, so the
// tests read draft.lines straight after each edit instead of going through the model.
class StockLineModelTest : public QObject
{
    Q_OBJECT
private slots:
    void typedValuesLandInTheDraft();
    void aQuantityTheStoreWouldNotTakeIsRefused_data();
    void aQuantityTheStoreWouldNotTakeIsRefused();
    void linesComeAndGoWithTheDraft();
    void theDocumentIsMadeOfTheDraftsLines();
};

void StockLineModelTest::typedValuesLandInTheDraft()
{
    // The empty line is appended before the model is built, so the model sees it from the start:
    // row 0 shows row number "1" (1-based) and quantity "0".
    StockDocumentDraft draft = StockDocumentDraft::proposed(StockKind::Purchase, 4, QStringLiteral("1405/02/10"));
    draft.lines << StockLineTableModel::emptyLine();
    StockLineTableModel model(draft);
    QCOMPARE(shown(model, 0, StockLineTableModel::ColRow), QStringLiteral("1"));
    QCOMPARE(shown(model, 0, StockLineTableModel::ColQuantity), QStringLiteral("0"));
    // Each accepted typed cell emits committed once, so four typed cells give four signals;
    // setArticle below leaves the count at four.
    QSignalSpy committed(&model, &DraftLinesModel::committed);
    // The code is stored trimmed: " 7 " lands as "7".
    QVERIFY(type(model, 0, StockLineTableModel::ColArticle, QStringLiteral(" 7 ")));
    QVERIFY(type(model, 0, StockLineTableModel::ColSerial, QStringLiteral("SN-1")));
    QVERIFY(type(model, 0, StockLineTableModel::ColComment, QStringLiteral("سفید")));
    // Persian digits with a thousands comma are normalised: "۱,۲۰۰" is stored as "1200" and shown
    // back grouped as "1,200".
    QVERIFY(type(model, 0, StockLineTableModel::ColQuantity, QStringLiteral("۱,۲۰۰")));
    QCOMPARE(committed.size(), 4);
    QCOMPARE(draft.lines[0], (StockDraftLine{QStringLiteral("7"), QStringLiteral("SN-1"), QStringLiteral("سفید"),
                                             QStringLiteral("1200"), QString()}));
    QCOMPARE(shown(model, 0, StockLineTableModel::ColQuantity), QStringLiteral("1,200"));
    // The unit is the article's: shown, never typed; a picked article writes it without a typed entry.
    QVERIFY(!(model.flags(model.index(0, StockLineTableModel::ColScale)) & Qt::ItemIsEditable));
    // setData on the scale column returns false, matching the missing editable flag.
    QVERIFY(!type(model, 0, StockLineTableModel::ColScale, QStringLiteral("متر")));
    // setArticle writes the code and the unit in one step; the scale cell then shows the unit
    // passed here, not a typed value.
    model.setArticle(0, QStringLiteral("8"), QStringLiteral("تخته"));
    QCOMPARE(committed.size(), 4);
    QCOMPARE(draft.lines[0].articleCode, QStringLiteral("8"));
    QCOMPARE(shown(model, 0, StockLineTableModel::ColScale), QStringLiteral("تخته"));
}

// Every row is typed into the second line (index 1), and every message names it as row 2, because
// the model numbers rows from 1.
void StockLineModelTest::aQuantityTheStoreWouldNotTakeIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("fraction") << "2.5"
                              << "تعداد کالای ردیف 2 باید عدد صحیح باشد. کالای انبار با تعداد اعشاری ثبت نمی شود.";
    QTest::newRow("negative") << "-3" << "تعداد کالای ردیف 2 نمی تواند منفی باشد.";
    QTest::newRow("words") << "سه" << "تعداد کالای ردیف 2 عدد معتبر نیست. لطفاً اصلاح نمایید.";
}

void StockLineModelTest::aQuantityTheStoreWouldNotTakeIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Two lines, so the refused edit hits the second one and the message's row number can be
    // checked against a line that is not the first.
    StockDocumentDraft draft(StockKind::Return);
    draft.lines << StockDraftLine{QStringLiteral("7"), QStringLiteral("A"), QString(), QStringLiteral("1"), QString()}
                << StockDraftLine{QStringLiteral("8"), QStringLiteral("B"), QString(), QStringLiteral("2"), QString()};
    // Copied before the model exists, so the comparison shows that a refused edit leaves every
    // field of every line untouched, not only the quantity.
    const QList<StockDraftLine> before = draft.lines;
    StockLineTableModel model(draft);
    QSignalSpy refused(&model, &DraftLinesModel::refused);
    QVERIFY(!type(model, 1, StockLineTableModel::ColQuantity, typed));
    QCOMPARE(draft.lines, before);
    QCOMPARE(refused.size(), 1);
    // The refused signal carries the cell's index as its first argument and the message text as
    // its second.
    QCOMPARE(refused.at(0).at(0).value<QModelIndex>(), model.index(1, StockLineTableModel::ColQuantity));
    QCOMPARE(refused.at(0).at(1).toString(), message);
}

void StockLineModelTest::linesComeAndGoWithTheDraft()
{
    StockDocumentDraft draft(StockKind::Purchase);
    draft.lines << StockDraftLine{QStringLiteral("7"), QStringLiteral("A"), QString(), QStringLiteral("1"), QString()};
    StockLineTableModel model(draft);
    // appendLine returns the index of the new row: one existing line plus one gives 1, and the new
    // line equals emptyLine().
    QCOMPARE(model.appendLine(), 1);
    QCOMPARE(draft.lines.size(), 2);
    QCOMPARE(draft.lines[1], StockLineTableModel::emptyLine());
    QCOMPARE(shown(model, 1, StockLineTableModel::ColRow), QStringLiteral("2"));
    // After row 0 is removed, the empty line moves up and its row cell changes from "2" to "1", so
    // the row column comes from the line's position, not from a stored value.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(draft.lines, QList<StockDraftLine>{StockLineTableModel::emptyLine()});
    QCOMPARE(shown(model, 0, StockLineTableModel::ColRow), QStringLiteral("1"));
    // Only one line is left, so row 1 is out of range and removeRows returns false without
    // touching the draft.
    QVERIFY(!model.removeRows(1, 1));
}

// Only lines typed through the model and kept by the draft reach the store's document; a line
// removed from the grid is gone from it.
void StockLineModelTest::theDocumentIsMadeOfTheDraftsLines()
{
    StockDocumentDraft draft = StockDocumentDraft::proposed(StockKind::Return, 9, QStringLiteral("1405/02/10"));
    draft.lines << StockLineTableModel::emptyLine();
    StockLineTableModel model(draft);
    QVERIFY(type(model, 0, StockLineTableModel::ColArticle, QStringLiteral("7")));
    QVERIFY(type(model, 0, StockLineTableModel::ColQuantity, QStringLiteral("5")));
    QCOMPARE(model.appendLine(), 1);
    QVERIFY(type(model, 1, StockLineTableModel::ColArticle, QStringLiteral("8")));
    QVERIFY(type(model, 1, StockLineTableModel::ColSerial, QStringLiteral("R-8")));
    QVERIFY(type(model, 1, StockLineTableModel::ColQuantity, QStringLiteral("3")));
    // The refused "3.5" leaves the second line's quantity at "3".
    QVERIFY(!type(model, 1, StockLineTableModel::ColQuantity, QStringLiteral("3.5")));
    QVERIFY(model.removeRows(0, 1));
    // If document() returns nothing, problem's message becomes the failure text of QVERIFY2.
    StockSaveResult problem;
    const std::optional<StockDocument> doc = draft.document(&problem);
    QVERIFY2(doc, qPrintable(problem.message));
    QCOMPARE(doc->lines.size(), 1);
    // The draft's quantity text "3" becomes the integer 3 in StockLine, and the comment that was
    // never typed stays empty.
    QCOMPARE(doc->lines[0], (StockLine{QStringLiteral("8"), QStringLiteral("R-8"), QString(), 3}));
}

QTEST_MAIN(StockLineModelTest)
#include "tst_stocklinemodel.moc"
