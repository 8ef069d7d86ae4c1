/*
 * Shows a keyset-paged list as a Qt table whose rows are read in blocks of BlockSize and kept in a
 * cost-limited cache, so only the rows the view touches are fetched. m_anchors maps row numbers to
 * the list positions already seen, and readRange seeks from the nearest of these instead of
 * counting from the top. Until the row count arrives from a worker, the model grows block by block
 * through fetchMore. m_loadGeneration and the search tickets let results from worker threads be
 * dropped when a reload, removal or newer search has come since. Searches and steps between hits
 * run on ListSearchWorker with copies of the source.
 */
#include "KeyedTableModel.h"
#include "ListSearchWorker.h"
#include "data/DbError.h"
#include "data/WorkerRead.h"

#include <QDebug>
#include <algorithm>

namespace {
// Orders positions the way the list is sorted; the binary searches over the hits below rely on the
// hits being sorted in this order.
bool positionLess(const ListPosition &a, const ListPosition &b) { return KeysetList::compare(a, b) < 0; }
} // namespace

KeyedTableModel::KeyedTableModel(QList<Column> columns, Source source, const QSqlDatabase &db, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_source(std::move(source)), m_db(db)
{
    // Each block costs 1, so at most MaxBlocks blocks stay cached; an evicted block is read again
    // by rowAt when next drawn.
    m_blocks.setMaxCost(MaxBlocks);
    // Pictures are costed by their size in KiB, so decoded images are held up to about 32 MiB in
    // all.
    m_pictures.setMaxCost(32 * 1024); // KiB
}

KeyedTableModel::~KeyedTableModel() = default;

// Reads the first block on this thread so the view can draw at once, then leaves the full count to
// a worker.
void KeyedTableModel::reload()
{
    // Only the first block: the count of a long list would cost more than the rows shown.
    QList<ListRow> first;
    // With an empty base no statement runs; the list is then empty and counted at zero.
    if (!m_source.list.base.isEmpty()) {
        ++m_statementsRun;
        first = m_source.list.fromStart(m_db, 0, BlockSize);
    }
    beginResetModel();
    m_blocks.clear();
    m_anchors.clear();
    m_pictures.clear();
    // A full first block means more rows may follow; a short one is the whole list, e.g. 37 rows
    // with a larger BlockSize are counted as 37 at once.
    m_known = first.size();
    m_counted = first.size() < BlockSize;
    m_count = m_counted ? m_known : 0;
    if (!first.isEmpty()) {
        // The first block is cached and its first and last positions become anchors to seek from.
        m_blocks.insert(0, new QList<ListRow>(first), 1);
        remember(0, first);
    }
    endResetModel();
    // Bumped after the reset so counts, locates and queued starts begun for the old rows see a
    // different generation and do nothing.
    ++m_loadGeneration;
    if (m_counted) {
        emit rowsCounted();
        return;
    }
    // Started from the event loop: the first rows are drawn before the counting thread and its
    // connection are made, which take longer than reading those rows.
    const quint64 generation = m_loadGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_loadGeneration && !m_counted)
                startCount();
        },
        Qt::QueuedConnection);
}

void KeyedTableModel::setSource(Source source)
{
    // Cancelled first so results of a search on the old source are not taken for the new one.
    cancelSearch();
    m_source = std::move(source);
    reload();
}

void KeyedTableModel::startCount()
{
    // A count walks every listed row: on the window's thread it would freeze the screen for as long.
    const quint64 generation = m_loadGeneration;
    // The list is captured by value and read through a worker connection to the same database
    // name, because the model's own connection belongs to the window's thread.
    WorkerRead::start<qint64>(
        this, m_db.databaseName(), [list = m_source.list](const QSqlDatabase &db) { return list.count(db); },
        [this, generation](const qint64 &rows, const QString &error) {
            if (generation != m_loadGeneration || m_counted)
                return; // read again (or counted here) meanwhile
            if (!error.isEmpty()) {
                qWarning().noquote() << "list rows could not be counted:" << error;
                return;
            }
            takeCount(rows);
        });
}

// Counts on the window's thread, blocking it for as long as the count takes; nothing is done once
// the count is known.
void KeyedTableModel::countRows()
{
    if (m_counted)
        return;
    ++m_statementsRun;
    takeCount(m_source.list.count(m_db));
}

void KeyedTableModel::takeCount(qint64 rows)
{
    // Example: 500 rows shown but the count answers 480, so the whole model is reset with empty
    // caches rather than removing rows it cannot place.
    if (rows < records()) {
        // Rows were deleted elsewhere since the list was read: read it afresh.
        beginResetModel();
        m_blocks.clear();
        m_anchors.clear();
        m_count = m_known = rows;
        m_counted = true;
        endResetModel();
    } else {
        // growTo inserts the rows beyond those already shown before the count is marked known.
        growTo(rows);
        m_count = m_known = rows;
        m_counted = true;
    }
    emit rowsCounted();
}

// Extends an uncounted list by seeking past the last known row, which the view triggers through
// fetchMore.
void KeyedTableModel::readNextBlock()
{
    if (m_counted)
        return;
    // Reading this position may load its block; when the last row has no position (it vanished),
    // nothing more is read.
    const std::optional<ListPosition> last = positionAt(int(m_known) - 1);
    if (!last)
        return;
    ++m_statementsRun;
    const QList<ListRow> rows = m_source.list.after(m_db, *last, false, BlockSize);
    const int first = int(m_known);
    // The rows are cached only when they start exactly on a block boundary, e.g. m_known of 2 ×
    // BlockSize fills block 2; otherwise they are counted now and read again by rowAt.
    if (!rows.isEmpty() && first % BlockSize == 0) {
        m_blocks.insert(first / BlockSize, new QList<ListRow>(rows), 1);
        remember(first, rows);
    }
    growTo(m_known + rows.size());
    // A short answer means the end was reached, so the list is counted without a separate count.
    if (rows.size() < BlockSize) {
        m_count = m_known; // that was the end of the list
        m_counted = true;
        emit rowsCounted();
    }
}

// Only ever grows the model; the new total goes into m_count once counted and into m_known before
// that.
void KeyedTableModel::growTo(qint64 rows)
{
    const qint64 now = records();
    if (rows <= now)
        return;
    beginInsertRows(QModelIndex(), int(now), int(rows - 1));
    if (m_counted)
        m_count = rows;
    else
        m_known = rows;
    endInsertRows();
}

int KeyedTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const qint64 n = records();
    // An empty list still reports one row so the view draws a blank line; rowAt gives nothing for
    // it, so its cells are empty.
    return n == 0 ? 1 : int(n);
}

int KeyedTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The view asks for more rows only while the total is unknown.
bool KeyedTableModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && !m_counted; }

void KeyedTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    try {
        readNextBlock();
    } catch (const DbError &e) {
        qWarning().noquote() << "list rows could not be read:" << e.detail();
    }
}

int KeyedTableModel::cachedRows() const
{
    int n = 0;
    for (int block : m_blocks.keys())
        n += int(m_blocks.object(block)->size());
    return n;
}

// Keeps the two ends of a run of rows read as anchors, then trims the anchors around that run.
void KeyedTableModel::remember(int first, const QList<ListRow> &rows) const
{
    if (rows.isEmpty())
        return;
    m_anchors.insert(first, rows.first().position);
    m_anchors.insert(first + int(rows.size()) - 1, rows.last().position);
    trimAnchors(first);
}

// Drops anchors from whichever end lies farther from aroundRow: with aroundRow 100, lowest 0 and
// highest 5000, the one at 5000 goes.
void KeyedTableModel::trimAnchors(int aroundRow) const
{
    // A few thousand positions are plenty to seek from; the ones farthest from where the user is go first.
    constexpr int MaxAnchors = 4096;
    while (m_anchors.size() > MaxAnchors) {
        const int low = m_anchors.firstKey(), high = m_anchors.lastKey();
        m_anchors.remove(aroundRow - low > high - aroundRow ? low : high);
    }
}

// Reads rows first up to last, with last excluded, choosing the cheapest seek from the anchors.
QList<ListRow> KeyedTableModel::readRange(int first, int last) const
{
    const KeysetList &list = m_source.list;
    const int wanted = last - first;
    ++m_statementsRun;
    // Next to a row already read: a plain seek.
    if (auto it = m_anchors.constFind(first - 1); it != m_anchors.cend())
        return list.after(m_db, *it, false, wanted);
    // The row just after the range is known: read the wanted rows before it.
    if (auto it = m_anchors.constFind(last); it != m_anchors.cend())
        return list.before(m_db, *it, wanted);
    // A row inside the range is known (a preselected row): read both ways from it.
    if (auto it = m_anchors.lowerBound(first); it != m_anchors.cend() && it.key() < last) {
        QList<ListRow> rows = list.before(m_db, *it, it.key() - first);
        ++m_statementsRun;
        return rows + list.after(m_db, *it, true, last - it.key());
    }
    // Far from every row read so far: step over the rows between through the index from the
    // nearest known place: the start, a row read before, or the end.
    qint64 bestOffset = first;
    auto from = m_anchors.cend();
    auto below = m_anchors.lowerBound(first);
    if (below != m_anchors.cbegin()) {
        --below;
        // Only anchors with a sort value serve for offset seeks; e.g. first 10000 with an anchor
        // at 9800 gives an offset of 200.
        if (!below->sortValue.isNull() && first - below.key() < bestOffset) {
            bestOffset = first - below.key();
            from = below;
        }
    }
    // Example: with 20000 rows counted and last 19900, reading 100 from the end beats any offset
    // above 100.
    if (m_counted && m_count - last < bestOffset)
        return list.fromEnd(m_db, m_count - last, wanted);
    if (from != m_anchors.cend())
        return list.after(m_db, *from, true, wanted, bestOffset);
    return list.fromStart(m_db, first, wanted);
}

// Fills one block from readRange; a failed read is logged and the block is cached with empty rows,
// so it is not read again until evicted.
void KeyedTableModel::loadBlock(int block) const
{
    const int first = block * BlockSize;
    // The last block is cut at the row total, so it may hold fewer than BlockSize rows.
    const int last = int(qMin<qint64>(first + BlockSize, records()));
    QList<ListRow> rows;
    try {
        rows = readRange(first, last);
    } catch (const DbError &e) {
        qWarning().noquote() << "list rows could not be read:" << e.detail();
    }
    remember(first, rows);
    // Rows that vanished meanwhile show empty.
    while (rows.size() < last - first)
        rows << ListRow{};
    m_blocks.insert(block, new QList<ListRow>(rows), 1);
}

// Gives the cached row for a row number, loading its block on a miss; null outside the list.
const ListRow *KeyedTableModel::rowAt(int row) const
{
    if (row < 0 || row >= records())
        return nullptr;
    const int block = row / BlockSize;
    const QList<ListRow> *rows = m_blocks.object(block); // one look-up per cell drawn
    if (!rows) {
        loadBlock(block);
        rows = m_blocks.object(block);
    }
    const int at = row % BlockSize;
    // A block shorter than BlockSize gives null for rows past its end.
    return rows && at < rows->size() ? &rows->at(at) : nullptr;
}

// Loads each block that rows first to first + count - 1 touch, e.g. rows 90–130 with BlockSize 100
// load blocks 0 and 1.
void KeyedTableModel::prefetch(int first, int count) const
{
    for (int block = qMax(0, first) / BlockSize; block <= (first + count - 1) / BlockSize; ++block)
        rowAt(block * BlockSize);
}

QString KeyedTableModel::text(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const int field = m_columns.at(column).field;
    // The number column is 1-based and blank for rows that could not be loaded.
    if (field == RowNumberField)
        return rowAt(row) ? QString::number(row + 1) : QString();
    if (field < 0)
        return QString();
    const ListRow *r = rowAt(row);
    return r && field < r->texts.size() ? r->texts.at(field) : QString();
}

qint64 KeyedTableModel::keyAt(int row) const
{
    const ListRow *r = rowAt(row);
    // -1 when the row could not be loaded.
    return r ? r->position.key : -1;
}

std::optional<ListPosition> KeyedTableModel::positionAt(int row) const
{
    const ListRow *r = rowAt(row);
    // A negative key counts as no position, so blank rows are never sought from or matched.
    if (!r || r->position.key < 0)
        return std::nullopt;
    return r->position;
}

QVariant KeyedTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const Column &col = m_columns.at(index.column());
    // Pictures appear only as decorations and only when the source can read them.
    if (col.field == PictureField) {
        if (role != Qt::DecorationRole || !m_source.picture)
            return {};
        const qint64 key = keyAt(index.row());
        if (key < 0)
            return {};
        // A null image cached for a key gives no decoration without reading the picture again.
        if (const QImage *cached = m_pictures.object(key))
            return cached->isNull() ? QVariant() : QVariant(*cached);
        QImage image;
        try {
            ++m_statementsRun;
            image = m_source.picture(m_db, key, m_pictureSize);
        } catch (const DbError &e) {
            qWarning().noquote() << "picture could not be read:" << e.detail();
        }
        // Decoded once: an empty picture is remembered as well.
        m_pictures.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        return image.isNull() ? QVariant() : QVariant(image);
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeading);
    return {};
}

QVariant KeyedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The rows sorted before a position give its row number, which placed then checks against the
// loaded rows.
int KeyedTableModel::rowOfPosition(const ListPosition &position)
{
    ++m_statementsRun;
    return placed(position, m_source.list.countBefore(m_db, position));
}

// Finds a position's row on a worker and answers through located, with -1 on error or when the
// list was reloaded meanwhile.
void KeyedTableModel::locate(const ListPosition &position)
{
    const quint64 generation = m_loadGeneration;
    WorkerRead::start<qint64>(
        this, m_db.databaseName(), [list = m_source.list, position](const QSqlDatabase &db) { return list.countBefore(db, position); },
        [this, generation, position](const qint64 &row, const QString &error) {
            if (!error.isEmpty())
                qWarning().noquote() << "list row could not be found:" << error;
            if (generation != m_loadGeneration || !error.isEmpty()) {
                emit located(-1);
                return;
            }
            int found = -1;
            try {
                found = placed(position, row);
            } catch (const DbError &e) {
                qWarning().noquote() << "list row could not be read:" << e.detail();
            }
            emit located(found);
        });
}

// Turns a row number found by counting into a row of the model: -1 when past the counted end or
// when the row found there holds another key.
int KeyedTableModel::placed(const ListPosition &position, qint64 row)
{
    if (m_counted && row >= m_count)
        return -1;
    // Known from now on: reading the rows around it seeks from here.
    m_anchors.insert(int(row), position);
    if (!m_counted) {
        // The row and a block after it belong to the list before the count comes.
        ++m_statementsRun;
        // Before the count, the model is grown to this row plus a block so it can be shown, e.g.
        // row 70000 while 200 rows are known.
        const QList<ListRow> rows = m_source.list.after(m_db, position, true, BlockSize);
        // The first row read must be the position itself; otherwise it was deleted meanwhile.
        if (rows.isEmpty() || rows.first().position.key != position.key)
            return -1;
        remember(int(row), rows);
        growTo(row + rows.size());
        if (rows.size() < BlockSize) {
            m_count = m_known; // that was the end of the list
            m_counted = true;
        }
    }
    // Confirms through the loaded block that the row holds the same key.
    const std::optional<ListPosition> there = positionAt(int(row));
    return there && there->key == position.key ? int(row) : -1;
}

// Looks up the key's position in the list and places it; -1 when the key is not listed.
int KeyedTableModel::rowOfKey(qint64 key)
{
    ++m_statementsRun;
    const std::optional<ListPosition> position = m_source.list.positionOfKey(m_db, key);
    return position ? rowOfPosition(*position) : -1;
}

int KeyedTableModel::rowOfSortValue(const QVariant &value)
{
    // A null cannot match with an equals comparison, so no statement is run for it.
    if (value.isNull())
        return -1;
    ++m_statementsRun;
    // The first position the list returns with the sort column equal to the value is placed.
    const QList<ListPosition> first = m_source.list.matching(
        m_db, m_source.list.sortColumn + QStringLiteral(" = ?"), {value}, false);
    return first.isEmpty() ? -1 : rowOfPosition(first.first());
}

// Removes one row from the model without reading the list again.
void KeyedTableModel::removeRowAt(int row)
{
    if (row < 0 || row >= records())
        return;
    if (const std::optional<ListPosition> p = positionAt(row))
        m_pictures.remove(p->key);
    // The last row is not removed: the list keeps its one blank row, so only its cells are
    // redrawn.
    if (records() == 1) {
        m_blocks.clear();
        m_anchors.clear();
        m_count = m_known = 0;
        m_counted = true;
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    // Rows after it move up by one: their blocks are read again, their known positions shift.
    for (int block : m_blocks.keys())
        if (block >= row / BlockSize)
            m_blocks.remove(block);
    // Anchors after the row move up by one; the removed row's own anchor goes.
    QMap<int, ListPosition> anchors;
    for (auto it = m_anchors.cbegin(); it != m_anchors.cend(); ++it)
        if (it.key() != row)
            anchors.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    m_anchors = anchors;
    if (m_counted)
        --m_count;
    --m_known;
    endRemoveRows();
    if (!m_counted) {
        // A count under way may have seen the row: ask again.
        ++m_loadGeneration;
        startCount();
    }
}

// Searches visible, searchable columns with real fields, each field once even when shown twice.
QList<int> KeyedTableModel::searchFields() const
{
    QList<int> fields;
    for (const Column &c : m_columns)
        if (!c.hidden && !c.unsearched && c.field >= 0 && !fields.contains(c.field))
            fields << c.field;
    return fields;
}

// Static and given copies and a connection, so it runs on a search worker; early, when given,
// receives the first match before all hits are gathered.
KeyedTableModel::SearchResult KeyedTableModel::runSearch(const Source &source, const QList<int> &fields,
                                                         const QSqlDatabase &db, const QString &text, bool matchCase,
                                                         const std::optional<ListPosition> &from, int fromRow,
                                                         const std::function<void(const SearchResult &)> &early)
{
    SearchResult result;
    if (text.isEmpty() || !source.search)
        return result;
    if (source.nearest && early) {
        // The user waits for the first match, not for the count: it goes ahead when found quickly.
        const ListNearestHit first = source.nearest(db, text, matchCase, fields, {from, from ? fromRow : -1, true, true});
        // None ends the search with no hits; any outcome other than None or Found falls through to
        // the full search.
        if (first.outcome == ListNearestHit::Outcome::None)
            return result;
        if (first.outcome == ListNearestHit::Outcome::Found) {
            SearchResult ahead;
            ahead.hits = {first.position};
            ahead.firstHit = 0;
            // The nearest search may not know the row; it is then counted from the list.
            ahead.firstRow = first.row >= 0 ? int(first.row) : int(source.list.countBefore(db, first.position));
            ahead.counted = false;
            early(ahead);
        }
    }
    result.hits = source.search(db, text, matchCase, fields);
    if (result.hits.isEmpty())
        return result;
    // The first hit at or after the starting position; past the last hit it wraps to the first.
    auto it = from ? std::lower_bound(result.hits.cbegin(), result.hits.cend(), *from, positionLess) : result.hits.cbegin();
    if (it == result.hits.cend())
        it = result.hits.cbegin(); // wraps around
    result.firstHit = int(it - result.hits.cbegin());
    result.firstRow = int(source.list.countBefore(db, *it));
    return result;
}

KeyedTableModel::SearchResult KeyedTableModel::search(const QSqlDatabase &db, const QString &text, bool matchCase,
                                                      const std::optional<ListPosition> &from) const
{
    return runSearch(m_source, searchFields(), db, text, matchCase, from, -1, {});
}

ListNearestHit KeyedTableModel::nearest(const QSqlDatabase &db, const QString &text, bool matchCase,
                                        const ListSearchStart &start) const
{
    if (text.isEmpty() || !m_source.nearest)
        return {};
    return m_source.nearest(db, text, matchCase, searchFields(), start);
}

quint64 KeyedTableModel::startSearch(const QString &text, bool matchCase, int fromRow)
{
    // Each search gets a new ticket; takeResult ignores results carrying an older one.
    const quint64 ticket = ++m_ticket;
    ++m_searchesStarted;
    m_result = {};
    m_searchText = text;
    m_searchCase = matchCase;
    const std::optional<ListPosition> from = positionAt(fromRow);
    if (!m_worker) {
        // The worker is made on first use and reused; finished is queued so results arrive on the
        // model's thread.
        m_worker = new ListSearchWorker(m_db.databaseName(), this);
        connect(m_worker, &ListSearchWorker::finished, this, &KeyedTableModel::takeResult, Qt::QueuedConnection);
    }
    // The job holds copies only: the model may change (or go) while it runs.
    m_worker->run(ticket, [source = m_source, fields = searchFields(), text, matchCase, from,
                           fromRow](const QSqlDatabase &db, const ListSearchWorker::Early &early) {
        return runSearch(source, fields, db, text, matchCase, from, fromRow, early);
    });
    return ticket;
}

void KeyedTableModel::cancelSearch()
{
    // Raising the ticket makes any result still on its way stale.
    ++m_ticket;
    m_result = {};
    if (m_worker)
        m_worker->cancel();
    if (m_stepWorker)
        m_stepWorker->cancel();
}

void KeyedTableModel::takeResult(quint64 ticket, const SearchResult &result)
{
    if (ticket != m_ticket)
        return; // a newer key made it stale
    m_result = result;
    // An uncounted result carries only the first hit, so the view hears that the first hit was
    // found rather than that the search finished.
    if (result.counted)
        emit searchFinished(ticket);
    else
        emit firstHitFound(ticket);
}

KeyedTableModel::SearchStep KeyedTableModel::firstStep() const
{
    // Ordinal and count stay -1 until all hits are known.
    if (!m_result.counted)
        return {m_result.firstRow, -1, -1};
    return {m_result.firstRow, m_result.firstHit, int(m_result.hits.size())};
}

KeyedTableModel::SearchStep KeyedTableModel::placeAmongHits(int row, const ListPosition &position) const
{
    if (!m_result.counted)
        return {row, -1, -1};
    const QList<ListPosition> &hits = m_result.hits;
    const auto it = std::lower_bound(hits.cbegin(), hits.cend(), position, positionLess);
    const bool isHit = it != hits.cend() && KeysetList::compare(*it, position) == 0;
    // The ordinal is the position's index among the hits, or -1 when the row is not a hit.
    return {row, isHit ? int(it - hits.cbegin()) : -1, int(hits.size())};
}

KeyedTableModel::SearchStep KeyedTableModel::placeOf(int row) const
{
    const std::optional<ListPosition> p = positionAt(row);
    // A row without a position is no hit; the count is still given when known.
    if (!p)
        return {row, -1, m_result.counted ? int(m_result.hits.size()) : -1};
    return placeAmongHits(row, *p);
}

// Moves to the next or previous hit from a row, wrapping at either end.
KeyedTableModel::SearchStep KeyedTableModel::step(int fromRow, bool forward, bool includeCurrent)
{
    const QList<ListPosition> &hits = m_result.hits;
    SearchStep s;
    if (!m_result.counted) {
        // Only the first hit is known: the next one is walked to on a worker while the count goes on.
        s.count = -1;
        if (!m_stepWorker) {
            m_stepWorker = new ListSearchWorker(m_db.databaseName(), this);
            connect(m_stepWorker, &ListSearchWorker::finished, this, &KeyedTableModel::takeStep, Qt::QueuedConnection);
        }
        // The step remembers which search it belongs to, so takeStep can drop it after a newer
        // search.
        m_stepSearch = m_ticket;
        const std::optional<ListPosition> from = positionAt(fromRow);
        // With no starting row the walk starts from the list's beginning, the first row included.
        const ListSearchStart start{from, from ? fromRow : -1, forward, from ? includeCurrent : true};
        m_stepWorker->run(++m_stepTicket, [source = m_source, fields = searchFields(), text = m_searchText,
                                           matchCase = m_searchCase, start](const QSqlDatabase &db, const ListSearchWorker::Early &) {
            SearchResult r;
            const ListNearestHit hit = source.nearest(db, text, matchCase, fields, start);
            if (hit.outcome == ListNearestHit::Outcome::Found) {
                r.hits = {hit.position};
                r.firstHit = 0;
                r.firstRow = int(hit.row);
            }
            return r;
        });
        // Returns at once with count -1; the row arrives later through stepFound.
        return s;
    }
    s.count = int(hits.size());
    if (hits.isEmpty())
        return s;
    const std::optional<ListPosition> from = positionAt(fromRow);
    qsizetype at;
    if (!from) {
        at = forward ? 0 : hits.size() - 1;
    } else if (forward) {
        // Example: hits at rows 5, 20 and 40; forward from 20 gives 20 with includeCurrent, 40
        // without, and past 40 it wraps to 5.
        auto it = includeCurrent ? std::lower_bound(hits.cbegin(), hits.cend(), *from, positionLess)
                                 : std::upper_bound(hits.cbegin(), hits.cend(), *from, positionLess);
        at = it == hits.cend() ? 0 : it - hits.cbegin();
    } else {
        auto it = std::lower_bound(hits.cbegin(), hits.cend(), *from, positionLess);
        // Backward takes the last hit before the row, so from 20 it gives 5 and from 5 it wraps to
        // 40.
        at = it == hits.cbegin() ? hits.size() - 1 : (it - hits.cbegin()) - 1;
    }
    s.ordinal = int(at);
    try {
        s.row = rowOfPosition(hits.at(at));
    } catch (const DbError &e) {
        qWarning().noquote() << "search step failed:" << e.detail();
    }
    return s;
}

void KeyedTableModel::takeStep(quint64 ticket, const SearchResult &result)
{
    // Both tickets must match: a newer step or a newer search makes this result stale.
    if (ticket != m_stepTicket || m_stepSearch != m_ticket)
        return; // another step, or another search, came since
    if (result.hits.isEmpty()) {
        emit stepFound(-1, -1, m_result.counted ? int(m_result.hits.size()) : -1);
        return;
    }
    const ListPosition &hit = result.hits.constFirst();
    int row = result.firstRow;
    try {
        // A row known from the walk is checked with placed; otherwise it is counted from the list.
        row = row >= 0 ? placed(hit, row) : rowOfPosition(hit);
    } catch (const DbError &e) {
        qWarning().noquote() << "search step failed:" << e.detail();
        row = -1;
    }
    // The count may have come while the step was walked.
    const SearchStep s = placeAmongHits(row, hit);
    emit stepFound(s.row, s.ordinal, s.count);
}

// Tests the row's loaded texts in the searched fields, case-sensitively only when asked, without
// reading the database beyond the row's block.
bool KeyedTableModel::rowMatches(int row, const QString &text, bool matchCase) const
{
    if (text.isEmpty())
        return false;
    const ListRow *r = rowAt(row);
    if (!r)
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int field : searchFields())
        if (field < r->texts.size() && r->texts.at(field).contains(text, cs))
            return true;
    return false;
}
