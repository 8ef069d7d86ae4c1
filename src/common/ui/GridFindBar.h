#pragma once
#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

// The find bar of a grid: incremental text search over the rows, find next / previous
// (wrapping around), match case, highlighting of every matching row, and a close button. The grid's search button only toggles it.
// Typing never waits on a search: the bar searches once the typing pauses. By default it scans
// the visible columns of the model; long lists hand it a searcher that answers later, from a
// worker, and whose stale answers never arrive.
class GridFindBar : public QWidget
{
    Q_OBJECT
public:
    // Rows (in view order) whose visible cells contain the text.
    using Matcher = std::function<QList<int>(const QString &text, bool matchCase)>;

    // Where a search leads: the row to go to, the match's place among all (0-based) and their number;
    // both -1 while the matches are still being counted.
    struct Found {
        int row = -1;
        int ordinal = -1;
        int count = 0;
    };
    // A search that runs elsewhere. start() begins one from a row; its owner answers through
    // searchFinished() on the window's thread, and never for a search that a later start() or
    // cancel() made stale. step() and rowMatches() serve once the answer is in. The first answer
    // may come before the count (count -1); the count then follows through searchFinished() again,
    // and steps asked for meanwhile may answer later (row and count -1), through stepFound().
    // placeOf() tells a row's place among the matches once they are counted.
    struct Searcher {
        std::function<void(const QString &text, bool matchCase, int fromRow)> start;
        std::function<void()> cancel;
        std::function<Found(int fromRow, bool forward, bool includeCurrent)> step;
        std::function<bool(int row, const QString &text, bool matchCase)> rowMatches;
        std::function<Found(int row)> placeOf;
    };

    // How long typing must pause before the bar searches.
    static constexpr int TypingPauseMs = 250;

    explicit GridFindBar(QAbstractItemView *grid, QWidget *parent = nullptr);
    void setMatcher(Matcher matcher);
    void setSearcher(Searcher searcher);
    // The answer to the latest search of the searcher: the first match from where it started;
    // when that came before the count, the count's arrival.
    void searchFinished(const Found &first);
    // The answer to a step asked for before the count.
    void stepFound(const Found &found);
    // A search waits for the typing pause or for its answer (a step for its own).
    bool isSearching() const;
    // The first match is shown, its count not yet.
    bool isCounting() const { return m_counting; }

    QLineEdit *edtFind;
    QToolButton *btnFindNext, *btnFindPrevious, *btnFindClose;
    QCheckBox *chkMatchCase, *chkHighlight;
    QLabel *lblFindStatus;

    // Searches from the current row (the current row included when `includeCurrent`).
    bool findNext(bool includeCurrent = false);
    bool findPrevious();
    // The rows that match the current text (lists searched by the bar itself; a searcher's list answers none).
    QList<int> matches();

public slots:
    void toggle();
    void open();
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Pending { First, Next, Previous };
    void edited();
    void launch();
    bool present(const Found &found);
    void showPlace(const Found &found);
    bool request(Pending action);
    Found scanStep(bool forward, bool includeCurrent);
    bool goTo(int row);
    void invalidate();
    void attachModel();
    QList<int> scanModel(const QString &text, bool matchCase) const;
    QPointer<QAbstractItemView> m_grid;
    QPointer<QAbstractItemModel> m_model;
    Matcher m_matcher;
    Searcher m_searcher;
    QTimer *m_pause = nullptr;
    Pending m_pending = Pending::First;
    bool m_running = false;  // the searcher works on m_askedText
    bool m_answered = false; // the searcher's answer for m_askedText is in
    bool m_counting = false; // ... but its matches' count is not
    bool m_stepping = false; // a step waits for its answer
    QString m_askedText;
    bool m_askedCase = false;
    QList<int> m_matches;
    QString m_matchedText;
    bool m_matchedCase = false;
    bool m_valid = false;
    QList<QMetaObject::Connection> m_modelConnections;
    // Drawn over the grid's rows: the matches, while the bar is shown and highlighting is on.
    QPointer<QWidget> m_overlay;
    void paintHighlights();
};
