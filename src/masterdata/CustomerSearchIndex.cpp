#include "CustomerSearchIndex.h"
#include "CustomerListStore.h"
#include "CustomerStore.h"
#include "lists/ListSql.h"
#include "common/SearchFold.h"
#include "data/DatabaseSchema.h"
#include "data/SqlDialect.h"
#include "data/SqliteStatement.h"

#include <algorithm>
#include <vector>

namespace {
const QString kCustomer = QStringLiteral("CUSTOMER");

const DatabaseSchema::SearchTable &table()
{
    static const DatabaseSchema::SearchTable t = DatabaseSchema::searchTables().constFirst();
    return t;
}

QString columnList(const QStringList &columns, const QString &prefix)
{
    QStringList named;
    for (const QString &c : columns)
        named << prefix + c;
    return named.join(QStringLiteral(", "));
}

// A field's text as the list shows it: the code with its leading zeros back.
QString shownText(const SqliteStatement &row, int column, bool isCode)
{
    return isCode ? CustomerStore::codeText(row.value(column)) : row.text(column);
}

// "{c1 c2} : "text"": the folded text as one phrase (its trigrams in a row) in those columns.
QString phraseIn(const QStringList &columns, const QString &folded)
{
    return QLatin1Char('{') + columns.join(QLatin1Char(' ')) + QStringLiteral("} : \"") +
           QString(folded).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
// On PostgreSQL: the folded text in any of the columns, by a plain LIKE (both sides are folded, so
// case needs no further rule). With three characters or more the row's joined texts are asked
// first, which the trigram index answers; the columns' own test then keeps only exact hits.
QString serverCondition(const QStringList &columns, const QString &folded, bool trigrams, QVariantList &values)
{
    QString pattern = folded;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    QStringList parts;
    for (const QString &c : columns) {
        parts << QStringLiteral("s.%1 LIKE ?").arg(c);
        values << pattern;
    }
    const QString any = QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (!trigrams)
        return any;
    values.prepend(pattern);
    return DatabaseSchema::searchTextExpression(table(), QStringLiteral("s.")) + QStringLiteral(" LIKE ? AND ") + any;
}

// Which rowids the index matches, asked for the rows about to be visited. The first few hundred
// rows are checked by their folded texts, read from the index by rowid (a common text is met
// within a few rows); then, while the list's rows keep their rowids close together (customers
// coded in the order they were entered), only that rowid range is looked up, which FTS5 seeks to;
// otherwise, or after a few ranges, every matching rowid is read once (for a common text the
// costlier part of the whole search, though far less than looking up every hit's customer).
class MatchingRowids
{
public:
    MatchingRowids(const QSqlDatabase &db, const QString &table, const QStringList &columns, const QString &folded)
        : m_db(db), m_table(table), m_columns(columns), m_folded(folded), m_phrase(phraseIn(columns, folded))
    {
    }

    void cover(const std::vector<ListPosition> &rows)
    {
        if (m_all)
            m_walkedAll += rows.size();
        if (m_all || rows.empty())
            return;
        if (m_textRows + rows.size() <= MaxTextRows) {
            m_textRows += rows.size();
            readTexts(rows);
            return;
        }
        const auto [low, high] = std::minmax_element(rows.cbegin(), rows.cend(),
                                                     [](const ListPosition &a, const ListPosition &b) { return a.key < b.key; });
        if (m_ranges >= MaxRanges || high->key - low->key > SpanPerRow * qint64(rows.size())) {
            read(QString(), {});
            m_all = true;
            return;
        }
        ++m_ranges;
        read(QStringLiteral(" AND rowid BETWEEN ? AND ?"), {low->key, high->key});
    }
    bool contains(qint64 rowid) const { return std::binary_search(m_rowids.cbegin(), m_rowids.cend(), rowid); }
    // Known to match nothing at all (once every matching rowid was read).
    bool knownEmpty() const { return m_all && m_rowids.empty(); }
    // With every matching rowid read, a walk that would likely go far (a match in more than so
    // many rows, by the rowids' spread) or went far already: the whole search, quick for few
    // matches, answers as soon.
    bool notWorthWalking()
    {
        if (!m_all)
            return false;
        if (m_spread < 0) {
            SqliteStatement st(m_db, QStringLiteral("SELECT MAX(rowid) FROM Customers"), SqliteStatement::Reuse::Kept);
            m_spread = st.next() ? st.integer(0) : 0;
        }
        return qint64(m_rowids.size()) * ExpectedWalk < m_spread || m_walkedAll > MaxWalkAll;
    }
    bool isEmpty()
    {
        if (!m_all) {
            read(QString(), {});
            m_all = true;
        }
        return m_rowids.empty();
    }

private:
    static constexpr int MaxRanges = 8;
    static constexpr qint64 SpanPerRow = 8;
    static constexpr std::size_t MaxTextRows = 512;
    static constexpr qint64 ExpectedWalk = 20000;
    static constexpr std::size_t MaxWalkAll = 200000;

    // The same test as the index's phrase: the folded text within one of the searched columns.
    void readTexts(const std::vector<ListPosition> &rows)
    {
        m_rowids.clear();
        SqliteStatement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_columns.join(QStringLiteral(", ")), m_table),
                           SqliteStatement::Reuse::Kept);
        for (const ListPosition &p : rows) {
            st.reset();
            st.bind({p.key});
            if (!st.next())
                continue;
            for (int c = 0; c < m_columns.size(); ++c)
                if (st.text(c).contains(m_folded)) {
                    m_rowids.push_back(p.key);
                    break;
                }
        }
        std::sort(m_rowids.begin(), m_rowids.end());
    }

    void read(const QString &range, const QVariantList &bounds)
    {
        m_rowids.clear();
        SqliteStatement st(m_db, QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?%2 ORDER BY rowid").arg(m_table, range),
                           SqliteStatement::Reuse::Kept);
        st.bind(QVariantList{m_phrase} + bounds);
        while (st.next())
            m_rowids.push_back(st.integer(0));
        std::sort(m_rowids.begin(), m_rowids.end());
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QString m_folded;
    QString m_phrase;
    std::size_t m_textRows = 0;
    std::size_t m_walkedAll = 0; // rows walked since every matching rowid was read
    qint64 m_spread = -1;        // the customers' highest rowid: what a walk may have to cross
    std::vector<qint64> m_rowids;
    bool m_all = false;
    int m_ranges = 0;
};
} // namespace

void CustomerSearchIndex::forget(const QSqlDatabase &db, const QVariant &code)
{
    SqliteStatement st(db,
                       QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM Customers WHERE CUST_Code = ? "
                                      "AND CUST_Type = ?)")
                           .arg(table().name));
    st.bind({code, kCustomer});
    st.next();
}

void CustomerSearchIndex::add(const QSqlDatabase &db, const QVariant &code)
{
    indexRows(db, QStringLiteral(" AND CUST_Code = ?"), {code});
}

void CustomerSearchIndex::rebuild(const QSqlDatabase &db)
{
    SqliteStatement clear(db, QStringLiteral("DELETE FROM %1").arg(table().name));
    clear.next();
    indexRows(db, QString(), {});
}

void CustomerSearchIndex::indexRows(const QSqlDatabase &db, const QString &condition, const QVariantList &values)
{
    const QStringList &columns = table().columns;
    const int n = int(columns.size());
    const int code = int(columns.indexOf(QStringLiteral("CUST_Code")));
    SqliteStatement read(db, QStringLiteral("SELECT rowid, %1 FROM Customers WHERE CUST_Type = ?%2")
                                 .arg(columnList(columns, QString()), condition));
    read.bind(QVariantList{kCustomer} + values);
    SqliteStatement write(db, QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (?%3)")
                                  .arg(table().name, columnList(columns, QString()), QStringLiteral(", ?").repeated(n)),
                          SqliteStatement::Reuse::Kept);
    QVariantList row;
    row.reserve(n + 1);
    while (read.next()) {
        row.clear();
        row << read.integer(0);
        for (int c = 0; c < n; ++c)
            row << SearchFold::fold(shownText(read, 1 + c, c == code));
        write.reset();
        write.bind(row);
        write.next();
    }
}

QList<ListPosition> CustomerSearchIndex::search(const QSqlDatabase &db, const QString &text, bool matchCase,
                                                const QList<int> &fields)
{
    QList<ListPosition> found;
    const QString folded = SearchFold::fold(text);
    const QStringList searched = searchedColumns(fields);
    if (folded.isEmpty() || searched.isEmpty())
        return found;

    QVariantList values;
    QString condition;
    const bool server = SqlDialect::of(db).isServer();
    const bool trigrams = folded.toUcs4().size() >= 3;
    if (server) {
        condition = serverCondition(searched, folded, trigrams, values);
    } else if (trigrams) {
        condition = table().name + QStringLiteral(" MATCH ?");
        values << phraseIn(searched, folded);
    } else {
        // Trigrams cannot answer one or two characters: the folded copy is read instead.
        QStringList prefixed;
        for (const QString &c : searched)
            prefixed << QStringLiteral("s.") + c;
        condition = ListSql::containsClause(prefixed, folded, false, values);
    }
    // The index holds case folded away; with case kept, the fields are read back and checked as folded with case.
    const QString caseColumns = matchCase ? QStringLiteral(", ") + columnList(searched, QStringLiteral("c.")) : QString();
    SqliteStatement st(db,
                       // SQLite is told to read the index first; PostgreSQL takes no ON after CROSS JOIN and plans the order itself.
                       QStringLiteral("SELECT c.rowid, c.CUST_Code%1 FROM %2 s %4 Customers c ON c.rowid = s.rowid "
                                      "WHERE %3 AND c.CUST_Type = ?")
                           .arg(caseColumns, table().name, condition, server ? QStringLiteral("JOIN") : QStringLiteral("CROSS JOIN")),
                       SqliteStatement::Reuse::Kept);
    st.bind(values + QVariantList{kCustomer});
    const QString withCase = matchCase ? SearchFold::fold(text, Qt::CaseSensitive) : QString();
    while (st.next()) {
        if (matchCase) {
            bool contains = false;
            for (int c = 0; c < searched.size() && !contains; ++c)
                contains = SearchFold::fold(shownText(st, 2 + c, searched.at(c) == QLatin1String("CUST_Code")), Qt::CaseSensitive)
                               .contains(withCase);
            if (!contains)
                continue;
        }
        found << ListPosition{st.value(1), st.integer(0)};
    }
    std::sort(found.begin(), found.end(), [](const ListPosition &a, const ListPosition &b) { return KeysetList::compare(a, b) < 0; });
    return found;
}

QStringList CustomerSearchIndex::searchedColumns(const QList<int> &fields)
{
    // Only the shown columns are indexed: the list searches no other.
    QStringList searched;
    for (int f : fields)
        if (f >= 0 && f < CustomerListStore::fields().size() && table().columns.contains(CustomerListStore::fields().at(f)))
            searched << CustomerListStore::fields().at(f);
    return searched;
}

ListNearestHit CustomerSearchIndex::nearest(const QSqlDatabase &db, const QString &text, bool matchCase,
                                            const QList<int> &fields, const ListSearchStart &start)
{
    ListNearestHit hit;
    const QString folded = SearchFold::fold(text);
    const QStringList searched = searchedColumns(fields);
    if (folded.isEmpty() || searched.isEmpty()) {
        hit.outcome = ListNearestHit::Outcome::None;
        return hit;
    }
    if (matchCase || folded.toUcs4().size() < 3 || SqlDialect::of(db).isServer())
        return hit;

    MatchingRowids matching(db, table().name, searched, folded);

    // Walks the listed customers through their index, in list order or against it, a batch at a
    // time (the index is asked about each batch's rowids before its rows are visited); `from`,
    // when set, bounds the walk by the sort value, the rest of the order is settled by `visit`,
    // which returns false to stop. False when the walk stopped early.
    auto walk = [&](bool forward, const std::optional<ListPosition> &from, const std::function<bool(const ListPosition &)> &visit) {
        std::vector<ListPosition> batch;
        std::size_t batchSize = 64;
        auto visitBatch = [&] {
            matching.cover(batch);
            for (const ListPosition &p : batch)
                if (!visit(p))
                    return false;
            batch.clear();
            batchSize = std::min<std::size_t>(batchSize * 2, 8192);
            return true;
        };
        auto drain = [&](SqliteStatement &st) {
            while (st.next()) {
                batch.push_back(ListPosition{st.value(1), st.integer(0)});
                if (batch.size() >= batchSize && !visitBatch())
                    return false;
            }
            return true;
        };
        const bool bounded = from && !from->sortValue.isNull();
        const QString order = forward ? QStringLiteral("CUST_Code, rowid") : QStringLiteral("CUST_Code DESC, rowid DESC");
        SqliteStatement st(db,
                           QStringLiteral("SELECT rowid, CUST_Code FROM Customers WHERE CUST_Type = ?%1 ORDER BY %2")
                               .arg(bounded ? (forward ? QStringLiteral(" AND CUST_Code >= ?") : QStringLiteral(" AND CUST_Code <= ?"))
                                            : QString(),
                                    order),
                           SqliteStatement::Reuse::Kept);
        st.bind(bounded ? QVariantList{kCustomer, from->sortValue} : QVariantList{kCustomer});
        if (!drain(st))
            return false;
        if (bounded && !forward) {
            // Customers without a code come first in the list, and no comparison bounds them.
            SqliteStatement nulls(db,
                                  QStringLiteral("SELECT rowid, CUST_Code FROM Customers WHERE CUST_Type = ? AND CUST_Code IS NULL "
                                                 "ORDER BY rowid DESC"),
                                  SqliteStatement::Reuse::Kept);
            nulls.bind({kCustomer});
            if (!drain(nulls))
                return false;
        }
        return batch.empty() || visitBatch();
    };
    auto found = [&](const ListPosition &p, qint64 row) {
        hit.outcome = ListNearestHit::Outcome::Found;
        hit.position = p;
        hit.row = row;
        return false;
    };
    auto none = [&] {
        hit.outcome = ListNearestHit::Outcome::None;
        return false;
    };

    const std::optional<ListPosition> &from = start.position;
    if (from) {
        // From the start to the list's end (or beginning), the start's own row as asked.
        qint64 passed = 0; // rows walked beyond the start's own
        walk(start.forward, from, [&](const ListPosition &p) {
            const int side = KeysetList::compare(p, *from) * (start.forward ? 1 : -1);
            if (side < 0 || (side == 0 && !start.inclusive))
                return true;
            if (side > 0)
                ++passed;
            if (matching.knownEmpty())
                return none();
            if (matching.notWorthWalking())
                return false;
            if (!matching.contains(p.key))
                return true;
            return found(p, start.row < 0 ? -1 : start.row + (start.forward ? passed : -passed));
        });
        if (hit.outcome != ListNearestHit::Outcome::Unknown || matching.notWorthWalking())
            return hit;
    }
    // Around the end: from the other end up to the start, the start's own row last when it was left out.
    qint64 row = 0;
    walk(start.forward, std::nullopt, [&](const ListPosition &p) {
        if (from) {
            const int side = KeysetList::compare(p, *from) * (start.forward ? 1 : -1);
            if (side > 0 || (side == 0 && start.inclusive))
                return false;
        }
        if (matching.knownEmpty())
            return none();
        if (matching.notWorthWalking())
            return false;
        if (matching.contains(p.key))
            return found(p, start.forward ? row : -1);
        ++row;
        return true;
    });
    // Every matching rowid is a listed customer's: none met with some in the index means the two disagree.
    if (hit.outcome == ListNearestHit::Outcome::Unknown && matching.isEmpty())
        hit.outcome = ListNearestHit::Outcome::None;
    return hit;
}
