#pragma once
#include "KeysetList.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <optional>

class ListSearchWorker;

// A read-only list over a long table. Rows are read in blocks by keyset (seeking from the
// position of a row already read), only around the rows the view asks for, and kept in a bounded
// cache: the first screenful of a million rows comes as quickly as that of ten, and memory stays
// flat however far the user scrolls. The number of rows (for the scroll bar) is counted on a worker
// with its own connection once the first rows are shown, and arrives with rowsCounted(); until then
// the list grows a block at a time as the view reaches its end. With no rows it shows one empty row.
//
// The find bar's search runs on a worker thread with its own connection: startSearch() answers
// with searchFinished() for the latest search only; a newer search or cancelSearch() makes a
// running one stale, interrupts its statement and drops its result. A list that finds its nearest
// match quickly sends it first with firstHitFound(), before the whole search is counted; steps
// asked for meanwhile are walked on a second worker and answered by stepFound().
class KeyedTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString header;
        int field = -1;      // index into the texts of a row; PictureField for the picture column
        bool hidden = false; // kept for lookups, not searched
        bool unsearched = false; // shown, but a figure worked out per row that no search index holds
    };
    static constexpr int PictureField = -1;
    // A column showing the line number (1, 2, ...) of each listed row, empty on the empty row.
    static constexpr int RowNumberField = -2;

    struct Source {
        KeysetList list;
        // Optional: the row's picture, already scaled.
        std::function<QImage(const QSqlDatabase &db, qint64 key, const QSize &size)> picture;
        // Optional: positions (in list order) of the rows whose fields contain the text. Must be
        // thread-safe: the search worker calls it with its own connection.
        std::function<QList<ListPosition>(const QSqlDatabase &db, const QString &text, bool matchCase,
                                          const QList<int> &fields)>
            search;
        // Optional: the nearest match from a row, found without the whole search when the list
        // can (a long list whose search otherwise takes long). Thread-safe, as `search`.
        std::function<ListNearestHit(const QSqlDatabase &db, const QString &text, bool matchCase,
                                     const QList<int> &fields, const ListSearchStart &start)>
            nearest;
    };

    using SearchResult = ListSearchResult;
    // A step through the matches: the row to go to and the match's place among them.
    struct SearchStep {
        int row = -1;
        int ordinal = -1; // 0-based; -1 while the matches are being counted
        int count = 0;    // -1 while the matches are being counted
    };

    KeyedTableModel(QList<Column> columns, Source source, const QSqlDatabase &db, QObject *parent = nullptr);
    ~KeyedTableModel() override;

    // Reads the first block again; the rows are counted on the worker (or now, by countRows).
    // Throws DbError.
    void reload();
    // Reads the list of another source (another filter) from its first block, as reload() does.
    void setSource(Source source);
    // Counts the rows now on the window's connection, unless they are counted already; for callers
    // that need the whole list at once (a print, a test). Throws DbError.
    void countRows();
    bool isCounted() const { return m_counted; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    bool isEmptyList() const { return records() == 0; }
    // Rows known so far: all of them once counted.
    int recordCount() const { return int(records()); }
    // Text of a cell; empty for the empty row.
    QString text(int row, int column) const;
    qint64 keyAt(int row) const; // -1 for the empty row
    std::optional<ListPosition> positionAt(int row) const;
    // The row standing at a position (counted through the index), or -1 when no listed row is there.
    int rowOfPosition(const ListPosition &position);
    // The same, counted on a worker with its own connection (up to a million rows): answered by
    // located(), with -1 also when the list was read again meanwhile.
    void locate(const ListPosition &position);
    int rowOfKey(qint64 key);
    // The first row whose sort value is `value`, or -1.
    int rowOfSortValue(const QVariant &value);
    // Reads rows [first, first + count) now (as the view would when they come into sight).
    void prefetch(int first, int count) const;
    // Drops one row without reading the list again; the last row left is emptied instead.
    void removeRowAt(int row);

    // Field indexes of the visible text columns: what the find bar searches.
    QList<int> searchFields() const;
    // Searches on the given connection, on any thread; `from` is where the search starts.
    SearchResult search(const QSqlDatabase &db, const QString &text, bool matchCase,
                        const std::optional<ListPosition> &from) const;
    // The nearest match the list finds quickly, on the given connection (the first-hit path of a search).
    ListNearestHit nearest(const QSqlDatabase &db, const QString &text, bool matchCase, const ListSearchStart &start) const;
    // Searches on the worker; answered by searchFinished() unless a newer search or cancelSearch() came first.
    quint64 startSearch(const QString &text, bool matchCase, int fromRow);
    void cancelSearch();
    // After firstHitFound or searchFinished: the first match to go to, and the steps from a row.
    // Before the count a step has no answer yet (row -1, count -1): it comes with stepFound().
    SearchStep firstStep() const;
    SearchStep step(int fromRow, bool forward, bool includeCurrent);
    // The row's place among the matches (ordinal -1 when it is none of them), from the last answer.
    SearchStep placeOf(int row) const;
    // Whether every match of the last search is in (false while only its first hit is).
    bool isSearchCounted() const { return m_result.counted; }
    // Whether the row's searched cells contain the text (from the row's texts, no query beyond reading the row).
    bool rowMatches(int row, const QString &text, bool matchCase) const;
    // How many statements ran on the window's connection, and how many searches were handed to
    // the worker: typing in the find bar adds to neither until it pauses.
    int statementsRun() const { return m_statementsRun; }
    int searchesStarted() const { return m_searchesStarted; }

    void setPictureSize(const QSize &size) { m_pictureSize = size; }
    // How many rows' texts are held in memory at the moment.
    int cachedRows() const;
    static constexpr int BlockSize = 50;
    static constexpr int MaxBlocks = 80;

signals:
    // The whole search is in: its matches counted.
    void searchFinished(quint64 ticket);
    // Its nearest match is in, the count still to come (only for lists that find it quickly).
    void firstHitFound(quint64 ticket);
    // A step asked for before the count, walked on the worker.
    void stepFound(int row, int ordinal, int count);
    // The worker's count arrived: rowCount() is the list's length from now on.
    void rowsCounted();
    void located(int row);

private:
    qint64 records() const { return m_counted ? m_count : m_known; }
    const ListRow *rowAt(int row) const;
    void loadBlock(int block) const;
    QList<ListRow> readRange(int first, int last) const; // rows [first, last)
    void remember(int first, const QList<ListRow> &rows) const;
    void trimAnchors(int aroundRow) const;
    void growTo(qint64 rows);
    void startCount();
    void takeCount(qint64 rows);
    // The row `row` counted for a position: remembered, and the rows after it read if not yet known.
    int placed(const ListPosition &position, qint64 row);
    // The block after the last row known, while the count has not come: the list ends where it is short.
    void readNextBlock();
    void takeResult(quint64 ticket, const SearchResult &result);
    void takeStep(quint64 ticket, const SearchResult &result);
    // The matches' place of a position: its ordinal (or -1) and their count, once counted.
    SearchStep placeAmongHits(int row, const ListPosition &position) const;
    static SearchResult runSearch(const Source &source, const QList<int> &fields, const QSqlDatabase &db,
                                  const QString &text, bool matchCase, const std::optional<ListPosition> &from,
                                  int fromRow, const std::function<void(const SearchResult &)> &early);

    QList<Column> m_columns;
    Source m_source;
    QSqlDatabase m_db;
    bool m_counted = true;
    qint64 m_count = 0;
    qint64 m_known = 0;
    quint64 m_loadGeneration = 0;
    mutable QCache<int, QList<ListRow>> m_blocks;
    mutable QMap<int, ListPosition> m_anchors; // row -> position, around the rows read so far
    mutable QCache<qint64, QImage> m_pictures;
    QSize m_pictureSize{96, 86};
    mutable int m_statementsRun = 0;

    ListSearchWorker *m_worker = nullptr;
    quint64 m_ticket = 0;
    SearchResult m_result;
    QString m_searchText;
    bool m_searchCase = false;
    int m_searchesStarted = 0;
    // Steps asked for before the count: walked on a worker of their own, the search's keeps counting.
    ListSearchWorker *m_stepWorker = nullptr;
    quint64 m_stepTicket = 0;
    quint64 m_stepSearch = 0; // the search a pending step belongs to
};
