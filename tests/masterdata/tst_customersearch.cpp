// The customers' search through the full-text index against LIKE over the folded texts of the
// listed rows, on seeded random data written through the store.
#include "ServerPlan.h"
#include "TestEnvironment.h"
#include "common/SearchFold.h"
#include "data/DatabaseSchema.h"
#include "data/ServerDatabase.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/SqlTransaction.h"
#include "masterdata/CustomerListStore.h"
#include "masterdata/CustomerSearchIndex.h"
#include "masterdata/CustomerStore.h"
#include "lists/ListSql.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// Texts as a shop stores and types them: Persian letters and their Arabic look-alikes, digits of
// three scripts, half-spaces, marks and tatweel, ASCII of both cases, and what LIKE and FTS5
// read as syntax. Few letters, so that short and long texts match often.
class TextGen
{
public:
    explicit TextGen(quint64 seed) : m_state(seed) {}
    quint64 below(quint64 n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (m_state >> 33) % n;
    }
    QString text(int minLength, int maxLength)
    {
        static const QString letters = QStringLiteral("یيىکكمرد ۱1١۲2٢aA%_\"\u200C\u200F\u0640\u064E");
        QString t;
        const int n = minLength + int(below(quint64(maxLength - minLength + 1)));
        for (int i = 0; i < n; ++i)
            t += letters.at(qsizetype(below(quint64(letters.size()))));
        return t;
    }
    // A national code with a valid check digit.
    QString nationalCode()
    {
        QString d;
        int sum = 0;
        for (int i = 0; i < 9; ++i) {
            const int digit = int(below(10));
            d += QChar(u'0' + digit);
            sum += (10 - i) * digit;
        }
        const int r = sum % 11;
        return d + QChar(u'0' + (r < 2 ? r : 11 - r));
    }
    PersonData person(const QString &code)
    {
        PersonData p;
        p.Code = code;
        for (QString *f : {&p.Sex, &p.Name, &p.Family, &p.Father, &p.BirthCity, &p.ID, &p.Tel1, &p.Tel2, &p.Tel3, &p.Mobile1,
                           &p.Mobile2, &p.Mobile3, &p.HomePost, &p.HomeAddress, &p.WorkName, &p.WorkTel, &p.WorkFax,
                           &p.WorkAddress, &p.Work})
            *f = text(0, 9).trimmed();
        return p;
    }

private:
    quint64 m_state;
};

// The listed rows' shown texts, folded with and without case, in tables of the test's own.
QList<ListRow> foldListed(const QSqlDatabase &db)
{
    const QList<ListRow> rows = CustomerListStore::keyset().fromStart(db, 0, 100000);
    // Run as it is: a server prepares no table's creation.
    QSqlQuery(db).exec(QStringLiteral("CREATE TEMP TABLE folded (n INTEGER, field INTEGER, t TEXT, tcase TEXT)"));
    for (int i = 0; i < rows.size(); ++i)
        for (int f = 0; f < rows.at(i).texts.size(); ++f)
            Sql::run(db, QStringLiteral("INSERT INTO folded VALUES (?, ?, ?, ?)"),
                     {i, f, SearchFold::fold(rows.at(i).texts.at(f)), SearchFold::fold(rows.at(i).texts.at(f), Qt::CaseSensitive)});
    return rows;
}

// What LIKE (or instr, with case) finds among those texts: positions in list order. A text that
// folds to nothing finds nothing, as an empty one does.
QList<ListPosition> byLike(const QSqlDatabase &db, const QList<ListRow> &rows, const QString &text, bool matchCase,
                           const QList<int> &fields)
{
    QList<ListPosition> found;
    const QString folded = SearchFold::fold(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (folded.isEmpty())
        return found;
    QVariantList values;
    const QString where = ListSql::containsClause({matchCase ? QStringLiteral("tcase") : QStringLiteral("t")}, folded, matchCase,
                                                  values, SqlDialect::of(db));
    QStringList in;
    for (int f : fields)
        in << QString::number(f);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DISTINCT n FROM folded WHERE field IN (%1) AND %2 ORDER BY n").arg(in.join(QLatin1Char(',')), where));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("reference query failed");
    while (q.next())
        found << rows.at(q.value(0).toInt()).position;
    return found;
}

QList<qint64> keys(const QList<ListPosition> &positions)
{
    QList<qint64> k;
    for (const ListPosition &p : positions)
        k << p.key;
    return k;
}

// The match a walk from row `from` (-1: none) should reach among the expected ones (as rows of the
// list, in order), wrapping around; -1 when there are none.
int expectedNearest(const QList<int> &hits, int from, bool forward, bool inclusive)
{
    if (hits.isEmpty())
        return -1;
    if (from < 0)
        return forward ? hits.first() : hits.last();
    if (forward) {
        for (int h : hits)
            if (h > from || (inclusive && h == from))
                return h;
        return hits.first();
    }
    for (auto it = hits.crbegin(); it != hits.crend(); ++it)
        if (*it < from || (inclusive && *it == from))
            return *it;
    return hits.last();
}

QList<int> shownFields()
{
    QList<int> fields;
    for (const KeyedTableModel::Column &c : CustomerListStore::listColumns())
        if (!c.hidden && !c.unsearched)
            fields << c.field;
    return fields;
}
} // namespace

class CustomerSearchTest : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithLikeOnFoldedText()
    {
        TestEnvironment env;
        TextGen gen(20261213);
        CustomerStore store(env.db());
        QStringList codes;
        for (int i = 0; i < 160; ++i) {
            CustomerData d;
            d.Customer = gen.person(gen.nationalCode());
            // A guarantor's texts are not the list's: never found.
            d.Guarantors << gen.person(gen.nationalCode());
            store.save(d);
            codes << d.Customer.Code;
        }
        // Edits rewrite the rows (new rowids), deletes remove them: the index follows both.
        for (int i = 0; i < 40; ++i) {
            CustomerData d = store.load(codes.at(i));
            d.Customer = gen.person(codes.at(i));
            store.save(d);
        }
        for (int i = 40; i < 60; ++i)
            store.removeCustomer(codes.at(i));

        const QList<int> shown = shownFields();
        const QList<int> names = {2, 3};
        const QList<ListRow> rows = foldListed(env.db());
        QHash<qint64, int> rowOfKey;
        for (int i = 0; i < rows.size(); ++i)
            rowOfKey.insert(rows.at(i).position.key, i);
        // The first-hit path: from the first, last, a few random rows and none, both ways, the
        // start's row itself included or not, it lands where the whole search's matches say.
        auto checkNearest = [&](const QString &text, bool matchCase, const QList<int> &fields, const QList<qint64> &expected) {
            QList<int> hitRows;
            for (qint64 k : expected)
                hitRows << rowOfKey.value(k);
            const bool served = !matchCase && SearchFold::fold(text).toUcs4().size() >= 3 && !SqlDialect::of(env.db()).isServer();
            const QList<int> starts = {-1, 0, int(rows.size()) - 1, int(gen.below(quint64(rows.size()))),
                                       hitRows.isEmpty() ? 1 : hitRows.at(qsizetype(gen.below(quint64(hitRows.size()))))};
            for (int from : starts)
                for (bool forward : {true, false})
                    for (bool inclusive : {true, false}) {
                        ListSearchStart start{from >= 0 ? std::optional(rows.at(from).position) : std::nullopt, from, forward, inclusive};
                        const ListNearestHit hit = CustomerSearchIndex::nearest(env.db(), text, matchCase, fields, start);
                        const int want = expectedNearest(hitRows, from, forward, inclusive);
                        // The text last: a "%" in it is no placeholder then.
                        const QString where = QStringLiteral("case %1, %2 fields, from row %3, forward %4, inclusive %5: \"")
                                                  .arg(matchCase)
                                                  .arg(fields.size())
                                                  .arg(from)
                                                  .arg(forward)
                                                  .arg(inclusive) +
                                              text + QLatin1Char('"');
                        if (hit.outcome == ListNearestHit::Outcome::Unknown) {
                            if (served)
                                QFAIL(qPrintable(where + QStringLiteral(": not found by the quick path")));
                            continue;
                        }
                        if (hit.outcome == ListNearestHit::Outcome::None) {
                            if (want >= 0)
                                QFAIL(qPrintable(where + QStringLiteral(": none found, row %1 expected").arg(want)));
                            continue;
                        }
                        const int gotRow = rowOfKey.value(hit.position.key, -1);
                        if (want < 0 || gotRow != want || (hit.row >= 0 && hit.row != want))
                            QFAIL(qPrintable(where + QStringLiteral(": row %1 (counted %2), %3 expected").arg(gotRow).arg(hit.row).arg(want)));
                        QCOMPARE(KeysetList::compare(hit.position, rows.at(gotRow).position), 0);
                    }
        };
        auto check = [&](const QString &text) {
            for (bool matchCase : {false, true})
                for (const QList<int> &fields : {shown, names}) {
                    const QList<qint64> expected = keys(byLike(env.db(), rows, text, matchCase, fields));
                    const QList<qint64> got = keys(CustomerListStore::search(env.db(), text, matchCase, fields));
                    if (got != expected)
                        QFAIL(qPrintable(QStringLiteral("\"%1\" (case %2, %3 fields): %4 found, %5 expected")
                                             .arg(text)
                                             .arg(matchCase)
                                             .arg(fields.size())
                                             .arg(got.size())
                                             .arg(expected.size())));
                    checkNearest(text, matchCase, fields, expected);
                }
        };
        auto checkRandomTexts = [&](int count) {
            for (int i = 0; i < count; ++i) {
                // Half from the stored texts (so long texts match too), half made up; 1 to 6 characters.
                const CustomerData d = store.load(codes.at(int(gen.below(40))));
                const QString stored = d.Customer.Name + d.Customer.Family + d.Customer.Mobile1;
                const int length = 1 + int(gen.below(6));
                const QString text = i % 2 == 0 && stored.size() > length
                                         ? stored.mid(qsizetype(gen.below(quint64(stored.size() - length))), length)
                                         : gen.text(length, length);
                check(text);
                if (QTest::currentTestFailed())
                    return;
            }
        };
        checkRandomTexts(400);
        // Texts found everywhere and nowhere: the walk's wrap and its end.
        for (const QString &text : {QStringLiteral("xyzw"), QStringLiteral("%%%")})
            check(text);
        if (QTest::currentTestFailed())
            return;
        if (SqlDialect::of(env.db()).isServer()) {
            // A server without pg_trgm has no trigram index: the search reads the table and finds the same.
            QVERIFY(ServerDatabase::hasTrigramIndexes(env.db()));
            QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("DROP INDEX ") +
                                   DatabaseSchema::trigramIndexName(DatabaseSchema::searchTables().constFirst())));
            checkRandomTexts(150);
        }
        // What the migration builds is what the store kept.
        const QList<qint64> before = keys(CustomerListStore::search(env.db(), QStringLiteral("ید"), false, shown));
        CustomerSearchIndex::rebuild(env.db());
        QCOMPARE(keys(CustomerListStore::search(env.db(), QStringLiteral("ید"), false, shown)), before);
        QVERIFY(!before.isEmpty());
    }

    // On the server a search of three characters or more is looked up by trigram, not by reading
    // every customer's texts (with sequential reads ruled out the plan must still find a way).
    void serverSearchGoesThroughTheTrigramIndex()
    {
        TestEnvironment env;
        if (!SqlDialect::of(env.db()).isServer())
            QSKIP("the SQLite file searches through its FTS5 index, checked by the other cases");
        CustomerStore store(env.db());
        CustomerData d;
        d.Customer.Code = QStringLiteral("0012345679");
        d.Customer.Name = QStringLiteral("مهرداد");
        d.Customer.Family = QStringLiteral("Karimi");
        store.save(d);
        QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("BEGIN")));
        QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("SET LOCAL enable_seqscan = off")));
        const QList<int> names = {2, 3};
        // The statement the store runs, as the server plans it.
        for (const QString &text : {QStringLiteral("karim"), QStringLiteral("هردا")}) {
            const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
            QString why;
            const QString plan = ServerPlan::of(
                env.db(),
                QStringLiteral("SELECT s.rowid FROM CustomerSearch s WHERE %1 LIKE ? AND (s.CUST_Name LIKE ? OR s.CUST_Family LIKE ?)")
                    .arg(DatabaseSchema::searchTextExpression(DatabaseSchema::searchTables().constFirst(), QStringLiteral("s."))),
                {pattern, pattern, pattern}, &why);
            QVERIFY2(plan.contains(DatabaseSchema::trigramIndexName(DatabaseSchema::searchTables().constFirst()).toLower()),
                     qPrintable(plan + why));
            QCOMPARE(CustomerListStore::search(env.db(), text, false, names).size(), 1);
        }
        QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("ROLLBACK")));
    }

    // The find bar's search runs on a worker's own connection to the same database, on either engine.
    void workerSearchesTheSameDatabase()
    {
        TestEnvironment env;
        CustomerStore store(env.db());
        for (const auto &[code, family] : {std::pair{QStringLiteral("0012345679"), QStringLiteral("کریمی")},
                                           std::pair{QStringLiteral("0023456781"), QStringLiteral("رضایی")},
                                           std::pair{QStringLiteral("0034567892"), QStringLiteral("کریمیان")}}) {
            CustomerData d;
            d.Customer.Code = code;
            d.Customer.Name = QStringLiteral("علی");
            d.Customer.Family = family;
            store.save(d);
        }
        std::unique_ptr<KeyedTableModel> model(CustomerListStore(env.db()).openList(nullptr));
        QSignalSpy finished(model.get(), &KeyedTableModel::searchFinished);
        const quint64 ticket = model->startSearch(QStringLiteral("كريمي"), false, 0);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.last().at(0).toULongLong(), ticket);
        const KeyedTableModel::SearchStep first = model->firstStep();
        QCOMPARE(first.count, 2);
        QCOMPARE(first.row, 0);
        QCOMPARE(model->step(first.row, true, false).row, 2);
    }

    // Past its first few hundred rows the walk asks the index by rowid range while the rowids
    // follow the list's order, and for every matching rowid at once when they lie scattered (as
    // after imports and edits): either way it lands where the whole search puts the next match.
    void nearestAgreesWithTheWholeSearch_data()
    {
        QTest::addColumn<bool>("scattered");
        QTest::newRow("rowids in list order") << false;
        QTest::newRow("rowids scattered") << true;
    }
    void nearestAgreesWithTheWholeSearch()
    {
        QFETCH(bool, scattered);
        TestEnvironment env;
        if (SqlDialect::of(env.db()).isServer())
            QSKIP("the server answers with the whole search");
        TextGen gen(1405);
        const int n = 1500;
        QList<int> order;
        for (int i = 0; i < n; ++i)
            order << i;
        for (int i = n - 1; i > 0 && scattered; --i)
            order.swapItemsAt(i, int(gen.below(quint64(i + 1))));
        SqlTransaction tx(env.db());
        for (int i = 0; i < n; ++i) {
            const qint64 code = 1000 + i;
            Sql::run(env.db(),
                     QStringLiteral("INSERT INTO Customers (rowid, CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (?, ?, ?, ?, ?)"),
                     {scattered ? qint64(order.at(i)) * 9 + 7 : qint64(i) + 7, code, gen.text(3, 9),
                      gen.text(3, 9) + QStringLiteral(" q%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("CUSTOMER")});
            CustomerSearchIndex::add(env.db(), code);
        }
        tx.commit();
        const QList<ListRow> rows = CustomerListStore::keyset().fromStart(env.db(), 0, n + 1);
        QCOMPARE(rows.size(), n);
        const QList<int> fields = shownFields();
        for (int i = 0; i < 150; ++i) {
            // Long texts are rare here: the walk goes far before it meets one, or never does.
            const QString text = gen.text(3, 5);
            if (SearchFold::fold(text).toUcs4().size() < 3)
                continue; // too short once folded: the whole search answers those
            const QList<ListPosition> hits = CustomerListStore::search(env.db(), text, false, fields);
            QHash<qint64, int> rowOfKey;
            for (int r = 0; r < n; ++r)
                rowOfKey.insert(rows.at(r).position.key, r);
            QList<int> hitRows;
            for (const ListPosition &h : hits)
                hitRows << rowOfKey.value(h.key);
            const int from = int(gen.below(quint64(n)));
            for (bool forward : {true, false}) {
                const ListNearestHit hit = CustomerSearchIndex::nearest(env.db(), text, false, fields,
                                                                        {rows.at(from).position, from, forward, false});
                const int want = expectedNearest(hitRows, from, forward, false);
                if (want < 0) {
                    QCOMPARE(int(hit.outcome), int(ListNearestHit::Outcome::None));
                    continue;
                }
                QCOMPARE(int(hit.outcome), int(ListNearestHit::Outcome::Found));
                QCOMPARE(hit.position.key, rows.at(want).position.key);
                if (hit.row >= 0)
                    QCOMPARE(hit.row, qint64(want));
            }
        }
        // A text only one row has, from either end: wherever the row stands in the walk's batches
        // (its first or last rowid, its first or last row), the walk stops there.
        for (int i = 0; i < n; ++i) {
            const QString text = QStringLiteral("q%1").arg(i, 5, 10, QLatin1Char('0'));
            const int want = i; // the codes, and so the rows, follow i
            for (bool forward : {true, false}) {
                const ListNearestHit hit = CustomerSearchIndex::nearest(env.db(), text, false, fields, {std::nullopt, -1, forward, true});
                QCOMPARE(int(hit.outcome), int(ListNearestHit::Outcome::Found));
                QCOMPARE(hit.position.key, rows.at(want).position.key);
            }
        }
        // A text that only a customer far beyond the others has: walking to it could cross every
        // customer, so the whole search (quick for so few) answers instead.
        if (scattered) {
            Sql::run(env.db(), QStringLiteral("INSERT INTO Customers (rowid, CUST_Code, CUST_Name, CUST_Type) VALUES (?, ?, ?, ?)"),
                     {qint64(50000000), qint64(999999), QStringLiteral("zzqq"), QStringLiteral("CUSTOMER")});
            CustomerSearchIndex::add(env.db(), qint64(999999));
            const ListNearestHit far = CustomerSearchIndex::nearest(env.db(), QStringLiteral("zzqq"), false, fields, {});
            QCOMPARE(int(far.outcome), int(ListNearestHit::Outcome::Unknown));
            QCOMPARE(CustomerListStore::search(env.db(), QStringLiteral("zzqq"), false, fields).size(), 1);
        }
    }

    // On the file, the nearest match goes ahead of the count; a step asked for before the count is
    // walked on a worker of its own and lands where the counted matches say.
    void firstHitGoesAheadOfTheCount()
    {
        TestEnvironment env;
        if (SqlDialect::of(env.db()).isServer())
            QSKIP("the server answers with the count at once");
        CustomerStore store(env.db());
        for (const auto &[code, family] : {std::pair{QStringLiteral("0012345679"), QStringLiteral("کریمی")},
                                           std::pair{QStringLiteral("0023456781"), QStringLiteral("رضایی")},
                                           std::pair{QStringLiteral("0034567892"), QStringLiteral("کریمیان")},
                                           std::pair{QStringLiteral("0045678903"), QStringLiteral("احمدی")}}) {
            CustomerData d;
            d.Customer.Code = code;
            d.Customer.Name = QStringLiteral("علی");
            d.Customer.Family = family;
            store.save(d);
        }
        std::unique_ptr<KeyedTableModel> model(CustomerListStore(env.db()).openList(nullptr));
        model->prefetch(0, 4);
        QSignalSpy finished(model.get(), &KeyedTableModel::searchFinished);
        QSignalSpy stepped(model.get(), &KeyedTableModel::stepFound);
        KeyedTableModel::SearchStep early{-2, -2, -2}, pendingStep{-2, -2, -2};
        bool countedFirst = false;
        // Asked at once, before the count's answer can be taken in.
        connect(model.get(), &KeyedTableModel::firstHitFound, this, [&] {
            countedFirst = !finished.isEmpty();
            early = model->firstStep();
            pendingStep = model->step(early.row, true, false);
        });
        // From the third row (the second match, "کریمیان") onward; the next wraps to the first row.
        const quint64 ticket = model->startSearch(QStringLiteral("كريمي"), false, 2);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.last().at(0).toULongLong(), ticket);
        QVERIFY(!countedFirst);
        QCOMPARE(early.row, 2);
        QCOMPARE(early.count, -1);
        QCOMPARE(pendingStep.row, -1);
        QCOMPARE(pendingStep.count, -1);
        QVERIFY(!stepped.isEmpty() || stepped.wait(20000));
        QCOMPARE(stepped.last().at(0).toInt(), 0);
        // Counted by now: the step's place among them and the count are filled in.
        QVERIFY(model->isSearchCounted());
        QCOMPARE(model->firstStep().count, 2);
        QCOMPARE(model->placeOf(0).ordinal, 0);
        QCOMPARE(model->placeOf(2).ordinal, 1);
        QCOMPARE(model->placeOf(1).ordinal, -1);
        // A text nowhere: the count (none) comes alone, no first hit ahead of it.
        QSignalSpy ahead(model.get(), &KeyedTableModel::firstHitFound);
        model->startSearch(QStringLiteral("زززز"), false, 0);
        QVERIFY(finished.wait(20000));
        QVERIFY(ahead.isEmpty());
        QCOMPARE(model->firstStep().count, 0);
    }

    void editedAndDeletedCustomersLeaveTheIndex()
    {
        TestEnvironment env;
        CustomerStore store(env.db());
        CustomerData d;
        d.Customer.Code = QStringLiteral("0012345679");
        d.Customer.Name = QStringLiteral("مهرداد");
        d.Customer.Mobile1 = QStringLiteral("09121112233");
        store.save(d);
        const QList<int> fields = shownFields();
        auto found = [&](const QString &text) { return CustomerListStore::search(env.db(), text, false, fields).size(); };
        QCOMPARE(found(QStringLiteral("مهرداد")), 1);
        QCOMPARE(found(QStringLiteral("۰۰۱۲۳")), 1); // the code as the list shows it, leading zeros included
        d.Customer.Name = QStringLiteral("کامران");
        store.save(d);
        QCOMPARE(found(QStringLiteral("مهرداد")), 0);
        QCOMPARE(found(QStringLiteral("كامران")), 1);
        QCOMPARE(Sql::scalar(env.db(), QStringLiteral("SELECT COUNT(*) FROM CustomerSearch")).toInt(), 1);
        store.removeCustomer(d.Customer.Code);
        QCOMPARE(found(QStringLiteral("کامران")), 0);
        QCOMPARE(Sql::scalar(env.db(), QStringLiteral("SELECT COUNT(*) FROM CustomerSearch")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(CustomerSearchTest)
#include "tst_customersearch.moc"
