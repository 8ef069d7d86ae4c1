/*
 * Tests how a typed StockDocumentDraft becomes a StockDocument and back, and how
 * StockDocumentSaving stores drafts while a second connection writes to the same database. Refusal
 * rows check the outcome, the offending line index (0-based, -1 for a document field) and a phrase
 * of the message. The saving tests seed one customer and two articles, then use OtherDesk as a
 * second desk: a proposed number taken by that desk moves to the next free one, a typed number
 * taken by it is refused, and a delivery shortfall is asked about while that desk can still write.
 */
#include "TableRows.h"
#include "TestEnvironment.h"
#include "data/WorkerConnection.h"
#include "data/AppFolders.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/TDM.h"
#include "stock/StockDocumentDraft.h"
#include "stock/StockDocumentSaving.h"
#include "stock/StockDocumentStore.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

// These declarations let QTest data columns and QFETCH carry the stock types.
Q_DECLARE_METATYPE(StockKind)
Q_DECLARE_METATYPE(StockSaveOutcome)
Q_DECLARE_METATYPE(StockDocumentDraft)

namespace {
// The same code that seed stores as a customer, so deliveries point at an existing customer.
const QString kCustomer = QStringLiteral("2222222222");
const QString kDate = QStringLiteral("1405/02/10");

// Customer 2222222222 and articles 7 and 8 are the rows that the saved drafts refer to.
void seed(const QSqlDatabase &db)
{
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (2222222222, 'زهرا', 'احمدی', 'CUSTOMER')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (7, 'یخچال', 'عدد')");
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (8, 'فرش', 'تخته')");
}

// Only a delivery gets kCustomer, so drafts of every other kind start with an empty customer code.
StockDocumentDraft draft(StockKind kind, const QString &number, const QList<StockDraftLine> &lines)
{
    StockDocumentDraft d(kind);
    d.numberText = number;
    d.date = kDate;
    if (kind == StockKind::Delivery)
        d.customerCode = kCustomer;
    d.lines = lines;
    return d;
}

// A connection of its own to the program's file, as another desk has.
// A second desk on the same database: the file, or the server's database.
class OtherDesk
{
public:
    // Opens its own WorkerConnection on the database name of TDM's current connection; qFatal
    // stops the whole run when it cannot open, since the tests that follow rely on two live desks.
    OtherDesk() : m_connection(TDM::instance().db().databaseName())
    {
        if (!m_connection.isOpen())
            qFatal("second desk could not open the database");
    }
    // The handle is valid only while this OtherDesk, and so its connection, lives.
    QSqlDatabase db() const { return m_connection.db(); }

private:
    WorkerConnection m_connection;
};

// Each stored stock row as "type|number|serial|quantity" in STOK_ID order, compared against texts
// such as "BUY|1|THEIRS|5".
QStringList documentRows(const QSqlDatabase &db)
{
    return TableRows::query(db, "SELECT STOK_DOC_Type, STOK_DOC_No, STOK_Serial, STOK_QTY FROM Stocks ORDER BY STOK_ID");
}
} // namespace

class TestStockDraft : public QObject
{
    Q_OBJECT
private slots:
    void refusedDraftsNameTheFieldOrLine_data();
    void refusedDraftsNameTheFieldOrLine();
    void typedDraftBecomesTheStoredDocument();
    void openedDocumentComesBackAsTyped();
    void onlyAnUntouchedProposedNumberMayMoveOn();
    void proposedNumberTakenByAnotherDeskMovesOn();
    void typedNumberTakenByAnotherDeskIsRefused();
    void deliveryShortfallIsAskedWithNoLockHeld();
};

void TestStockDraft::refusedDraftsNameTheFieldOrLine_data()
{
    QTest::addColumn<StockDocumentDraft>("input");
    QTest::addColumn<StockSaveOutcome>("outcome");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("says");

    // Article 7, serial SN-1, quantity 1: a line that passes every check, so each row below breaks
    // exactly one thing.
    const StockDraftLine good{"7", "SN-1", QString(), "1", QString()};
    QTest::newRow("number with text") << draft(StockKind::Purchase, "12x", {good}) << StockSaveOutcome::InvalidNumber << -1
                                      << QStringLiteral("شماره سند");
    QTest::newRow("number zero") << draft(StockKind::Return, "0", {good}) << StockSaveOutcome::InvalidNumber << -1
                                 << QStringLiteral("شماره سند");
    // problem.line counts from 0 while the message counts from 1: index 1 is "ردیف 2".
    QTest::newRow("fraction on line 2") << draft(StockKind::Purchase, "1", {good, {"8", "R1", QString(), "2.5", QString()}})
                                        << StockSaveOutcome::InvalidQuantity << 1 << QStringLiteral("ردیف 2 باید عدد صحیح");
    QTest::newRow("negative on line 1") << draft(StockKind::Opening, "1", {{"7", "A", QString(), "-3", QString()}})
                                        << StockSaveOutcome::InvalidQuantity << 0 << QStringLiteral("ردیف 1 نمی تواند منفی");
    QTest::newRow("text quantity on line 3")
        << draft(StockKind::Purchase, "1", {good, good, {"7", "B", QString(), "دو", QString()}}) << StockSaveOutcome::InvalidQuantity
        << 2 << QStringLiteral("ردیف 3");
    QTest::newRow("serial missing on line 2") << draft(StockKind::Purchase, "1", {good, {"8", " ", QString(), "1", QString()}})
                                              << StockSaveOutcome::MissingSerial << 1 << QStringLiteral("ردیف 2");
    QTest::newRow("article missing on line 1") << draft(StockKind::Purchase, "1", {{"", "A", QString(), "4", QString()}})
                                               << StockSaveOutcome::MissingArticle << 0 << QStringLiteral("ردیف 1");
    // One line has an empty quantity and the other a zero one; with no line of a positive quantity
    // the draft has no lines at all, and the line index is -1.
    QTest::newRow("only empty lines") << draft(StockKind::Purchase, "1", {{"7", "A", QString(), "", QString()}, {"8", "B", QString(), "0", QString()}})
                                      << StockSaveOutcome::NoLines << -1 << QStringLiteral("هیچ ردیفی");
    StockDocumentDraft noCustomer = draft(StockKind::Delivery, "12x", {good});
    // A code of only spaces counts as missing, so the code is trimmed before the check.
    noCustomer.customerCode = QStringLiteral("  ");
    // The customer is asked for before anything else of a delivery.
    QTest::newRow("delivery without customer") << noCustomer << StockSaveOutcome::MissingCustomer << -1 << QStringLiteral("کدمشتری");
    StockDocumentDraft badDate = draft(StockKind::Purchase, "1", {good});
    // Month 13 and day 40 are out of range, so the date is refused.
    badDate.date = QStringLiteral("1405/13/40");
    QTest::newRow("date") << badDate << StockSaveOutcome::InvalidDate << -1 << QStringLiteral("تاریخ");
}

void TestStockDraft::refusedDraftsNameTheFieldOrLine()
{
    QFETCH(StockDocumentDraft, input);
    QFETCH(StockSaveOutcome, outcome);
    QFETCH(int, line);
    QFETCH(QString, says);
    StockSaveResult problem;
    // document() returns an empty optional on refusal and fills problem with the outcome, line and
    // message.
    QVERIFY(!input.document(&problem));
    QCOMPARE(problem.outcome, outcome);
    QCOMPARE(problem.line, line);
    QVERIFY2(problem.message.contains(says), qPrintable(problem.message));
}

void TestStockDraft::typedDraftBecomesTheStoredDocument()
{
    // Persian digits and grouped numbers as typed; the customer only for a delivery; lines kept in order.
    StockDocumentDraft d = draft(StockKind::Delivery, QStringLiteral("۱۲"),
                                 {{" 7 ", " SN-1 ", QStringLiteral(" سفید "), QStringLiteral("۳"), "عدد"},
                                  {"8", "R1", QString(), QString(), "تخته"},
                                  {"8", "R2", QString(), QStringLiteral("1,200"), "تخته"}});
    StockSaveResult problem;
    const std::optional<StockDocument> doc = d.document(&problem);
    QVERIFY2(doc, qPrintable(problem.message));
    // The Persian digits "۱۲" are read as 12.
    QCOMPARE(doc->number, qint64(12));
    QCOMPARE(doc->customerCode, kCustomer);
    // Article, serial and the third field are trimmed, "۳" gives 3, an empty quantity gives 0,
    // "1,200" gives 1200; the scale text is not part of StockLine.
    const QList<StockLine> expected{{"7", "SN-1", QStringLiteral("سفید"), 3}, {"8", "R1", QString(), 0}, {"8", "R2", QString(), 1200}};
    QCOMPARE(doc->lines, expected);

    StockDocumentDraft purchase = draft(StockKind::Purchase, "5", {{"7", "A", QString(), "1", QString()}});
    purchase.customerCode = kCustomer; // left over; a purchase has no customer
    QVERIFY(purchase.document(nullptr)->customerCode.isEmpty());
}

void TestStockDraft::openedDocumentComesBackAsTyped()
{
    StockDocument stored;
    stored.kind = StockKind::Return;
    stored.number = 4;
    stored.date = kDate;
    stored.lines = {{"7", "A", QStringLiteral("شکسته"), 2}, {"8", "B", QString(), 11}};
    // opened() turns each quantity back into text and fills each line's scale from the lookup,
    // here "عدد" for article 7 and "تخته" otherwise.
    const StockDocumentDraft d = StockDocumentDraft::opened(stored, [](const QString &code) { return code == "7" ? "عدد" : "تخته"; });
    QCOMPARE(d.openedNumber(), std::optional<qint64>(4));
    QCOMPARE(d.numberText, QStringLiteral("4"));
    const QList<StockDraftLine> expected{{"7", "A", QStringLiteral("شکسته"), "2", "عدد"}, {"8", "B", QString(), "11", "تخته"}};
    QCOMPARE(d.lines, expected);
    // Converting the opened draft back gives the stored number, date and lines unchanged.
    const StockDocument back = *d.document(nullptr);
    QCOMPARE(back.number, stored.number);
    QCOMPARE(back.date, stored.date);
    QCOMPARE(back.lines, stored.lines);
}

void TestStockDraft::onlyAnUntouchedProposedNumberMayMoveOn()
{
    // A draft stays Proposed while its number text parses to the proposed number, so the Persian
    // "۷" still counts as 7, while 8 makes it AsTyped.
    StockDocumentDraft fresh = StockDocumentDraft::proposed(StockKind::Purchase, 7, kDate);
    QCOMPARE(fresh.numbering(), StockNumbering::Proposed);
    fresh.numberText = QStringLiteral("۷"); // the same number, typed again
    QCOMPARE(fresh.numbering(), StockNumbering::Proposed);
    fresh.numberText = QStringLiteral("8");
    QCOMPARE(fresh.numbering(), StockNumbering::AsTyped);

    StockDocument stored;
    stored.kind = StockKind::Purchase;
    stored.number = 7;
    // An opened document's number is always AsTyped, so it is never moved to another number.
    QCOMPARE(StockDocumentDraft::opened(stored, {}).numbering(), StockNumbering::AsTyped);
}

void TestStockDraft::proposedNumberTakenByAnotherDeskMovesOn()
{
    TestEnvironment env;
    seed(env.db());
    // A return numbered 1 is stored first, so the purchase numbering below shows that kinds are
    // numbered apart.
    StockDocumentStore(env.db()).save(*draft(StockKind::Return, "1", {{"7", "X", QString(), "1", QString()}}).document(nullptr), std::nullopt);

    // Both desks open a new purchase under the same proposed number; the other desk saves first.
    const qint64 proposed = StockDocumentStore(env.db()).proposeNumber(StockKind::Purchase);
    QCOMPARE(proposed, qint64(1)); // numbered per kind: the return does not count
    StockDocumentDraft mine = StockDocumentDraft::proposed(StockKind::Purchase, proposed, kDate);
    mine.lines = {{"7", "MINE", QString(), "2", QString()}};
    OtherDesk other;
    StockDocumentDraft theirs = StockDocumentDraft::proposed(StockKind::Purchase, proposed, kDate);
    theirs.lines = {{"8", "THEIRS", QString(), "5", QString()}};
    // An empty question callback is passed; the first save keeps number 1 and gives no notice.
    const StockDocumentSaving::Outcome first = StockDocumentSaving::save(other.db(), theirs, {});
    QVERIFY2(first.result.saved(), qPrintable(first.result.message));
    QCOMPARE(first.result.number, qint64(1));
    QVERIFY(first.notice.isEmpty());

    // Number 1 is now taken by the other desk; since mine is still Proposed it moves to 2, and the
    // notice names both numbers.
    const StockDocumentSaving::Outcome second = StockDocumentSaving::save(env.db(), mine, {});
    QVERIFY2(second.result.saved(), qPrintable(second.result.message));
    QCOMPARE(second.result.number, qint64(2));
    QVERIFY2(second.notice.contains(QStringLiteral("شماره 1")) && second.notice.contains(QStringLiteral("شماره 2")),
             qPrintable(second.notice));
    // The other desk's document is whole; nothing was stored twice.
    QCOMPARE(documentRows(env.db()), (QStringList{"BACK|1|X|-1", "BUY|1|THEIRS|5", "BUY|2|MINE|2"}));
}

void TestStockDraft::typedNumberTakenByAnotherDeskIsRefused()
{
    TestEnvironment env;
    seed(env.db());
    OtherDesk other;
    StockDocumentDraft theirs = StockDocumentDraft::proposed(StockKind::Opening, 1, kDate);
    // Changing the text from the proposed 1 to 5 makes their number AsTyped.
    theirs.numberText = QStringLiteral("5");
    theirs.lines = {{"8", "THEIRS", QString(), "5", QString()}};
    QVERIFY(StockDocumentSaving::save(other.db(), theirs, {}).result.saved());

    // A number the user typed is the user's choice: it is refused, never moved, never stored twice.
    StockDocumentDraft mine = StockDocumentDraft::proposed(StockKind::Opening, 1, kDate);
    mine.numberText = QStringLiteral("5");
    mine.lines = {{"7", "MINE", QString(), "2", QString()}};
    // Mine also typed 5, already stored by the other desk, so the save ends with NumberTaken and a
    // message that names 5.
    const StockDocumentSaving::Outcome refused = StockDocumentSaving::save(env.db(), mine, {});
    QCOMPARE(refused.result.outcome, StockSaveOutcome::NumberTaken);
    QVERIFY(refused.result.message.contains(QStringLiteral("5")));
    // Only the other desk's opening document is stored; mine added no row.
    QCOMPARE(documentRows(env.db()), QStringList{"FIRST|5|THEIRS|5"});
}

void TestStockDraft::deliveryShortfallIsAskedWithNoLockHeld()
{
    TestEnvironment env;
    seed(env.db());
    // One unit of SN-1 of article 7 is bought, so 1 is on hand before the delivery.
    StockDocumentStore(env.db()).save(*draft(StockKind::Purchase, "1", {{"7", "SN-1", QString(), "1", QString()}}).document(nullptr),
                                      std::nullopt);
    OtherDesk other;
    StockDocumentDraft delivery = StockDocumentDraft::proposed(StockKind::Delivery, 1, kDate);
    delivery.customerCode = kCustomer;
    // Delivering 3 against 1 on hand is a shortfall, which makes the save ask the question.
    delivery.lines = {{"7", "SN-1", QString(), "3", QString()}};

    // The same draft is saved once per answer: first declined, then accepted.
    for (const bool yes : {false, true}) {
        QStringList asked;
        bool otherDeskWrote = false;
        // The callback receives the question text, and its return value is the user's answer.
        const StockDocumentSaving::Outcome out = StockDocumentSaving::save(env.db(), delivery, [&](const QString &question) {
            asked << question;
            // While the user thinks, another desk must be able to write at once.
            QSqlDatabase db = other.db();
            // No waiting: a lock still held would fail the write at once.
            if (!QSqlQuery(db).exec(SqlDialect::of(db).isServer() ? QStringLiteral("SET lock_timeout = 1")
                                                                   : QStringLiteral("PRAGMA busy_timeout = 0")))
                qFatal("the other desk's wait could not be turned off");
            // The update changes nothing but is still a write, so it succeeds only if the saving
            // desk holds no lock while asking.
            Sql::run(db, "UPDATE Articles SET ART_Name = ART_Name WHERE ART_Code = 8");
            otherDeskWrote = true;
            return yes;
        });
        // Each save asks exactly once, naming the line and the serial.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("ردیف 1")) && asked.first().contains(QStringLiteral("SN-1")),
                 qPrintable(asked.first()));
        QVERIFY(otherDeskWrote);
        // A declined question is reported through declined, while result.saved() is still true.
        QCOMPARE(out.declined, !yes);
        QCOMPARE(out.result.saved(), true);
        // Declined: the on-hand count stays 1. Accepted: 1 - 3 = -2.
        QCOMPARE(StockDocumentStore(env.db()).onHand("7", "SN-1"), yes ? qint64(-2) : qint64(1));
    }
}

QTEST_MAIN(TestStockDraft)
#include "tst_stockdraft.moc"
