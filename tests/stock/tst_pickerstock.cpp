#include "OlderFileKeys.h"
#include "ServerPlan.h"
#include "TestEnvironment.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/MasterCodes.h"
#include "masterdata/StockListStore.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <algorithm>
#include <memory>

// The picker's stock lists read by keyset against the plain grouped (or joined) query they replace.
namespace {
// One stored stock row; a serial of "~" is stored as NULL.
struct StockRow {
    qint64 id;
    QVariant article;
    QString serial;
    QString comment;
    qint64 quantity;
    qint64 customer = 0;
    QString type = QStringLiteral("BUY");
    qint64 docNo = 1;
};
using StockRows = QList<StockRow>;

// The lists as one query each reads them whole: what the keyset lists must show, row for row.
// NULL serials compared and ordered as SQLite does, on either engine.
QString plainOnHand(const QSqlDatabase &db)
{
    const SqlDialect dialect = SqlDialect::of(db);
    return QStringLiteral(
               "SELECT s.STOK_ART_Code, (SELECT a.ART_Name FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1), "
               "s.STOK_Serial, (SELECT t.STOK_Comment FROM Stocks t WHERE t.STOK_ART_Code = s.STOK_ART_Code AND %1 "
               "ORDER BY t.STOK_ID, t.rowid LIMIT 1), SUM(s.STOK_QTY), "
               "(SELECT a.ART_Scale FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1) "
               "FROM Stocks s GROUP BY s.STOK_ART_Code, s.STOK_Serial "
               "HAVING SUM(s.STOK_QTY) > 0 AND EXISTS (SELECT 1 FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code) "
               "ORDER BY s.STOK_ART_Code, %2")
        .arg(dialect.sameValue(QStringLiteral("t.STOK_Serial"), QStringLiteral("s.STOK_Serial")),
             dialect.upNullsFirst(QStringLiteral("s.STOK_Serial")));
}
const QString kPlainDeliveries = QStringLiteral(
    "SELECT s.STOK_DOC_No, s.STOK_DOC_Date, s.STOK_ART_Code, a.ART_Name, s.STOK_Serial, s.STOK_Comment, -s.STOK_QTY, "
    "a.ART_Scale FROM Stocks s INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code "
    "WHERE s.STOK_CUST_Code = ? AND s.STOK_DOC_Type = 'DELIVERY' ORDER BY s.STOK_DOC_No, s.STOK_ART_Code, s.STOK_ID");

// A server's article codes are numbers: text codes are stored in files only.
bool storable(const QSqlDatabase &db, const QVariant &code)
{
    return code.typeId() != QMetaType::QString || !SqlDialect::of(db).isServer();
}

void addArticles(const QSqlDatabase &db, const QVariantList &codes)
{
    for (const QVariant &code : codes)
        if (storable(db, code))
            Sql::run(db, QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (?, ?, ?)"),
                 {code, QStringLiteral("کالا ") + code.toString(), QStringLiteral("عدد")});
}

void addStocks(const QSqlDatabase &db, const StockRows &rows)
{
    for (const StockRow &r : rows)
        if (storable(db, r.article))
            Sql::run(db,
                 QStringLiteral("INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_Comment, STOK_QTY, STOK_ART_Code, STOK_CUST_Code, "
                                "STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {r.id, r.serial == QLatin1String("~") ? QVariant() : QVariant(r.serial), r.comment, r.quantity, r.article,
                  r.customer ? QVariant(r.customer) : QVariant(), r.docNo, QStringLiteral("1405/03/%1").arg(r.docNo, 2, 10, QLatin1Char('0')),
                  r.type});
}

QStringList plainRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values, int quantityColumn)
{
    QStringList rows;
    QSqlQuery q = Sql::prepare(db, statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    Sql::exec(q);
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (c == quantityColumn ? MasterCodes::amountText(q.value(c).toDouble()) : Sql::text(q.value(c)));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString modelRow(KeyedTableModel *m, int row)
{
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->text(row, c);
    return cells.join(QLatin1Char('|'));
}

QStringList headers(int n)
{
    QStringList h;
    for (int i = 0; i < n; ++i)
        h << QString::number(i);
    return h;
}

// The keyset list shows `expected` read front to back, back to front, and seeking from every row.
void verifyKeysetReads(const QSqlDatabase &db, const KeysetList &list, KeyedTableModel *forward,
                       KeyedTableModel *backward, const QStringList &expected)
{
    forward->countRows();
    QCOMPARE(forward->recordCount(), int(expected.size()));
    QStringList seen;
    for (int r = 0; r < forward->recordCount(); ++r)
        seen << modelRow(forward, r);
    QCOMPARE(seen, expected);

    // From the end: blocks read by counting back from the last row, then seeking before known rows.
    backward->countRows();
    QStringList fromEnd;
    for (int r = backward->recordCount() - 1; r >= 0; --r)
        fromEnd.prepend(modelRow(backward, r));
    QCOMPARE(fromEnd, expected);

    // Every row's neighbours and number, as the seeks past it find them.
    const QList<ListRow> all = list.fromStart(db, 0, 100000);
    QCOMPARE(all.size(), expected.size());
    for (int i = 0; i < all.size(); ++i) {
        const ListPosition &p = all.at(i).position;
        QCOMPARE(list.countBefore(db, p), qint64(i));
        const QList<ListRow> next = list.after(db, p, false, 1);
        QCOMPARE(next.isEmpty() ? qint64(-1) : next.first().position.key, i + 1 < all.size() ? all.at(i + 1).position.key : -1);
        const QList<ListRow> previous = list.before(db, p, 1);
        QCOMPARE(previous.isEmpty() ? qint64(-1) : previous.first().position.key, i > 0 ? all.at(i - 1).position.key : -1);
        QCOMPARE(list.positionOfKey(db, p.key)->thenValues, p.thenValues);
    }
}

// What a statement runs on: its plan as one text, or only the steps of the outer statement.
QString planOf(const QSqlDatabase &db, const QString &statement, const QVariantList &values, bool outerOnly = false)
{
    QStringList steps;
    QSqlQuery q = Sql::prepare(db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    Sql::exec(q);
    while (q.next())
        if (!outerOnly || q.value(1).toInt() == 0)
            steps << q.value(3).toString();
    return steps.join(QLatin1String("; "));
}

// The statement of a list's first block, as the keyset list builds it.
QString firstBlock(const KeysetList &list, const QString &extra = QString())
{
    QStringList conditions;
    if (!list.filter.isEmpty())
        conditions << QLatin1Char('(') + list.filter + QLatin1Char(')');
    if (!extra.isEmpty())
        conditions << QLatin1Char('(') + extra + QLatin1Char(')');
    QString s = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
                    .arg(list.keyColumn, list.sortColumn, list.thenColumns.join(QStringLiteral(", ")),
                         list.columns.join(QStringLiteral(", ")), list.base);
    if (!conditions.isEmpty())
        s += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!list.groupBy.isEmpty())
        s += QStringLiteral(" GROUP BY %1 HAVING %2").arg(list.groupBy, list.having);
    s += QStringLiteral(" ORDER BY %1, %2").arg(list.sortColumn, list.thenColumns.join(QStringLiteral(", ")));
    if (list.groupBy.isEmpty())
        s += QStringLiteral(", ") + list.keyColumn;
    return s + QStringLiteral(" LIMIT 50");
}

// Many serials over a few articles, a fifth of them delivered whole: more rows than a block.
StockRows manyGroups()
{
    StockRows rows;
    qint64 id = 1;
    for (int g = 0; g < 160; ++g) {
        const qint64 article = 1 + g % 7;
        const QString serial = QStringLiteral("S%1").arg(g, 3, 10, QLatin1Char('0'));
        rows << StockRow{id++, article, serial, QStringLiteral("ورود %1").arg(g), 2};
        rows << StockRow{id++, article, serial, QString(), g % 5 == 0 ? -2 : -1};
    }
    return rows;
}
} // namespace

Q_DECLARE_METATYPE(StockRow)

class PickerStockTest : public QObject
{
    Q_OBJECT
private slots:
    void onHandListEqualsTheGroupedQuery_data()
    {
        QTest::addColumn<StockRows>("stocks");
        QTest::newRow("empty") << StockRows{};
        QTest::newRow("one row") << StockRows{{1, 2, "A", "تک", 1}};
        QTest::newRow("sums of zero or below left out")
            << StockRows{{1, 1, "A", "", 2},  {2, 1, "A", "", -2}, {3, 1, "B", "", 1},
                         {4, 2, "C", "", -1}, {5, 3, "D", "", 3},  {6, 3, "D", "", -4}};
        QTest::newRow("several serials per article, interleaved")
            << StockRows{{5, 2, "Z", "z", 1}, {1, 1, "B", "b", 1}, {3, 2, "A", "a", 2}, {2, 1, "A", "a1", 1},
                         {4, 1, "B", "", 4},  {6, 3, "M", "m", 1}, {7, 2, "M", "", 1}};
        QTest::newRow("comment of the lowest STOK_ID")
            << StockRows{{9, 1, "A", "آخر", 1}, {3, 1, "A", "اول", 1}, {5, 1, "A", "میانه", 1},
                         {3, 2, "B", "هم شماره اول", 1}, {3, 2, "B", "هم شماره دوم", 1}};
        QTest::newRow("no serial and an empty one")
            << StockRows{{1, 1, "~", "بی سریال", 1}, {2, 1, "", "خالی", 1}, {3, 1, "~", "", 1}, {4, 1, "A", "", 1},
                         {5, 2, "~", "", 1}, {6, 4, "~", "", 1}};
        QTest::newRow("text article codes, one not stored")
            << StockRows{{1, "A7", "S", "متنی", 1}, {2, 3, "S", "", 1}, {3, "B2", "S", "", 2}, {4, "Q9", "S", "", 5}};
        QTest::newRow("more rows than a block") << manyGroups();
    }
    void onHandListEqualsTheGroupedQuery()
    {
        QFETCH(StockRows, stocks);
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        if (std::any_of(stocks.cbegin(), stocks.cend(), [&db](const StockRow &r) { return !storable(db, r.article); }))
            QSKIP("a server keeps article codes in a number column: no text code can be stored there");
        OlderFileKeys::makePlain(db); // rows sharing a STOK_ID, as older files may hold
        addArticles(db, {1, 2, 3, QStringLiteral("A7"), QStringLiteral("B2"), 5, 6, 7});
        addStocks(db, stocks);
        const StockListStore store(db);
        std::unique_ptr<KeyedTableModel> forward(store.onHandModel(headers(6), nullptr));
        std::unique_ptr<KeyedTableModel> backward(store.onHandModel(headers(6), nullptr));
        verifyKeysetReads(db, StockListStore::onHandKeyset(), forward.get(), backward.get(),
                          plainRows(db, plainOnHand(db), {}, StockListStore::OnHandQuantity));
    }

    void deliveriesEqualTheJoinedQuery()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        addArticles(db, {1, 2, 3});
        const qint64 customer = 1111111111, other = 2222222222;
        StockRows stocks;
        qint64 id = 100;
        // Several documents of several articles, stored out of order, with rows of no stored
        // article, of another customer and of other kinds among them; more than a block.
        for (int doc = 30; doc >= 1; --doc)
            for (int line = 0; line < 3; ++line)
                stocks << StockRow{id--, qint64(3 - line), line == 1 ? QStringLiteral("~") : QStringLiteral("S%1").arg(doc),
                                   QStringLiteral("تحویل %1").arg(doc), -1 - line, customer, QStringLiteral("DELIVERY"), doc};
        stocks << StockRow{500, 9, "X", "", -1, customer, "DELIVERY", 5} << StockRow{501, 1, "Y", "", -1, other, "DELIVERY", 5}
               << StockRow{502, 1, "Z", "", 4, customer, "BUY", 5} << StockRow{1, 2, "S7", "دوباره", -5, customer, "DELIVERY", 7};
        addStocks(db, stocks);
        const StockListStore store(db);
        for (const qint64 who : {customer, other, qint64(5555555555)}) {
            const QString code = QString::number(who);
            std::unique_ptr<KeyedTableModel> forward(store.deliveriesModel(code, headers(8), nullptr));
            std::unique_ptr<KeyedTableModel> backward(store.deliveriesModel(code, headers(8), nullptr));
            verifyKeysetReads(db, StockListStore::deliveriesKeyset(code), forward.get(), backward.get(),
                              plainRows(db, kPlainDeliveries, {who}, StockListStore::DelQuantity));
        }
    }

    void lastRowOfAnArticle_data()
    {
        QTest::addColumn<QString>("article");
        QTest::newRow("first article") << "1";
        QTest::newRow("in the middle") << "4";
        QTest::newRow("last article") << "7";
        QTest::newRow("all delivered") << "3";
        QTest::newRow("no stock rows") << "6";
        QTest::newRow("not a stored article") << "9";
        QTest::newRow("text code") << "A7";
        QTest::newRow("empty") << "";
    }
    void lastRowOfAnArticle()
    {
        QFETCH(QString, article);
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        addArticles(db, {1, 2, 3, 4, 5, 6, 7, QStringLiteral("A7")});
        StockRows stocks;
        for (StockRow r : manyGroups()) { // articles 1 to 7, more than a block
            if (r.article.toInt() == 6)
                continue; // no stock rows at all
            if (r.article.toInt() == 3 && r.quantity < 0)
                r.quantity = -2; // nothing left of any serial
            stocks << r;
        }
        stocks << StockRow{1000, QStringLiteral("A7"), "T", "", 1} << StockRow{1001, 9, "N", "", 1};
        addStocks(db, stocks);

        const QStringList plain = plainRows(db, plainOnHand(db), {}, StockListStore::OnHandQuantity);
        int expected = -1;
        for (int r = 0; r < plain.size(); ++r)
            if (!article.isEmpty() && plain.at(r).section(QLatin1Char('|'), 0, 0) == article)
                expected = r;
        const StockListStore store(db);
        QCOMPARE(store.onHandLastRowOf(article), expected);
        // The model finds the row from the position without reading the rows before it.
        std::unique_ptr<KeyedTableModel> model(store.onHandModel(headers(6), nullptr));
        const std::optional<ListPosition> last = store.onHandLastOf(article);
        QCOMPARE(last ? model->rowOfPosition(*last) : -1, expected);
        if (expected >= 0)
            QCOMPARE(modelRow(model.get(), expected), plain.at(expected));
    }

    void listsSeekThroughIndexes()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const KeysetList onHand = StockListStore::onHandKeyset();
        if (TestEnvironment::onServer()) {
            // Each listed group's first comment is a seek on article and serial together, a NULL
            // serial included, not a walk of the article's rows that tests the serial of each.
            // As many rows as a shop's: on a few the server rightly reads an article's rows through.
            addArticles(db, {1, 2, 3, 4, 5, 6, 7});
            QVERIFY(QSqlQuery(db).exec(QStringLiteral(
                "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_QTY, STOK_ART_Code, STOK_DOC_Type) "
                "SELECT g, CASE WHEN g % 50 = 0 THEN NULL ELSE 'S' || (g / 2) END, 1, 1 + g % 7, 'BUY' FROM generate_series(1, 40000) g")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("ANALYZE")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("SET enable_seqscan = off")));
            QString why;
            const QString plan = ServerPlan::of(db, firstBlock(onHand), {}, &why);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("RESET enable_seqscan")));
            QVERIFY2(plan.contains(QLatin1String("Index Cond: ((stok_art_code = s.stok_art_code) AND (stok_serial = s.stok_serial))")) &&
                         plan.contains(QLatin1String("Index Cond: ((stok_art_code = s.stok_art_code) AND (stok_serial IS NULL))")),
                     qPrintable(plan + why));
            return;
        }
        // The first block walks the index on (article, serial, STOK_ID, quantity) in its order,
        // summing as it goes: no sort, and each listed group's comment and article by a seek.
        const QString first = planOf(db, firstBlock(onHand), {});
        QVERIFY2(first.contains(QLatin1String("SCAN s USING COVERING INDEX IX_Stocks_Article_Serial_Rows")), qPrintable(first));
        const QString outer = planOf(db, firstBlock(onHand), {}, true);
        QVERIFY2(!outer.contains(QLatin1String("TEMP B-TREE")), qPrintable(outer));
        QVERIFY2(!first.contains(QRegularExpression(QStringLiteral("SCAN (t|a)\\b"))), qPrintable(first));
        // A later block and the last row of an article: seeks into the same index; the rows before
        // it are counted by walking the range below the article.
        const QString later = planOf(db, firstBlock(onHand, QStringLiteral("s.STOK_ART_Code >= ? AND (s.STOK_ART_Code > ? OR s.STOK_Serial > ?)")),
                                     {7, 7, QStringLiteral("A")});
        QVERIFY2(later.contains(QLatin1String("SEARCH s USING COVERING INDEX IX_Stocks_Article_Serial_Rows (STOK_ART_Code>?)")),
                 qPrintable(later));
        const QString lookup = planOf(db, firstBlock(onHand, QStringLiteral("s.STOK_ART_Code = ?")), {7});
        QVERIFY2(lookup.contains(QLatin1String("SEARCH s USING COVERING INDEX IX_Stocks_Article_Serial_Rows (STOK_ART_Code=?)")),
                 qPrintable(lookup));
        const QString before = planOf(db, firstBlock(onHand, QStringLiteral("s.STOK_ART_Code < ?")), {7});
        QVERIFY2(before.contains(QLatin1String("SEARCH s USING COVERING INDEX IX_Stocks_Article_Serial_Rows (STOK_ART_Code<?)")),
                 qPrintable(before));

        // A customer's deliveries: the customer's rows only, through the index on the customer.
        const KeysetList deliveries = StockListStore::deliveriesKeyset(QStringLiteral("1111111111"));
        const QString given = planOf(db, firstBlock(deliveries), deliveries.filterValues);
        QVERIFY2(given.contains(QLatin1String("SEARCH s USING INDEX IX_Stocks_Customer")), qPrintable(given));
    }
};

QTEST_MAIN(PickerStockTest)
#include "tst_pickerstock.moc"
