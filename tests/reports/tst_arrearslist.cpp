// The arrears list: which unpaid rows each period lists (both ends inclusive), the customer
// filter, the total in figures and words, filters that cannot give a list, and the printed
// list's rows against the grid's.
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "lists/KeyedTableModel.h"
#include "reports/ArrearsListStore.h"

#include "sales/CollectionRules.h"
#include "ServerPlan.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"

#include <QSqlQuery>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace ReportRows;

namespace {
const qint64 kAli = 1111111111, kSara = 2222222222;
const QString kToday = QStringLiteral("1402/05/10");

// Two customers, two schedules; "today" is 1402/05/10.
void seed(const QSqlDatabase &db)
{
    customer(db, kAli, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
    customer(db, kSara, QStringLiteral("سارا"), QStringLiteral("O'Neil"), QStringLiteral("021-2"), QStringLiteral("0913"));
    // A guarantor with Ali's code must not list his rows twice.
    customer(db, kAli, QStringLiteral("ضامن"), QStringLiteral("علی"), QString(), QString(), QStringLiteral("GUARANTOR"));
    invoice(db, 4, kAli, true);
    invoice(db, 9, kSara, true);
    installment(db, 4, kAli, 0, QStringLiteral("1402/05/10"), 2000000);        // prepayment due today
    installment(db, 4, kAli, 1, QStringLiteral("1402/05/25"), 1500000);        // later this month
    installment(db, 4, kAli, 2, QStringLiteral("1402/06/25"), 1500000);        // next month
    installment(db, 4, kAli, 3, QStringLiteral("1402/04/25"), 1500000, Paid);  // paid: never listed
    installment(db, 9, kSara, 1, QStringLiteral("1402/04/10"), 2250000);       // overdue
    installment(db, 9, kSara, 2, QStringLiteral("1401/05/10"), 2250000);       // same month a year ago
    installment(db, 9, kSara, 3, QStringLiteral("1402/05/11"), 2250000);       // the day after today
    // A row whose customer is no longer stored is neither listed nor counted in the total.
    installment(db, 11, 5555555555, 1, QStringLiteral("1402/05/01"), 7000000);
}

// "invoice/row" of every listed line, in list order.
QStringList listed(KeyedTableModel *model)
{
    model->countRows();
    QStringList out;
    if (model->isEmptyList())
        return out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->text(r, ArrearsListStore::columnOf(ArrearsListStore::InvoiceNo)) + QLatin1Char('/') +
                   model->text(r, ArrearsListStore::columnOf(ArrearsListStore::RowText));
    return out;
}
} // namespace

class TestArrearsList : public QObject
{
    Q_OBJECT
private slots:
    void periods_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("customerCode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<qint64>("total");
        const QString pre = QStringLiteral("پیش پرداخت");
        QTest::newRow("up to the end of today, prepayment due today included")
            << 0 << QString() << QStringList{"4/" + pre, "9/1", "9/2"} << qint64(6500000);
        QTest::newRow("this month: its year and month only")
            << 1 << QString() << QStringList{"4/" + pre, "4/1", "9/3"} << qint64(5750000);
        QTest::newRow("all arrears")
            << 2 << QString() << QStringList{"4/" + pre, "4/1", "4/2", "9/1", "9/2", "9/3"} << qint64(11750000);
        QTest::newRow("one customer, all arrears")
            << 2 << QStringLiteral("1111111111") << QStringList{"4/" + pre, "4/1", "4/2"} << qint64(5000000);
        QTest::newRow("one customer, typed with blanks around the code")
            << 0 << QStringLiteral(" 2222222222 ") << QStringList{"9/1", "9/2"} << qint64(4500000);
        QTest::newRow("a code nobody has") << 2 << QStringLiteral("3333333333") << QStringList{} << qint64(0);
        QTest::newRow("a code with a quote") << 2 << QStringLiteral("11'; DROP TABLE Installments; --")
                                             << QStringList{} << qint64(0);
        QTest::newRow("a Latin code") << 2 << QStringLiteral("abc") << QStringList{} << qint64(0);
    }
    void periods()
    {
        QFETCH(int, period);
        QFETCH(QString, customerCode);
        QFETCH(QStringList, rows);
        QFETCH(qint64, total);
        TestEnvironment env;
        seed(env.db());
        const ArrearsFilter filter = ArrearsFilter::forPeriod(period, kToday, customerCode);
        QVERIFY(filter.problem().isEmpty());
        ArrearsListStore store(env.db());
        std::unique_ptr<KeyedTableModel> model(store.openList(filter));
        QCOMPARE(listed(model.get()), rows);
        QCOMPARE(store.total(filter), total);
        QCOMPARE(model->columnCount(), 22);
        // The typed code was bound, never run.
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Installments").toInt(), 8);
    }

    // A line shows what the grid's columns name, the prepayment as "پیش پرداخت".
    void lineShowsTheStoredRow()
    {
        TestEnvironment env;
        seed(env.db());
        ArrearsListStore store(env.db());
        std::unique_ptr<KeyedTableModel> model(store.openList(ArrearsFilter::forPeriod(2, kToday)));
        // With no end day the delay counts to today; without a delay formula nothing is charged for it.
        const QString days = QString::number(CollectionRules::daysLate(QStringLiteral("1402/05/10"), QDate::currentDate()));
        const QStringList expected = {"1",         "1111111111", "علی رضایی", "پیش پرداخت", "1402/01/15", "10,000,000",
                                      "4",         "2,000,000",  "1402",      "5",          "10",         "1402/05/10",
                                      days,        "0",          "2,000,000", "پرداخت نشده", "",          "",
                                      "",          "",           "",          "4"};
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->text(0, c);
        QCOMPARE(shown, expected);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ردیف اقساط"));
        QCOMPARE(model->headerData(ArrearsListStore::columnOf(ArrearsListStore::InvoiceNo), Qt::Horizontal).toString(),
                 QStringLiteral("شماره فاکتور"));
        QCOMPARE(model->text(5, 0), QStringLiteral("6"));
    }

    void totalInFiguresAndWords_data()
    {
        QTest::addColumn<QList<qint64>>("fees");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("lastShown");
        QTest::newRow("two installments") << QList<qint64>{1500000, 2250000} << "3,750,000"
                                          << QStringLiteral("سه میلیون و هفتصد و پنجاه هزار ریال") << "2,250,000";
        QTest::newRow("beyond a thousand billion rials")
            << QList<qint64>{1500000000000, 2500000000001} << "4,000,000,000,001"
            << QStringLiteral("چهار تریلیون و یک ریال") << "2,500,000,000,001";
    }
    void totalInFiguresAndWords()
    {
        QFETCH(QList<qint64>, fees);
        QFETCH(QString, figures);
        QFETCH(QString, words);
        QFETCH(QString, lastShown);
        TestEnvironment env;
        customer(env.db(), kAli, QStringLiteral("علی"), QStringLiteral("رضایی"));
        invoice(env.db(), 1, kAli, true);
        for (int i = 0; i < fees.size(); ++i)
            installment(env.db(), 1, kAli, i + 1, QStringLiteral("1402/01/05"), fees.at(i));
        ArrearsListStore store(env.db());
        const qint64 sum = store.total(ArrearsFilter::forPeriod(2, kToday));
        QCOMPARE(ArrearsListStore::totalText(sum), figures);
        QCOMPARE(ArrearsListStore::totalWords(sum), words);
        std::unique_ptr<KeyedTableModel> model(store.openList(ArrearsFilter::forPeriod(2, kToday)));
        QCOMPARE(model->text(fees.size() - 1, ArrearsListStore::columnOf(ArrearsListStore::Fee)),
                 lastShown);
    }

    // Amounts as older files keep them (paid sums as text, with blanks, a fraction or nothing) and
    // beyond a double's 53 bits: whole rials, exact, in the list and in its total alike.
    void storedAmountsReadExactly()
    {
        TestEnvironment env;
        customer(env.db(), kAli, QStringLiteral("علی"), QStringLiteral("رضایی"));
        invoice(env.db(), 1, kAli, true);
        installment(env.db(), 1, kAli, 1, QStringLiteral("1402/01/05"), 9000000000000000003);
        installment(env.db(), 1, kAli, 2, QStringLiteral("1402/02/05"), 700);
        Sql::run(env.db(), "UPDATE Installments SET INSM_Payed_Fee = ?, INSM_Delay_Fee = ? WHERE INSM_Row = 1",
                 {QStringLiteral(" 1000.6"), QStringLiteral("")});
        Sql::run(env.db(), "UPDATE Installments SET INSM_Payed_Fee = ?, INSM_Delay_Fee = NULL WHERE INSM_Row = 2",
                 {QStringLiteral("abc")});
        ArrearsListStore store(env.db());
        const ArrearsFilter all = ArrearsFilter::forPeriod(2, kToday);
        QCOMPARE(store.total(all), qint64(8999999999999999002) + 700);
        std::unique_ptr<KeyedTableModel> model(store.openList(all));
        QCOMPARE(model->text(0, ArrearsListStore::columnOf(ArrearsListStore::Fee)), QStringLiteral("9,000,000,000,000,000,003"));
        QCOMPARE(model->text(0, ArrearsListStore::columnOf(ArrearsListStore::Left)), QStringLiteral("8,999,999,999,999,999,002"));
        QCOMPARE(model->text(1, ArrearsListStore::columnOf(ArrearsListStore::Left)), QStringLiteral("700"));
    }

    void filtersThatCannotGiveAList_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("starts after it ends") << "1402/06/01" << "1402/05/01";
        QTest::newRow("not a date") << "1402/13/40" << "";
    }
    void filtersThatCannotGiveAList()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TestEnvironment env;
        seed(env.db());
        ArrearsFilter filter;
        filter.dueFrom = from;
        filter.dueTo = to;
        QVERIFY(!filter.problem().isEmpty());
        ArrearsListStore store(env.db());
        std::unique_ptr<KeyedTableModel> model(store.openList(filter));
        // An empty list that still has its headings, and no total.
        QVERIFY(model->isEmptyList());
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("کدملی مشتری"));
        QCOMPARE(store.total(filter), qint64(0));
        QVERIFY(store.pageData(filter).value("rows").toList().isEmpty());
    }

    // A range with both ends given keeps both ends.
    void explicitRangeIsInclusive()
    {
        TestEnvironment env;
        seed(env.db());
        ArrearsFilter filter;
        filter.dueFrom = QStringLiteral("1402/04/10");
        filter.dueTo = QStringLiteral("1402/05/10");
        std::unique_ptr<KeyedTableModel> model(ArrearsListStore(env.db()).openList(filter));
        QCOMPARE(listed(model.get()), (QStringList{QStringLiteral("4/پیش پرداخت"), "9/1"}));
    }

    // The printed list holds the grid's rows, in its order, with every phone of the customer.
    void printedRowsEqualTheGrid()
    {
        TestEnvironment env;
        seed(env.db());
        const ArrearsFilter filter = ArrearsFilter::forPeriod(1, kToday);
        ArrearsListStore store(env.db());
        std::unique_ptr<KeyedTableModel> model(store.openList(filter));
        model->countRows();
        const QVariantMap page = store.pageData(filter, ArrearsFilter::periodCaptions().at(1));
        const QVariantList rows = page.value("rows").toList();
        QCOMPARE(rows.size(), model->rowCount());
        const QList<QPair<QString, ArrearsListStore::Field>> keys = {
            {"INSM_CUST_Code", ArrearsListStore::CustomerCode}, {"CUST_Name", ArrearsListStore::CustomerName},
            {"INSM_TDate", ArrearsListStore::DueDate},          {"INSM_Fee", ArrearsListStore::Fee},
            {"INSM_Row", ArrearsListStore::RowText},            {"INSM_Num", ArrearsListStore::Count},
            {"INSM_Total_Price", ArrearsListStore::TotalPrice}, {"INSM_Date", ArrearsListStore::ScheduleDate},
            {"INSM_INVL_No", ArrearsListStore::InvoiceNo}};
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantMap row = rows.at(r).toMap();
            QCOMPARE(row.value("Line").toString(), model->text(r, 0));
            for (const auto &k : keys)
                QCOMPARE(row.value(k.first).toString(), model->text(r, ArrearsListStore::columnOf(k.second)));
        }
        QCOMPARE(rows.at(0).toMap().value("Phones").toString(), QStringLiteral("021-1/0912/09350000000"));
        QCOMPARE(page.value("title").toString(), QStringLiteral("لیست معوقات"));
        QCOMPARE(page.value("total").toString(), QStringLiteral("5,750,000"));
        QCOMPARE(page.value("totalWords").toString(), ArrearsListStore::totalWords(5750000));
    }

    // Years of arrears: the list reads a block at a time, and every row is handed on once, in order.
    void totalIsSummedFromOneIndexAlone_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("customerCode");
        QTest::newRow("up to today") << 0 << QString();
        QTest::newRow("this month") << 1 << QString();
        QTest::newRow("all arrears") << 2 << QString();
        QTest::newRow("one customer") << 0 << QStringLiteral("1111111111");
    }
    void totalIsSummedFromOneIndexAlone()
    {
        QFETCH(int, period);
        QFETCH(QString, customerCode);
        if (TestEnvironment::onServer())
            QSKIP("SQLite's plan");
        TestEnvironment env;
        seed(env.db());
        const ArrearsFilter filter = ArrearsFilter::forPeriod(period, kToday, customerCode);
        for (const bool quick : {true, false}) {
            QSqlQuery q(env.db());
            QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + ArrearsListStore::totalStatement(filter, SqlDialect(), quick)));
            for (const QVariant &v : ArrearsListStore::totalValues(filter))
                q.addBindValue(v);
            QVERIFY(q.exec());
            QStringList plan;
            while (q.next())
                plan << q.value(3).toString();
            const QString steps = plan.join(QLatin1Char(';'));
            // No installment row read, no sort of the rows for the grouping.
            QVERIFY2(steps.contains(QStringLiteral("USING COVERING INDEX IX_Installments_Arrears")) &&
                         !steps.contains(QStringLiteral("TEMP B-TREE")),
                     qPrintable(steps));
        }
    }

    // The rows not paid are every row but the paid ones: those an older program left without a
    // status, with an empty one or another text included, however many paid rows come first. The
    // list shows exactly them in INSM_ID order, and its total is what is left of them, amounts
    // stored as fractions and texts of older files rounded row by row, as read here in C++.
    void listAndTotalAreExactlyTheRowsNotPaid()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        customer(db, kAli, QStringLiteral("علی"), QStringLiteral("رضایی"));
        customer(db, kSara, QStringLiteral("سارا"), QStringLiteral("احمدی"));
        invoice(db, 1, kAli, true);
        invoice(db, 2, kSara, true);
        // Years of paid rows first, then the rows of every kind interleaved; ids not in row order.
        for (int i = 0; i < 300; ++i)
            installment(db, 1, kAli, i + 1, QStringLiteral("1398/01/01"), 1000000, Paid, {}, 1000 + i);
        struct Odd {
            QVariant status, fee, paid, delay;
        };
        const QList<Odd> odd = {
            {Unpaid, qint64(2000000), QStringLiteral("0"), QStringLiteral("0")},
            {QVariant(), qint64(1500000), QStringLiteral("0"), QStringLiteral("0")},          // no status
            {QStringLiteral(""), qint64(1200000), QStringLiteral("0"), QStringLiteral("0")},   // empty status
            {QStringLiteral("معوق"), qint64(900000), QStringLiteral("0"), QStringLiteral("0")}, // another text
            {QStringLiteral("پرداخت شده"), qint64(800000), QStringLiteral("0"), QStringLiteral("0")}, // near the paid text
            {Paid, qint64(700000), QStringLiteral("700000"), QStringLiteral("0")},
            {Unpaid, 1500000.6, QStringLiteral("0"), QStringLiteral("0")},                   // a fraction, nothing paid
            {Unpaid, 1000000.4, QStringLiteral(" 250000.5"), QStringLiteral("0")},           // a fraction and a text
            {Unpaid, qint64(1000000), QStringLiteral("400000"), QStringLiteral("50000")},    // partly paid, delay fee
            {Unpaid, qint64(600000), QStringLiteral("900000"), QStringLiteral("0")},         // overpaid: nothing left
            {Unpaid, qint64(500000), QVariant(), QVariant()},                                // no amounts stored
            {Unpaid, qint64(7000000), QStringLiteral("0"), QStringLiteral("0")},             // nobody's customer
        };
        for (int i = 0; i < odd.size(); ++i) {
            const qint64 who = i == odd.size() - 1 ? 5555555555 : (i % 2 ? kSara : kAli);
            installment(db, 2, who, i + 1, QStringLiteral("1402/0%1/10").arg(1 + i % 9), 1, Unpaid, {}, 5000 - i * 3);
            Sql::run(db, "UPDATE Installments SET INSM_Status = ?, INSM_Fee = ?, INSM_Payed_Fee = ?, INSM_Delay_Fee = ? "
                         "WHERE INSM_INVL_No = 2 AND INSM_Row = ?",
                     {odd[i].status, odd[i].fee, odd[i].paid, odd[i].delay, i + 1});
        }
        for (int i = 0; i < 40; ++i) // later paid rows between and after
            installment(db, 3, kSara, i + 1, QStringLiteral("1402/02/01"), 100000, Paid, {}, 4960 + 3 * i);

        // The expectation from every stored row, read plainly and judged here.
        QStringList expected;
        qint64 expectedTotal = 0;
        QSqlQuery all(db);
        QVERIFY(all.exec(QStringLiteral("SELECT INSM_ID, INSM_INVL_No, INSM_Row, INSM_Status, INSM_Fee, INSM_Payed_Fee, "
                                        "INSM_Delay_Fee, INSM_CUST_Code FROM Installments")));
        QList<std::pair<qint64, QString>> notPaid;
        while (all.next()) {
            if (!all.value(3).isNull() && all.value(3).toString() == Paid)
                continue;
            if (all.value(7).toLongLong() != kAli && all.value(7).toLongLong() != kSara)
                continue;
            notPaid.append({all.value(0).toLongLong(), all.value(1).toString() + QLatin1Char('/') + all.value(2).toString()});
            const auto whole = [](const QVariant &v) {
                return v.isNull() ? qint64(0) : qint64(std::llround(v.toString().trimmed().toDouble()));
            };
            expectedTotal += qMax<qint64>(0, whole(all.value(4)) - (whole(all.value(5)) - whole(all.value(6))));
        }
        std::sort(notPaid.begin(), notPaid.end());
        for (const auto &[id, key] : notPaid)
            expected << key;
        QCOMPARE(expected.size(), 10); // the fixture's own check: ten rows of the two customers not paid

        ArrearsListStore store(db);
        const ArrearsFilter everything = ArrearsFilter::forPeriod(2, kToday);
        std::unique_ptr<KeyedTableModel> model(store.openList(everything));
        QCOMPARE(listed(model.get()), expected);
        QCOMPARE(store.rowCount(everything), qint64(expected.size()));
        QCOMPARE(store.total(everything), expectedTotal);
    }

    // The list's first screenful is read in its order (INSM_ID) with nothing sorted: not every row
    // not paid gathered and sorted first, not every row ever due read from the due-date index. One
    // customer's list reads that customer's rows alone (sorting those few is cheap).
    void firstScreenfulIsReadInOrder_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("customerCode");
        QTest::addColumn<QString>("readsBy");
        QTest::newRow("up to today") << 0 << QString() << "SCAN s USING INDEX IX_Installments_Unpaid";
        QTest::newRow("this month") << 1 << QString() << "SCAN s USING INDEX IX_Installments_Unpaid";
        QTest::newRow("all arrears") << 2 << QString() << "SCAN s USING INDEX IX_Installments_Unpaid";
        QTest::newRow("one customer") << 2 << QStringLiteral("1111111111")
                                      << "SEARCH s USING INDEX IX_Installments_Customer_Status (INSM_CUST_Code=?)";
    }
    void firstScreenfulIsReadInOrder()
    {
        QFETCH(int, period);
        QFETCH(QString, customerCode);
        QFETCH(QString, readsBy);
        TestEnvironment env;
        seed(env.db());
        const SqlDialect dialect = SqlDialect::of(env.db());
        const KeysetList list = ArrearsListStore::keyset(ArrearsFilter::forPeriod(period, kToday, customerCode), {}, dialect);
        if (dialect.isServer()) {
            // The server's planner proves the index's condition from the list's: with sequential
            // reads and sorts ruled out (a few rows here; the server weighs them by its statistics),
            // the list of everyone is read from the index of the rows not paid.
            if (!customerCode.isEmpty())
                return;
            QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("SET enable_seqscan = off")));
            QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("SET enable_sort = off")));
            QString why;
            const QString plan = ServerPlan::of(env.db(),
                                                QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 ORDER BY %2, %1 LIMIT 40")
                                                    .arg(list.keyColumn, list.sortColumn, list.columns.join(QStringLiteral(", ")),
                                                         list.base, list.filter),
                                                list.filterValues, &why);
            QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("RESET enable_seqscan")));
            QVERIFY(QSqlQuery(env.db()).exec(QStringLiteral("RESET enable_sort")));
            QVERIFY2(plan.contains(QStringLiteral("Index Scan using ix_installments_unpaid on installments s")),
                     qPrintable(plan + why));
            return;
        }
        QSqlQuery q(env.db());
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT %1, %2, %3 FROM %4 WHERE %5 ORDER BY %2, %1 LIMIT 40")
                              .arg(list.keyColumn, list.sortColumn, list.columns.join(QStringLiteral(", ")), list.base,
                                   list.filter)));
        for (const QVariant &v : list.filterValues)
            q.addBindValue(v);
        QVERIFY(q.exec());
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        QVERIFY2(plan.first() == readsBy, qPrintable(text));
        QVERIFY2(!customerCode.isEmpty() || !text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("IX_Installments_DueDate")), qPrintable(text));
    }

    void longListsArriveWholeAndInOrder()
    {
        TestEnvironment env;
        customer(env.db(), kAli, QStringLiteral("علی"), QStringLiteral("رضایی"));
        invoice(env.db(), 1, kAli, true);
        const int n = 237;
        for (int i = 0; i < n; ++i) // ids stored in reverse of the rows: the list follows the ids
            installment(env.db(), 1, kAli, i + 1, QStringLiteral("1399/01/01"), 1000 + i, Unpaid, {}, 10000 - i);
        ArrearsListStore store(env.db());
        const ArrearsFilter all = ArrearsFilter::forPeriod(2, kToday);
        QStringList seen;
        store.forEachRow(all, 50, [&](const QList<ListRow> &rows) {
            for (const ListRow &r : rows)
                seen << r.texts.at(ArrearsListStore::RowText);
        });
        QCOMPARE(seen.size(), n);
        QCOMPARE(seen.first(), QString::number(n));
        QCOMPARE(seen.last(), QStringLiteral("1"));
        std::unique_ptr<KeyedTableModel> model(store.openList(all));
        model->countRows();
        QCOMPARE(model->rowCount(), n);
        QCOMPARE(model->text(n - 1, 0), QString::number(n));
        QCOMPARE(model->text(n - 1, ArrearsListStore::columnOf(ArrearsListStore::RowText)), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestArrearsList)
#include "tst_arrearslist.moc"
