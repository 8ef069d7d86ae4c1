// A keyset list read in every way the screens read it gives one order on both engines: SQLite's,
// where rows without a sort value (or without a further value) come first.
#include "TestEnvironment.h"
#include "data/Sql.h"
#include "lists/KeysetList.h"

#include <QtTest>
#include <algorithm>

namespace {
KeysetList articlesByGroupAndName()
{
    KeysetList list;
    list.base = QStringLiteral("Articles");
    list.sortColumn = QStringLiteral("ART_ARTG_Code");
    list.thenColumns = {QStringLiteral("ART_Name")};
    list.keyColumn = QStringLiteral("rowid");
    list.columns = {QStringLiteral("ART_Code")};
    list.texts = [](const QSqlQuery &q, int first) { return QStringList{Sql::text(q.value(first))}; };
    return list;
}

QList<qint64> keys(const QList<ListRow> &rows)
{
    QList<qint64> k;
    for (const ListRow &r : rows)
        k << r.position.key;
    return k;
}
} // namespace

class KeysetOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void everyReadKeepsOneOrder()
    {
        TestEnvironment env;
        // Groups and names with gaps: NULL groups, NULL names, ties broken by the row key.
        const QVariant none;
        const QList<QPair<QVariant, QVariant>> rows = {
            {3, QStringLiteral("ب")}, {none, QStringLiteral("الف")}, {1, none},          {3, QStringLiteral("الف")},
            {none, none},             {2, QStringLiteral("x")},      {1, QStringLiteral("a")}, {3, QStringLiteral("الف")},
            {none, QStringLiteral("a")}, {2, none},                 {10, QStringLiteral("z")}, {1, QStringLiteral("a")},
        };
        int code = 0;
        for (const auto &[group, name] : rows)
            Sql::run(env.db(), QStringLiteral("INSERT INTO Articles (ART_Code, ART_ARTG_Code, ART_Name) VALUES (?, ?, ?)"),
                     {++code, group, name});
        const KeysetList list = articlesByGroupAndName();

        // The expected order, from the list's own comparison of positions.
        QList<ListRow> all = list.fromStart(env.db(), 0, 100);
        QCOMPARE(all.size(), rows.size());
        QList<ListPosition> sorted;
        for (const ListRow &r : all)
            sorted << r.position;
        std::sort(sorted.begin(), sorted.end(), [](const ListPosition &a, const ListPosition &b) { return KeysetList::compare(a, b) < 0; });
        QList<qint64> expected;
        for (const ListPosition &p : sorted)
            expected << p.key;
        QCOMPARE(keys(all), expected);
        // The first rows are those without a group, the one without a name first among them.
        QVERIFY(all.first().position.sortValue.isNull());
        QVERIFY(all.first().position.thenValues.first().isNull());

        const int n = int(expected.size());
        for (int offset = 0; offset < n; ++offset) {
            for (int limit : {1, 3, n}) {
                const QList<qint64> fromStart = keys(list.fromStart(env.db(), offset, limit));
                QCOMPARE(fromStart, expected.mid(offset, limit));
                const int endFirst = qMax(0, n - offset - limit);
                QCOMPARE(keys(list.fromEnd(env.db(), offset, limit)), expected.mid(endFirst, n - offset - endFirst));
            }
            const ListPosition at = sorted.at(offset);
            QCOMPARE(keys(list.after(env.db(), at, false, n)), expected.mid(offset + 1));
            QCOMPARE(keys(list.after(env.db(), at, true, n)), expected.mid(offset));
            QCOMPARE(keys(list.before(env.db(), at, n)), expected.mid(0, offset));
            QCOMPARE(list.countBefore(env.db(), at), qint64(offset));
            const std::optional<ListPosition> found = list.positionOfKey(env.db(), at.key);
            QVERIFY(found);
            QCOMPARE(KeysetList::compare(*found, at), 0);
        }
        QCOMPARE(list.count(env.db()), qint64(n));
        // A search's matches come in the list's order too, and the last is the list's last.
        QList<qint64> named;
        for (const ListPosition &p : list.matching(env.db(), QStringLiteral("ART_Code > ?"), {2}))
            named << p.key;
        QList<qint64> withCode;
        for (const ListRow &r : all)
            if (r.texts.first().toInt() > 2)
                withCode << r.position.key;
        QCOMPARE(named, withCode);
        const QList<ListPosition> last = list.matching(env.db(), QStringLiteral("ART_Code > ?"), {2}, true);
        QCOMPARE(last.size(), 1);
        QCOMPARE(last.first().key, withCode.last());
    }

    // Texts in SQLite's order, by their bytes, on a server whose own order is a language's (Persian
    // letters by the alphabet, Latin without case, punctuation passed over): the seeks from a row
    // find the same rows after it, or the list would skip and repeat rows as it scrolls.
    void textsKeepTheByteOrder()
    {
        TestEnvironment::setServerTextOrder(QStringLiteral("fa-IR"));
        TestEnvironment env;
        TestEnvironment::setServerTextOrder(QString());
        const QVariant none;
        const QStringList names = {
            QStringLiteral("ل"),  QStringLiteral("ک"),     QStringLiteral("گ"),      QStringLiteral("ك"),   QStringLiteral("ی"),
            QStringLiteral("ي"),  QStringLiteral("آ"),     QStringLiteral("ا"),      QStringLiteral("B"),   QStringLiteral("a"),
            QStringLiteral("b"),  QStringLiteral("a-c"),   QStringLiteral("ab"),     QStringLiteral("a b"), QStringLiteral("10"),
            QStringLiteral("9"),  QStringLiteral("کتاب a"), QStringLiteral("کتاب B"), QStringLiteral("ک2"),  QString(),
            QStringLiteral("Zebra ژ"), QStringLiteral("ب"),
        };
        int code = 0;
        for (const QString &name : names)
            Sql::run(env.db(), QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (?, ?, ?)"),
                     {++code, name.isNull() ? none : QVariant(name), code % 3 ? QStringLiteral("ب") : QStringLiteral("B")});
        Sql::run(env.db(), QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name) VALUES (?, NULL)"), {++code});
        KeysetList list;
        list.base = QStringLiteral("Articles");
        list.sortColumn = QStringLiteral("ART_Scale");
        list.thenColumns = {QStringLiteral("ART_Name")};
        list.keyColumn = QStringLiteral("rowid");
        list.columns = {QStringLiteral("ART_Name")};
        list.texts = [](const QSqlQuery &q, int first) { return QStringList{Sql::text(q.value(first))}; };

        const QList<ListRow> all = list.fromStart(env.db(), 0, 100);
        QCOMPARE(all.size(), names.size() + 1);
        QList<ListPosition> sorted;
        for (const ListRow &r : all)
            sorted << r.position;
        std::sort(sorted.begin(), sorted.end(), [](const ListPosition &a, const ListPosition &b) { return KeysetList::compare(a, b) < 0; });
        QList<qint64> expected;
        for (const ListPosition &p : sorted)
            expected << p.key;
        QCOMPARE(keys(all), expected);
        const int n = int(expected.size());
        for (int at = 0; at < n; ++at) {
            const ListPosition &p = sorted.at(at);
            QCOMPARE(keys(list.after(env.db(), p, false, n)), expected.mid(at + 1));
            QCOMPARE(keys(list.before(env.db(), p, n)), expected.mid(0, at));
            QCOMPARE(list.countBefore(env.db(), p), qint64(at));
        }
        QCOMPARE(keys(list.fromEnd(env.db(), 0, 5)), expected.mid(n - 5));
    }
};

QTEST_GUILESS_MAIN(KeysetOrderTest)
#include "tst_keysetorder.moc"
