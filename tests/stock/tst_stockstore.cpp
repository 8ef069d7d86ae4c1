/*
 * Tests the stock document store against a fresh database in every test: each builds a
 * TestEnvironment, seeds customers and articles, writes documents through StockDocumentStore and
 * compares the Stocks table, dumped in id order as one joined string per row, with the rows
 * expected. The helpers build a document of a kind on a fixed date, save it while asserting
 * success, dump the table and flatten a keyset list model. The tests cover per-kind numbering, the
 * sign each kind stores, refusal of bad input with the table left unchanged, and rollback of a
 * save that fails halfway. They also cover the parsers for typed quantities and numbers, the
 * grouped and summed lists of StockFrameLists and StockListStore, and deleting a delivery. One
 * server-only check reads the query plan of the documents list.
 */
#include "TableRows.h"
#include "FailingWrite.h"
#include "TestEnvironment.h"
#include "ServerPlan.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "lists/KeyedTableModel.h"
#include "masterdata/StockListStore.h"
#include "stock/StockDocumentStore.h"
#include "stock/StockFrameLists.h"

#include <QSqlQuery>
#include <QtTest>

Q_DECLARE_METATYPE(StockKind)
Q_DECLARE_METATYPE(StockSaveOutcome)
Q_DECLARE_METATYPE(StockDocument)

namespace {
// The code of the only seeded row typed CUSTOMER; doc gives it to every delivery, so deliveries
// pass the customer check unless a test changes it.
const QString kCustomer = QStringLiteral("2222222222");

// Seeds one customer, one guarantor and articles 7, 8 and 9 with their scales; lines refer to
// these articles, so codes such as 99 or 55 match no stored article.
void seed(const QSqlDatabase &db)
{
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                 "VALUES (2222222222, 'زهرا', 'احمدی', '021-1', '0912', 'CUSTOMER')");
    // A guarantor's code is not a customer's.
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (3333333333, 'رضا', 'کریمی', 'GUARANTOR')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (7, 'یخچال', 'عدد')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (8, 'فرش', 'تخته')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (9, 'پارچه', 'متر')");
}

// Every document gets the same date, which is why each expected row carries it. Only a delivery
// gets a customer; other kinds leave the code empty, which shows as an empty cell in the dumps.
StockDocument doc(StockKind kind, qint64 number, const QList<StockLine> &lines)
{
    StockDocument d;
    d.kind = kind;
    d.number = number;
    d.date = QStringLiteral("1405/02/10");
    if (kind == StockKind::Delivery)
        d.customerCode = kCustomer;
    d.lines = lines;
    return d;
}

// opened is the number of the document being re-saved, or nullopt for a new one. A failed QVERIFY2
// marks the test failed but returns only from this helper, so the caller goes on.
void store(const QSqlDatabase &db, const StockDocument &d, std::optional<qint64> opened = std::nullopt)
{
    const StockSaveResult r = StockDocumentStore(db).save(d, opened);
    QVERIFY2(r.saved(), qPrintable(r.message));
}

// As the expected values show, each row becomes one string of these cells in this order, and a
// null customer shows as an empty cell.
QStringList stocks(const QSqlDatabase &db)
{
    return TableRows::query(db, "SELECT STOK_ID, STOK_ART_Code, STOK_Serial, STOK_Comment, STOK_QTY, STOK_CUST_Code, STOK_DOC_No, "
                                "STOK_DOC_Date, STOK_DOC_Type FROM Stocks ORDER BY STOK_ID");
}

// Every listed row of a keyset list, its shown cells joined.
QStringList listed(KeyedTableModel *m)
{
    // Counts first so that isEmptyList and rowCount reflect the table. An empty list still holds
    // one blank row, so it returns no rows here instead of that blank one.
    m->countRows();
    QStringList rows;
    if (m->isEmptyList())
        return rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
} // namespace

// Each slot builds its own TestEnvironment, so no test sees rows written by another.
class TestStockStore : public QObject
{
    Q_OBJECT
private slots:
    void numberingIsPerKind();
    void quantitiesCarryTheSignOfTheKind_data();
    void quantitiesCarryTheSignOfTheKind();
    void linesWithoutQuantityAreLeftOut();
    void resavedDeliveryGetsNewRowsAfterTheHighestId();
    void deliveryLowersTheStockOnHand();
    void failureInTheMiddleOfAResaveKeepsTheOldDocument();
    void numberOfAnotherDocumentIsRefused();
    void badInputIsRefusedAndNothingIsLost_data();
    void badInputIsRefusedAndNothingIsLost();
    void typedQuantities_data();
    void typedQuantities();
    void typedDocumentNumbers_data();
    void typedDocumentNumbers();
    void listsGroupDocumentsAndSumArticles();
    void rowsWithoutNumberOrDateGroupAlike();
    void deletingADeliveryPutsTheGoodsBack();
};

void TestStockStore::numberingIsPerKind()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    StockDocumentStore s(db);
    // With no rows, every kind proposes 1.
    for (StockKind k : {StockKind::Opening, StockKind::Purchase, StockKind::Return, StockKind::Delivery})
        QCOMPARE(s.proposeNumber(k), qint64(1));
    for (int n = 1; n <= 4; ++n)
        store(db, doc(StockKind::Purchase, n, {{"7", QStringLiteral("P%1").arg(n), QString(), 5}}));
    for (int n = 1; n <= 9; ++n)
        store(db, doc(StockKind::Return, n, {{"7", QStringLiteral("P1"), QString(), 1}}));
    // Purchases 1 to 4 give 5 and returns 1 to 9 give 10, while kinds with no rows stay at 1.
    QCOMPARE(s.proposeNumber(StockKind::Purchase), qint64(5));
    QCOMPARE(s.proposeNumber(StockKind::Return), qint64(10));
    QCOMPARE(s.proposeNumber(StockKind::Opening), qint64(1));
    QCOMPARE(s.proposeNumber(StockKind::Delivery), qint64(1));
    // The largest number, not the count: a gap is not filled.
    store(db, doc(StockKind::Delivery, 12, {{"7", QStringLiteral("P2"), QString(), 1}}));
    // Delivery 12 gives 12 + 1 = 13, and purchases still propose 5, so one kind's numbers never
    // move another's.
    QCOMPARE(s.proposeNumber(StockKind::Delivery), qint64(13));
    QCOMPARE(s.proposeNumber(StockKind::Purchase), qint64(5));
}

void TestStockStore::quantitiesCarryTheSignOfTheKind_data()
{
    QTest::addColumn<StockKind>("kind");
    QTest::addColumn<QString>("stored");
    // The expected row per kind: opening and purchase store +3, return and delivery store -3, each
    // under its own type code, and only the delivery carries the customer.
    QTest::newRow("opening") << StockKind::Opening << "1|7|S-1|اول|3||1|1405/02/10|FIRST";
    QTest::newRow("purchase") << StockKind::Purchase << "1|7|S-1|اول|3||1|1405/02/10|BUY";
    QTest::newRow("return") << StockKind::Return << "1|7|S-1|اول|-3||1|1405/02/10|BACK";
    QTest::newRow("delivery") << StockKind::Delivery << "1|7|S-1|اول|-3|2222222222|1|1405/02/10|DELIVERY";
}

void TestStockStore::quantitiesCarryTheSignOfTheKind()
{
    QFETCH(StockKind, kind);
    QFETCH(QString, stored);
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // A line reads article, serial, comment, quantity.
    store(db, doc(kind, 1, {{"7", "S-1", QStringLiteral("اول"), 3}}));
    QCOMPARE(stocks(db), QStringList{stored});

    // Opened again the quantity shows without its sign, and saving it unchanged keeps the stored sign.
    const std::optional<StockDocument> loaded = StockDocumentStore(db).load(kind, 1);
    QVERIFY(loaded);
    QCOMPARE(loaded->lines, (QList<StockLine>{{"7", "S-1", QStringLiteral("اول"), 3}}));
    QCOMPARE(loaded->customerCode, kind == StockKind::Delivery ? kCustomer : QString());
    // Re-saved under its own number, so the save is not refused as a taken number. The old row is
    // gone before the insert, so the new row gets id 1 again and the dump is unchanged.
    store(db, *loaded, 1);
    QCOMPARE(stocks(db), QStringList{stored});
}

void TestStockStore::linesWithoutQuantityAreLeftOut()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // Rows of 2, 0 and an empty grid row (as typed: quantity 0, nothing else).
    store(db, doc(StockKind::Purchase, 1, {{"7", "A", QString(), 2}, {"8", "B", QString(), 0}, {QString(), QString(), QString(), 0}}));
    QCOMPARE(stocks(db), QStringList{"1|7|A||2||1|1405/02/10|BUY"});

    // A document whose lines all have no quantity is refused, not emptied away.
    const StockSaveResult r =
        StockDocumentStore(db).save(doc(StockKind::Purchase, 1, {{"7", "A", QString(), 0}}), 1);
    QCOMPARE(r.outcome, StockSaveOutcome::NoLines);
    QCOMPARE(stocks(db), QStringList{"1|7|A||2||1|1405/02/10|BUY"});
}

void TestStockStore::resavedDeliveryGetsNewRowsAfterTheHighestId()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // The purchase takes ids 1 to 3, the delivery 4 to 6 and purchase 2 id 7.
    store(db, doc(StockKind::Purchase, 1, {{"7", "A", QString(), 5}, {"8", "B", QString(), 5}, {"9", "C", QString(), 5}}));
    store(db, doc(StockKind::Delivery, 1, {{"7", "A", QStringLiteral("یک"), 1}, {"8", "B", QString(), 2}, {"9", "C", QString(), 3}}));
    store(db, doc(StockKind::Purchase, 2, {{"7", "D", QString(), 1}}));

    const std::optional<StockDocument> d = StockDocumentStore(db).load(StockKind::Delivery, 1);
    QVERIFY(d);
    QCOMPARE(d->lines.size(), 3);
    QCOMPARE(d->lines.at(2).quantity, qint64(3));
    // The re-save deletes ids 4 to 6 and writes ids 8, 9 and 10, after the highest id 7, without
    // reusing the freed ids, so the count stays 3 + 3 + 1 = 7.
    store(db, *d, 1);
    QCOMPARE(TableRows::query(db, "SELECT STOK_ID, STOK_ART_Code, STOK_QTY FROM Stocks WHERE STOK_DOC_Type = 'DELIVERY' ORDER BY STOK_ID"),
             (QStringList{"8|7|-1", "9|8|-2", "10|9|-3"}));
    QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Stocks").toInt(), 7);
}

void TestStockStore::deliveryLowersTheStockOnHand()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    StockDocumentStore s(db);
    store(db, doc(StockKind::Purchase, 1, {{"7", "SN-1", QStringLiteral("سفید"), 3}, {"7", "SN-2", QStringLiteral("نقره ای"), 1}}));
    store(db, doc(StockKind::Delivery, 1, {{"7", "SN-1", QString(), 2}}));
    // SN-1 has 3 purchased and 2 delivered, leaving 1. Leaving out delivery 1 through the third
    // argument gives 3.
    QCOMPARE(s.onHand("7", "SN-1"), qint64(1));
    QCOMPARE(s.onHand("7", "SN-1", {1}), qint64(3)); // without the delivery itself

    // The serial with stock, its comment that of its first row.
    const std::optional<StockItem> item = s.inStock("7", "SN-1");
    QVERIFY(item);
    // The comment comes from the purchase row and the scale from article 7.
    QCOMPARE(item->comment, QStringLiteral("سفید"));
    QCOMPARE(item->scale, QStringLiteral("عدد"));
    QCOMPARE(item->onHand, qint64(1));
    QCOMPARE(s.inStock("7")->serial, QStringLiteral("SN-1"));
    // Article 8 has no rows, so nothing is in stock.
    QVERIFY(!s.inStock("8"));

    // Asking for more than is on hand is found; re-saving the delivery does not count its own rows.
    StockDocument more = doc(StockKind::Delivery, 2, {{"7", "SN-1", QString(), 1}, {"7", "SN-1", QString(), 1}, {"7", "SN-2", QString(), 1}});
    const QList<StockShortfall> shortfalls = s.shortfalls(more, std::nullopt);
    QCOMPARE(shortfalls.size(), 1);
    QCOMPARE(shortfalls.first().line, 0);
    QCOMPARE(shortfalls.first().onHand, qint64(1));
    QCOMPARE(shortfalls.first().wanted, qint64(2));
    // With opened 1, delivery 1's own -2 is not counted, so 3 are on hand: asking for 3 passes and
    // 4 falls short.
    QVERIFY(s.shortfalls(doc(StockKind::Delivery, 1, {{"7", "SN-1", QString(), 3}}), 1).isEmpty());
    QCOMPARE(s.shortfalls(doc(StockKind::Delivery, 1, {{"7", "SN-1", QString(), 4}}), 1).size(), 1);

    // The picker lists the serial with what is left, and no longer a serial delivered whole.
    store(db, doc(StockKind::Delivery, 2, {{"7", "SN-2", QString(), 1}}));
    StockListStore picker(db);
    KeyedTableModel *m = picker.onHandModel({"a", "b", "c", "d", "e", "f"}, nullptr);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->index(0, StockListStore::OnHandSerial).data().toString(), QStringLiteral("SN-1"));
    QCOMPARE(m->index(0, StockListStore::OnHandQuantity).data().toString(), QStringLiteral("1"));
    QCOMPARE(m->index(0, StockListStore::OnHandComment).data().toString(), QStringLiteral("سفید"));
    delete m;
    KeyedTableModel *given = picker.deliveriesModel(kCustomer, {"a", "b", "c", "d", "e", "f", "g", "h"}, nullptr);
    QCOMPARE(given->rowCount(), 2);
    // The first delivery row shows 2 for the stored -2, so the sign is dropped for display.
    QCOMPARE(given->index(0, StockListStore::DelQuantity).data().toString(), QStringLiteral("2"));
    delete given;

    KeyedTableModel *onHand = StockFrameLists::open(StockFrameLists::OnHand, db);
    // Article 7 totals 3 + 1 - 2 - 1 = 1.
    QCOMPARE(listed(onHand), QStringList{QStringLiteral("1|7|یخچال|1|عدد")});
    delete onHand;
}

void TestStockStore::failureInTheMiddleOfAResaveKeepsTheOldDocument()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    store(db, doc(StockKind::Purchase, 4, {{"7", "A", QStringLiteral("قدیم"), 2}, {"8", "B", QString(), 3}}));
    store(db, doc(StockKind::Delivery, 1, {{"7", "A", QString(), 1}}));
    const QStringList before = stocks(db);
    // The second new row cannot be written: the old rows are already deleted by then.
    FailingWrite boom(db, QStringLiteral("BEFORE INSERT"), QStringLiteral("Stocks"), QStringLiteral("NEW.STOK_Serial = 'BOOM'"));
    bool thrown = false;
    try {
        StockDocumentStore(db).save(doc(StockKind::Purchase, 4, {{"7", "A", QStringLiteral("نو"), 5}, {"8", "BOOM", QString(), 1}}), 4);
    } catch (const DbError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // The table equals the dump taken before, so the deletes and the first insert were all undone
    // and document 4 is intact.
    QCOMPARE(stocks(db), before);
    // And the connection is usable again afterwards.
    store(db, doc(StockKind::Purchase, 4, {{"7", "A", QStringLiteral("نو"), 5}}), 4);
    // Line B is absent, so the one BUY row holds 5.
    QCOMPARE(Sql::scalar(db, "SELECT STOK_QTY FROM Stocks WHERE STOK_DOC_Type = 'BUY'").toInt(), 5);
}

void TestStockStore::numberOfAnotherDocumentIsRefused()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    store(db, doc(StockKind::Purchase, 4, {{"7", "A", QString(), 2}}));
    store(db, doc(StockKind::Purchase, 7, {{"8", "B", QString(), 3}}));
    // Kinds number separately, so return 7 does not clash with purchase 7.
    store(db, doc(StockKind::Return, 7, {{"8", "B", QString(), 1}})); // same number, other kind: its own
    const QStringList before = stocks(db);
    StockDocumentStore s(db);

    StockSaveResult r = s.save(doc(StockKind::Purchase, 7, {{"9", "C", QString(), 1}}), std::nullopt);
    QCOMPARE(r.outcome, StockSaveOutcome::NumberTaken);
    // The refusal message names the taken number.
    QVERIFY(r.message.contains(QStringLiteral("7")));
    r = s.save(doc(StockKind::Purchase, 7, {{"7", "A", QString(), 2}}), 4); // document 4 renumbered onto 7
    QCOMPARE(r.outcome, StockSaveOutcome::NumberTaken);
    QCOMPARE(stocks(db), before);

    // Renumbered onto a free number: written there, the opened document stays as it was.
    store(db, doc(StockKind::Purchase, 8, {{"7", "A", QString(), 6}}), 4);
    // Document 4 keeps its 2 and the new document 8 holds 6, so renumbering writes a new document
    // without moving the opened one.
    QCOMPARE(TableRows::query(db, "SELECT STOK_DOC_No, STOK_QTY FROM Stocks WHERE STOK_DOC_Type = 'BUY' ORDER BY STOK_ID"),
             (QStringList{"4|2", "7|3", "8|6"}));
}

// line is the index of the offending line, or -1 for a fault of the whole document.
void TestStockStore::badInputIsRefusedAndNothingIsLost_data()
{
    QTest::addColumn<StockDocument>("document");
    QTest::addColumn<StockSaveOutcome>("outcome");
    QTest::addColumn<int>("line");
    auto purchase = [](const QList<StockLine> &lines) { return doc(StockKind::Purchase, 1, lines); };
    const StockLine good{"7", "A", QString(), 1};
    QTest::newRow("unknown article") << purchase({good, {"99", "X", QString(), 1}}) << StockSaveOutcome::UnknownArticle << 1;
    QTest::newRow("article in letters") << purchase({{"abc", "X", QString(), 1}}) << StockSaveOutcome::UnknownArticle << 0;
    QTest::newRow("no article") << purchase({good, {QString(), "X", QString(), 1}}) << StockSaveOutcome::MissingArticle << 1;
    QTest::newRow("empty serial") << purchase({{"7", "  ", QString(), 1}}) << StockSaveOutcome::MissingSerial << 0;
    QTest::newRow("negative quantity") << purchase({{"7", "A", QString(), -2}}) << StockSaveOutcome::NoLines << 0;
    StockDocument zero = purchase({good});
    zero.number = 0;
    QTest::newRow("number 0") << zero << StockSaveOutcome::InvalidNumber << -1;
    StockDocument badDate = purchase({good});
    badDate.date = QStringLiteral("1405/13/40");
    QTest::newRow("date") << badDate << StockSaveOutcome::InvalidDate << -1;
    StockDocument noCustomer = doc(StockKind::Delivery, 1, {good});
    noCustomer.customerCode.clear();
    QTest::newRow("delivery without customer") << noCustomer << StockSaveOutcome::MissingCustomer << -1;
    StockDocument nobody = doc(StockKind::Delivery, 1, {good});
    nobody.customerCode = QStringLiteral("9999999999");
    QTest::newRow("customer matching nobody") << nobody << StockSaveOutcome::UnknownCustomer << -1;
    StockDocument guarantor = doc(StockKind::Delivery, 1, {good});
    guarantor.customerCode = QStringLiteral("3333333333");
    QTest::newRow("a guarantor's code") << guarantor << StockSaveOutcome::UnknownCustomer << -1;
    StockDocument quoted = doc(StockKind::Delivery, 1, {good});
    quoted.customerCode = QStringLiteral("1' OR '1'='1");
    // The quoted text matches no customer, so it is treated as a code like any other.
    QTest::newRow("quotes in the customer code") << quoted << StockSaveOutcome::UnknownCustomer << -1;
}

void TestStockStore::badInputIsRefusedAndNothingIsLost()
{
    QFETCH(StockDocument, document);
    QFETCH(StockSaveOutcome, outcome);
    QFETCH(int, line);
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // The stored document 1 of the kind, which a refused save must leave alone.
    store(db, doc(document.kind, 1, {{"8", "OLD", QStringLiteral("قبلی"), 4}}));
    const QStringList before = stocks(db);
    const StockSaveResult r = StockDocumentStore(db).save(document, 1);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.line, line);
    // Every refusal carries a message.
    QVERIFY(!r.message.isEmpty());
    QCOMPARE(stocks(db), before);
}

void TestStockStore::typedQuantities_data()
{
    QTest::addColumn<QString>("typed");
    // reason must appear within the message of a refused input.
    QTest::addColumn<qint64>("quantity"); // -1: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("whole") << "3" << qint64(3) << QString();
    // Blank input gives 0, the quantity that a save leaves out.
    QTest::newRow("empty") << "  " << qint64(0) << QString();
    // Grouping commas and Persian digits are accepted.
    QTest::newRow("grouped") << "1,200" << qint64(1200) << QString();
    QTest::newRow("persian digits") << "۱۲" << qint64(12) << QString();
    // The index passed is 1, and the expected message names row 2.
    QTest::newRow("fraction") << "2.5" << qint64(-1) << QStringLiteral("ردیف 2 باید عدد صحیح باشد");
    QTest::newRow("persian fraction") << "۲٫۵" << qint64(-1) << QStringLiteral("اعشاری");
    QTest::newRow("negative") << "-2" << qint64(-1) << QStringLiteral("نمی تواند منفی باشد");
    QTest::newRow("letters") << "دو" << qint64(-1) << QStringLiteral("عدد معتبر نیست");
    QTest::newRow("quote") << "2'" << qint64(-1) << QStringLiteral("عدد معتبر نیست");
}

void TestStockStore::typedQuantities()
{
    QFETCH(QString, typed);
    QFETCH(qint64, quantity);
    QFETCH(QString, reason);
    QString message;
    // The 1 is the line index the message refers to.
    const std::optional<qint64> q = StockDocumentStore::parseQuantity(typed, 1, &message);
    if (quantity < 0) {
        QVERIFY(!q);
        QVERIFY2(message.contains(reason), qPrintable(message));
    } else {
        QCOMPARE(q, std::optional<qint64>(quantity));
    }
}

void TestStockStore::typedDocumentNumbers_data()
{
    QTest::addColumn<QString>("typed");
    // Zero, negative, fractional, lettered and empty input are refused, and spaces around digits
    // are trimmed.
    QTest::addColumn<qint64>("number"); // 0: refused
    QTest::newRow("number") << " 12 " << qint64(12);
    QTest::newRow("persian") << "۱۲" << qint64(12);
    QTest::newRow("letters") << "12a" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("negative") << "-4" << qint64(0);
    QTest::newRow("fraction") << "4.5" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestStockStore::typedDocumentNumbers()
{
    QFETCH(QString, typed);
    QFETCH(qint64, number);
    QString message;
    const std::optional<qint64> n = StockDocumentStore::parseNumber(typed, &message);
    if (number == 0) {
        QVERIFY(!n);
        // Every refusal names the document number in its message.
        QVERIFY(message.contains(QStringLiteral("شماره سند")));
    } else {
        QCOMPARE(n, std::optional<qint64>(number));
    }
}

void TestStockStore::listsGroupDocumentsAndSumArticles()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // Article 8 is given two equal lines here, which matters for the opening and on-hand lists
    // below.
    store(db, doc(StockKind::Opening, 1, {{"7", "A", QString(), 10}, {"8", "F", QString(), 4}, {"8", "F", QString(), 4}}));
    store(db, doc(StockKind::Purchase, 1, {{"7", "A", QString(), 2}, {"7", "B", QString(), 3}}));
    store(db, doc(StockKind::Purchase, 2, {{"9", "C", QStringLiteral("آبی \"تیره\" O'Neil"), 5}}));
    store(db, doc(StockKind::Return, 1, {{"7", "A", QString(), 2}, {"7", "B", QString(), 2}}));
    store(db, doc(StockKind::Delivery, 1, {{"7", "A", QString(), 4}}));
    // A row whose article is not stored counts in its document but not in the lists by article.
    Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_Serial, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                 "VALUES (20, 'Z', 5, 55, 3, '1405/02/11', 'BUY')");

    KeyedTableModel *docs = StockFrameLists::open(StockFrameLists::Documents, db);
    // Rows group by type, number and date: opening 10 + 4 + 4 = 18, purchase 1 2 + 3 = 5, return 2
    // + 2 = 4 shown unsigned, and the row with the unknown article forms document 6 with 5.
    QCOMPARE(listed(docs), (QStringList{QStringLiteral("1|موجودی اول دوره|1|1405/02/10|18|FIRST"),
                                        QStringLiteral("2|خرید|1|1405/02/10|5|BUY"), QStringLiteral("3|خرید|2|1405/02/10|5|BUY"),
                                        QStringLiteral("4|برگشت از خرید|1|1405/02/10|4|BACK"),
                                        QStringLiteral("5|تحویل به مشتری|1|1405/02/10|4|DELIVERY"),
                                        QStringLiteral("6|خرید|3|1405/02/11|5|BUY")}));
    KeyedTableModel *returns = StockFrameLists::open(StockFrameLists::Returns, db);
    QCOMPARE(listed(returns), QStringList{"1|1|1405/02/10|4"});
    KeyedTableModel *opening = StockFrameLists::open(StockFrameLists::Opening, db);
    // The two equal lines of article 8 show as one line of 4.
    QCOMPARE(listed(opening), (QStringList{QStringLiteral("7|یخچال|1|1405/02/10|10|عدد"), QStringLiteral("8|فرش|1|1405/02/10|4|تخته")}));
    // 10 + 2 + 3 - 2 - 2 - 4 = 7 of article 7.
    KeyedTableModel *onHand = StockFrameLists::open(StockFrameLists::OnHand, db);
    // Article 8 still sums both of its lines to 8, and article 55 is absent since no such article
    // is stored.
    QCOMPARE(listed(onHand), (QStringList{QStringLiteral("1|7|یخچال|7|عدد"), QStringLiteral("2|8|فرش|8|تخته"),
                                          QStringLiteral("3|9|پارچه|5|متر")}));
    // Double quotes and an apostrophe in a comment are stored as typed.
    QCOMPARE(TableRows::query(db, "SELECT STOK_Comment FROM Stocks WHERE STOK_Serial = 'C'"), QStringList{QStringLiteral("آبی \"تیره\" O'Neil")});

    // The find bar's search of the documents list: by the name of the kind and by number.
    const QList<int> fields = docs->searchFields();
    // Four documents match: the three purchases and the return, whose kind name contains the
    // searched word.
    QCOMPARE(StockFrameLists::source(StockFrameLists::Documents).search(db, QStringLiteral("خرید"), false, fields).size(), 4);
    QCOMPARE(StockFrameLists::source(StockFrameLists::OnHand).search(db, QStringLiteral("فرش"), false, onHand->searchFields()).size(), 1);
    for (KeyedTableModel *m : {docs, returns, opening, onHand})
        delete m;

    // With no stock rows at all each list keeps its one empty row.
    Sql::run(db, "DELETE FROM Stocks");
    KeyedTableModel *empty = StockFrameLists::open(StockFrameLists::Documents, db);
    QVERIFY(empty->isEmptyList());
    QCOMPARE(empty->rowCount(), 1);
    QCOMPARE(empty->text(0, 0), QString());
    delete empty;
}

void TestStockStore::rowsWithoutNumberOrDateGroupAlike()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // Older files hold rows without a document number or date: rows missing the same values are
    // one document, and a missing value never matches a stored one.
    struct Row {
        int id;
        const char *type;
        QVariant number, date;
        int quantity;
    };
    const QVariant none;
    // Numbers and dates left null by a QVariant with no value are written as null in the rows
    // below.
    const QList<Row> rows = {{1, "BUY", 5, none, 2},   {2, "BUY", 5, none, 3},    {3, "BUY", 5, "1405/01/01", 4},
                             {4, "BUY", none, none, 1}, {5, "BUY", none, none, 6}, {6, "BACK", 5, none, -1},
                             {7, "FIRST", none, none, 3}, {8, "FIRST", none, none, 3}, {9, "FIRST", none, "1405/01/02", 3}};
    for (const Row &r : rows)
        Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                     "VALUES (?, ?, 7, ?, ?, ?)",
                 {r.id, r.quantity, r.number, r.date, QString::fromLatin1(r.type)});
    KeyedTableModel *docs = StockFrameLists::open(StockFrameLists::Documents, db);
    // Ids 1 and 2 share type, number and null date, giving 2 + 3 = 5. Id 3 has a date, so it
    // stands alone with 4. Ids 4 and 5, with everything null, give 7. Ids 7 and 8 give 6, and id 9
    // stands alone because of its date.
    QCOMPARE(listed(docs), (QStringList{QStringLiteral("1|خرید|5||5|BUY"), QStringLiteral("2|خرید|5|1405/01/01|4|BUY"),
                                        QStringLiteral("3|خرید|||7|BUY"), QStringLiteral("4|برگشت از خرید|5||1|BACK"),
                                        QStringLiteral("5|موجودی اول دوره|||6|FIRST"),
                                        QStringLiteral("6|موجودی اول دوره||1405/01/02|3|FIRST")}));
    delete docs;
    // Two opening rows alike in number, date and quantity are one line.
    KeyedTableModel *opening = StockFrameLists::open(StockFrameLists::Opening, db);
    // Ids 7 and 8 are equal in number, date and quantity, so they show as one line of 3, not 6.
    QCOMPARE(listed(opening), (QStringList{QStringLiteral("7|یخچال|||3|عدد"), QStringLiteral("7|یخچال||1405/01/02|3|عدد")}));
    delete opening;

    if (TestEnvironment::onServer()) {
        // A document's rows are found by a seek on type, number and date together, the rows
        // missing a value included, for the test of the first row and for the sum alike.
        // As many documents as a shop's: on a few rows the server rightly reads them through.
        const KeysetList list = StockFrameLists::keyset(StockFrameLists::Documents);
        // g / 3 puts three rows on each number and g % 30 spreads the dates; for example g = 7
        // gives number 2 and date 1405/02/7.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral(
            "INSERT INTO Stocks (STOK_ID, STOK_QTY, STOK_ART_Code, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
            "SELECT 100 + g, 1, 7, g / 3, '1405/02/' || (g % 30), 'BUY' FROM generate_series(1, 40000) g")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("ANALYZE")));
        // With sequential scans off, the plan shows whether an index can serve the query at all.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("SET enable_seqscan = off")));
        QString why;
        // Rebuilds the list's query from its keyset parts and asks for the server's plan; why
        // receives any reason the plan is not given.
        const QString plan = ServerPlan::of(db,
                                            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 ORDER BY %2, %1 LIMIT 50")
                                                .arg(list.keyColumn, list.sortColumn, list.columns.join(QStringLiteral(", ")),
                                                     list.base, list.filter),
                                            list.filterValues, &why);
        // Puts the session settings back before the plan is checked, so a failed assertion cannot
        // leave sequential scans off on this connection.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("RESET ALL")));
        // The correlated match on type, number and date must be an index condition at least twice,
        // once for the first-row test and once for the sum, and the all-null case must also be
        // found through the index.
        QVERIFY2(plan.count(QLatin1String(
                     "Index Cond: ((stok_doc_type = s.stok_doc_type) AND (stok_doc_no = s.stok_doc_no) AND (stok_doc_date = s.stok_doc_date)")) >= 2 &&
                     plan.contains(QLatin1String("Index Cond: ((stok_doc_type IS NULL) AND (stok_doc_no IS NULL) AND (stok_doc_date IS NULL)")),
                 qPrintable(plan + why));
    }
}

void TestStockStore::deletingADeliveryPutsTheGoodsBack()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    store(db, doc(StockKind::Purchase, 1, {{"7", "A", QString(), 3}}));
    store(db, doc(StockKind::Delivery, 1, {{"7", "A", QString(), 3}}));
    StockDocumentStore s(db);
    QCOMPARE(s.onHand("7", "A"), qint64(0));
    // remove takes the stored type code and returns the number of rows deleted, here the single
    // delivery row.
    QCOMPARE(s.remove(QStringLiteral("DELIVERY"), 1), 1);
    QCOMPARE(s.onHand("7", "A"), qint64(3));
    QVERIFY(!s.exists(StockKind::Delivery, 1));
    // A second remove finds nothing and returns 0.
    QCOMPARE(s.remove(QStringLiteral("DELIVERY"), 1), 0);
    // Only the purchase row remains, so its 3 are on hand again.
    QCOMPARE(stocks(db), QStringList{"1|7|A||3||1|1405/02/10|BUY"});
}

QTEST_MAIN(TestStockStore)
#include "tst_stockstore.moc"
