// The article and group stores without their screens: what is saved is what is read back, listed
// and found, alike on the SQLite file and on a server.
#include "TestEnvironment.h"
#include "masterdata/ArticleGroupStore.h"
#include "masterdata/ArticleStore.h"

#include <QtTest>

namespace {
ArticleRecord article(const QString &code, const QString &name, const QString &group)
{
    ArticleRecord a;
    a.code = code;
    a.name = name;
    a.description = QStringLiteral("توضیح %1").arg(name);
    a.scale = QStringLiteral("عدد");
    a.fee = 1250000;
    a.groupCode = group;
    return a;
}

QStringList listed(const QSqlDatabase &db)
{
    QStringList rows;
    for (const ListRow &r : ArticleStore::keyset().fromStart(db, 0, 100))
        rows << r.texts.join(QLatin1Char('|'));
    return rows;
}

// The codes of found rows: their sort value, the code, in list order.
QStringList codesOf(const QList<ListPosition> &positions)
{
    QStringList codes;
    for (const ListPosition &p : positions)
        codes << p.sortValue.toString();
    return codes;
}
} // namespace

class ArticleStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void savedArticlesAreReadListedAndFound()
    {
        TestEnvironment env;
        ArticleGroupStore groups(env.db());
        QCOMPARE(groups.add({QStringLiteral("2"), QStringLiteral("یخچال")}), SaveOutcome::Saved);
        QCOMPARE(groups.add({QStringLiteral("1"), QStringLiteral("Washer")}), SaveOutcome::Saved);
        QCOMPARE(groups.add({QStringLiteral("1"), QStringLiteral("دوباره")}), SaveOutcome::DuplicateCode);
        QCOMPARE(groups.all().size(), 2);
        QCOMPARE(groups.all().first().name, QStringLiteral("Washer"));

        ArticleStore store(env.db());
        ArticleRecord pictured = article(QStringLiteral("12"), QStringLiteral("یخچال ساید"), QStringLiteral("2"));
        pictured.image = QByteArray("\x89PNG\r\n\x1a\n\0bytes", 14);
        pictured.imageFileName = QStringLiteral("عکس\\یخچال's.png"); // a backslash and a quote in the name
        QCOMPARE(store.add(pictured), SaveOutcome::Saved);
        QCOMPARE(store.add(article(QStringLiteral("3"), QStringLiteral("Washing machine"), QStringLiteral("1"))), SaveOutcome::Saved);
        QCOMPARE(store.add(article(QStringLiteral("7"), QStringLiteral("بی گروه"), QString())), SaveOutcome::Saved);
        QCOMPARE(store.add(article(QStringLiteral("8"), QStringLiteral("x"), QStringLiteral("1.5"))), SaveOutcome::InvalidCode);

        const std::optional<ArticleRecord> read = store.find(QStringLiteral("12"));
        QVERIFY(read);
        QCOMPARE(read->name, pictured.name);
        QCOMPARE(read->image, pictured.image);
        QCOMPARE(read->imageFileName, pictured.imageFileName);
        QCOMPARE(read->groupCode, QStringLiteral("2"));
        QCOMPARE(read->fee, 1250000.0);
        QVERIFY(!store.find(QStringLiteral("x12")));

        // In code order, with the group's name, the fee grouped, no group left empty.
        QCOMPARE(listed(env.db()),
                 (QStringList{QStringLiteral("3|Washing machine|توضیح Washing machine|عدد|1,250,000||1|Washer"),
                              QStringLiteral("7|بی گروه|توضیح بی گروه|عدد|1,250,000|||"),
                              QStringLiteral("12|یخچال ساید|توضیح یخچال ساید|عدد|1,250,000|عکس\\یخچال's.png|2|یخچال")}));

        // Searched as the lists show the fields: numbers as their text, Latin case ignored unless asked.
        const QList<int> all = {ArticleStore::Code, ArticleStore::Name, ArticleStore::GroupName};
        QCOMPARE(codesOf(ArticleStore::search(env.db(), QStringLiteral("WASH"), false, all)),
                 (QStringList{QStringLiteral("3")}));
        QVERIFY(ArticleStore::search(env.db(), QStringLiteral("WASH"), true, all).isEmpty());
        QCOMPARE(codesOf(ArticleStore::search(env.db(), QStringLiteral("یخچال"), false, all)),
                 (QStringList{QStringLiteral("12")}));
        QCOMPARE(codesOf(ArticleStore::search(env.db(), QStringLiteral("1"), false, {ArticleStore::Code})),
                 (QStringList{QStringLiteral("12")}));
        QCOMPARE(codesOf(ArticleGroupStore::search(env.db(), QStringLiteral("2"), false,
                                                             {ArticleGroupStore::Code, ArticleGroupStore::Name})),
                 (QStringList{QStringLiteral("2")}));
        const std::optional<ListPosition> last = store.lastWithCode(QStringLiteral("7"));
        QVERIFY(last);
        QCOMPARE(ArticleStore::keyset().countBefore(env.db(), *last), qint64(1));

        // A new code keeps the rest of the article; the group in use cannot be told unused.
        QCOMPARE(store.update(QStringLiteral("12"), [&] {
            ArticleRecord moved = pictured;
            moved.code = QStringLiteral("20");
            return moved;
        }()), SaveOutcome::Saved);
        QVERIFY(!store.exists(QStringLiteral("12")));
        QCOMPARE(store.find(QStringLiteral("20"))->image, pictured.image);
        QCOMPARE(store.update(QStringLiteral("20"), article(QStringLiteral("3"), QStringLiteral("y"), QString())),
                 SaveOutcome::DuplicateCode);
        QVERIFY(groups.isUsed(QStringLiteral("2")));
        store.remove(QStringLiteral("20"));
        QVERIFY(!groups.isUsed(QStringLiteral("2")));
        QCOMPARE(store.nextCode(), qint64(8));
    }
};

QTEST_GUILESS_MAIN(ArticleStoreTest)
#include "tst_articlestore.moc"
