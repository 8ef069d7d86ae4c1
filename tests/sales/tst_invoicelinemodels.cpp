// The goods and cheque grids of the invoice editor as models on an InvoiceDraft: what is typed
// lands in the draft, what the draft would not keep is refused with its message, rows come and go
// with the draft's lines.
#include "sales/InvoiceDraft.h"
#include "sales/ui/InvoiceChequeTableModel.h"
#include "sales/ui/InvoiceLineTableModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QString shown(const QAbstractItemModel &m, int row, int column) { return m.index(row, column).data().toString(); }
// Edits go through setData with EditRole, the same path a view's editor takes, so the returned
// bool tells whether the model accepted the text; a refused edit returns false.
bool type(QAbstractItemModel &m, int row, int column, const QString &text)
{
    return m.setData(m.index(row, column), text, Qt::EditRole);
}
} // namespace

// Each slot builds its own InvoiceDraft, puts a model over it and then checks both the model's
// cells and the draft itself. Draft fields change after setData, which shows the model writes into
// the very draft it was built on.
class InvoiceLineModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void typedFiguresLandInTheDraft_data();
    void typedFiguresLandInTheDraft();
    void aFigureThatIsNoNumberIsRefused_data();
    void aFigureThatIsNoNumberIsRefused();
    void linesComeAndGoWithTheDraft();
    void aPickedArticleIsNoTypedEntry();
    void chequesTakeTheirAmount();
    void nothingIsTypedWhileReadOnly();
};

void InvoiceLineModelsTest::typedFiguresLandInTheDraft_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownAs");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QString>("total");
    using M = InvoiceLineTableModel;
    // Every row starts from a line with quantity 2 and price 2000, so a quantity row keeps price
    // 2000 and a price row keeps quantity 2. The total is quantity times price, grouped: for
    // example 3 × 2000 = 6,000.
    QTest::newRow("quantity") << int(M::ColQuantity) << "3" << "3" << 3.0 << qint64(2000) << "6,000";
    QTest::newRow("fractional quantity") << int(M::ColQuantity) << "1.5" << "1.5" << 1.5 << qint64(2000) << "3,000";
    // A quantity typed in a Persian digit is parsed and stored as 4.0, and the cell shows it back
    // in Latin digits as "4".
    QTest::newRow("quantity in Persian digits") << int(M::ColQuantity) << "۴" << "4" << 4.0 << qint64(2000) << "8,000";
    // An emptied quantity is stored as 0 rather than left unset, yet the cell shows nothing; the
    // total is then 0 × 2000 = 0.
    QTest::newRow("emptied quantity is 0, shown as none") << int(M::ColQuantity) << "" << "" << 0.0 << qint64(2000) << "0";
    QTest::newRow("price grouped") << int(M::ColPrice) << "1,500,000" << "1,500,000" << 2.0 << qint64(1500000) << "3,000,000";
    QTest::newRow("price plain") << int(M::ColPrice) << "700" << "700" << 2.0 << qint64(700) << "1,400";
}

void InvoiceLineModelsTest::typedFiguresLandInTheDraft()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shownAs);
    QFETCH(double, quantity);
    QFETCH(qint64, price);
    QFETCH(QString, total);
    InvoiceDraft draft;
    // The Line fields in order are article code, name, unit, quantity and unit price.
    draft.lines << InvoiceDraft::Line{QStringLiteral("7"), QStringLiteral("یخچال"), QStringLiteral("عدد"), 2.0, 2000};
    InvoiceLineTableModel model(draft);
    // Exactly one committed signal is expected per accepted edit, and its second argument carries
    // the column typed into.
    QSignalSpy committed(&model, &DraftLinesModel::committed);
    QVERIFY(type(model, 0, column, typed));
    QCOMPARE(shown(model, 0, column), shownAs);
    QCOMPARE(draft.lines[0].quantity, std::optional<double>(quantity));
    QCOMPARE(draft.lines[0].unitPrice, std::optional<qint64>(price));
    // The line's total follows from the draft, grouped, and the view hears of the whole row.
    QCOMPARE(shown(model, 0, InvoiceLineTableModel::ColTotal), total);
    QCOMPARE(committed.size(), 1);
    QCOMPARE(committed.at(0).at(1).toInt(), column);
}

void InvoiceLineModelsTest::aFigureThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("quantity in words") << int(InvoiceLineTableModel::ColQuantity) << "دو";
    QTest::newRow("quantity with a letter") << int(InvoiceLineTableModel::ColQuantity) << "3a";
    QTest::newRow("price with a letter") << int(InvoiceLineTableModel::ColPrice) << "12a";
    // A price must be whole even though a quantity may take a fraction, so "1500.5" is refused
    // here while "1.5" is accepted as a quantity.
    QTest::newRow("price with a fraction") << int(InvoiceLineTableModel::ColPrice) << "1500.5";
    // This figure is larger than the largest qint64 (about 9.22e18), so it must be refused rather
    // than wrapped or clipped.
    QTest::newRow("price past 64 bits") << int(InvoiceLineTableModel::ColPrice) << "99999999999999999999";
}

// The second line refuses; the first is untouched and so is the refused one.
void InvoiceLineModelsTest::aFigureThatIsNoNumberIsRefused()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    InvoiceDraft draft;
    draft.lines << InvoiceDraft::Line{QStringLiteral("7"), QString(), QString(), 1.0, 100}
                << InvoiceDraft::Line{QStringLiteral("8"), QString(), QString(), 2.0, 300};
    const QList<InvoiceDraft::Line> before = draft.lines;
    InvoiceLineTableModel model(draft);
    QSignalSpy refused(&model, &DraftLinesModel::refused);
    QSignalSpy committed(&model, &DraftLinesModel::committed);
    QVERIFY(!type(model, 1, column, typed));
    QCOMPARE(draft.lines, before);
    QCOMPARE(refused.size(), 1);
    // The refused signal carries the refused index first and the message second. The message
    // counts rows from one, so index 1 is named as row 2.
    QCOMPARE(refused.at(0).at(0).value<QModelIndex>(), model.index(1, column));
    QCOMPARE(refused.at(0).at(1).toString(), QStringLiteral("تعداد یا فی کالای ردیف 2 عدد معتبر نیست. لطفاً اصلاح نمایید."));
    QCOMPARE(committed.size(), 0);
    // The total of the refused line still follows its old figures, 2 × 300 = 600.
    QCOMPARE(shown(model, 1, InvoiceLineTableModel::ColTotal), QStringLiteral("600"));
}

// Rows are the draft's lines: added and removed through the model, numbered by their place.
void InvoiceLineModelsTest::linesComeAndGoWithTheDraft()
{
    InvoiceDraft draft;
    draft.lines << InvoiceDraft::Line{QStringLiteral("7"), QString(), QString(), 1.0, 100};
    InvoiceLineTableModel model(draft);
    // appendLine returns the index of the new row, here 1 after the single existing line.
    QCOMPARE(model.appendLine(), 1);
    QCOMPARE(draft.lines.size(), 2);
    // A new line shows no quantity, and 0 as its price and total.
    QCOMPARE(shown(model, 1, InvoiceLineTableModel::ColQuantity), QString());
    for (int c : {InvoiceLineTableModel::ColPrice, InvoiceLineTableModel::ColTotal})
        QCOMPARE(shown(model, 1, c), QStringLiteral("0"));
    // The code is typed with spaces around it but is stored trimmed, as "8".
    QVERIFY(type(model, 1, InvoiceLineTableModel::ColCode, QStringLiteral(" 8 ")));
    QVERIFY(type(model, 1, InvoiceLineTableModel::ColPrice, QStringLiteral("250")));
    // Inserting at row 0 pushes the typed line down to index 2, and the row column shows its place
    // plus one, "3".
    QVERIFY(model.insertRows(0, 1));
    QCOMPARE(draft.lines.size(), 3);
    QCOMPARE(draft.lines[2].articleCode, QStringLiteral("8"));
    QCOMPARE(shown(model, 2, InvoiceLineTableModel::ColRow), QStringLiteral("3"));

    // The spy is created after the inserts, so it counts only the renumbering that follows the
    // removal.
    QSignalSpy renumbered(&model, &QAbstractItemModel::dataChanged);
    // Removing rows 0 and 1 leaves only the typed line, whose row number is redrawn with a single
    // dataChanged.
    QVERIFY(model.removeRows(0, 2));
    QCOMPARE(draft.lines.size(), 1);
    QCOMPARE(draft.lines[0].articleCode, QStringLiteral("8"));
    QCOMPARE(draft.lines[0].unitPrice, std::optional<qint64>(250));
    QCOMPARE(shown(model, 0, InvoiceLineTableModel::ColRow), QStringLiteral("1"));
    QCOMPARE(renumbered.size(), 1);
    // With one line left, removing at row 1 or inserting at row 5 is out of range: both calls
    // return false and the draft keeps its size.
    QVERIFY(!model.removeRows(1, 1));
    QVERIFY(!model.insertRows(5, 1));
    QCOMPARE(draft.lines.size(), 1);
}

// The program writes a picked article (code, name, unit, price) without it counting as typed: no
// picker opens again for it.
void InvoiceLineModelsTest::aPickedArticleIsNoTypedEntry()
{
    InvoiceDraft draft;
    draft.lines << InvoiceDraft::Line{QStringLiteral("7"), QString(), QString(), 3.0, 0};
    InvoiceLineTableModel model(draft);
    QSignalSpy committed(&model, &DraftLinesModel::committed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // setArticle writes code, name, unit and price in one dataChanged and emits no committed. The
    // line keeps its quantity, so the total becomes 3 × 5,000,000 = 15,000,000.
    model.setArticle(0, QStringLiteral("7"), QStringLiteral("یخچال"), QStringLiteral("عدد"), 5000000);
    QCOMPARE(committed.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(draft.lines[0], (InvoiceDraft::Line{QStringLiteral("7"), QStringLiteral("یخچال"), QStringLiteral("عدد"), 3.0, 5000000}));
    QCOMPARE(shown(model, 0, InvoiceLineTableModel::ColTotal), QStringLiteral("15,000,000"));
    // The same code typed again is no new entry either.
    QVERIFY(type(model, 0, InvoiceLineTableModel::ColCode, QStringLiteral("7")));
    QCOMPARE(committed.size(), 0);
    // Only a code that differs from the line's current one counts as a typed entry and emits
    // committed.
    QVERIFY(type(model, 0, InvoiceLineTableModel::ColCode, QStringLiteral("8")));
    QCOMPARE(committed.size(), 1);
}

void InvoiceLineModelsTest::chequesTakeTheirAmount()
{
    InvoiceDraft draft;
    // A default Cheque has no amount, so its amount cell shows empty rather than 0.
    draft.cheques << InvoiceDraft::Cheque{};
    InvoiceChequeTableModel model(draft);
    // A cheque without an amount shows none.
    QCOMPARE(shown(model, 0, InvoiceChequeTableModel::ColAmount), QString());
    const QStringList typed = {QStringLiteral("ملت"), QStringLiteral("مرکزی"), QStringLiteral("123-4"), QStringLiteral("998877"),
                               QStringLiteral("۹۰۰۰۰۰۰")};
    // Columns 0 to 4 fill the Cheque's five fields in order, with the amount last; the comparison
    // below checks each one. The amount is typed in Persian digits and stored as 9000000.
    for (int c = 0; c < typed.size(); ++c)
        QVERIFY(type(model, 0, c, typed[c]));
    QCOMPARE(draft.cheques[0], (InvoiceDraft::Cheque{QStringLiteral("ملت"), QStringLiteral("مرکزی"), QStringLiteral("123-4"),
                                                     QStringLiteral("998877"), 9000000}));
    QCOMPARE(shown(model, 0, InvoiceChequeTableModel::ColAmount), QStringLiteral("9,000,000"));
    // The amount cell is left aligned, and AlignAbsolute keeps it on the left even in a
    // right-to-left layout.
    QCOMPARE(model.index(0, InvoiceChequeTableModel::ColAmount).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter));

    QSignalSpy refused(&model, &DraftLinesModel::refused);
    QCOMPARE(model.appendLine(), 1);
    QVERIFY(!type(model, 1, InvoiceChequeTableModel::ColAmount, QStringLiteral("نه میلیون")));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(1).toString(), QStringLiteral("مبلغ چک ردیف 2 عدد معتبر نیست. لطفاً اصلاح نمایید."));
    // A cheque added through appendLine starts with an amount of 0, unlike the default Cheque
    // above, and the refused text leaves that 0 in place.
    QCOMPARE(draft.cheques[1].amount, std::optional<qint64>(0));
    // Removing row 0 drops the filled cheque and leaves the appended one as the only entry.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(draft.cheques.size(), 1);
    QCOMPARE(draft.cheques[0], InvoiceDraft::Cheque{});
}

void InvoiceLineModelsTest::nothingIsTypedWhileReadOnly()
{
    InvoiceDraft draft;
    draft.lines << InvoiceDraft::Line{QStringLiteral("7"), QString(), QString(), 1.0, 100};
    InvoiceLineTableModel model(draft);
    QVERIFY(model.flags(model.index(0, InvoiceLineTableModel::ColQuantity)) & Qt::ItemIsEditable);
    // The total column is never editable, even before read-only is set, and setData on it returns
    // false.
    QVERIFY(!(model.flags(model.index(0, InvoiceLineTableModel::ColTotal)) & Qt::ItemIsEditable));
    QVERIFY(!type(model, 0, InvoiceLineTableModel::ColTotal, QStringLiteral("5")));
    // Read-only clears the editable flag from columns that had it and makes setData refuse, so the
    // draft keeps quantity 1.
    model.setReadOnly(true);
    QVERIFY(!(model.flags(model.index(0, InvoiceLineTableModel::ColQuantity)) & Qt::ItemIsEditable));
    QVERIFY(!type(model, 0, InvoiceLineTableModel::ColQuantity, QStringLiteral("5")));
    QCOMPARE(draft.lines[0].quantity, std::optional<double>(1.0));
}

// QTEST_MAIN supplies main, which runs every private slot; each slot ending in _data supplies rows
// for the slot of the same name without that ending.
QTEST_MAIN(InvoiceLineModelsTest)
#include "tst_invoicelinemodels.moc"
