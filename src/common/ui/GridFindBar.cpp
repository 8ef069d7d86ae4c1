/*
 * Adds a search strip to a grid that finds rows whose cells contain the typed text and moves the
 * grid's current row among them. Typing goes through edited(), which restarts a single-shot pause
 * timer. launch() then either scans the model at once (scanStep, matches, scanModel) or asks an
 * external Searcher, whose answers return through searchFinished() and stepFound(). present() and
 * showPlace() turn each answer into a move of the current row and a status text. A transparent
 * overlay on the grid's viewport paints the matching rows from whichever answer is current.
 */
#include "GridFindBar.h"
#include "common/Palette.h"
#include "AppLook.h"
#include "IconTable.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

GridFindBar::GridFindBar(QAbstractItemView *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("findBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Palette::sheet(QStringLiteral("#findBar { background: @GridStripe; border: 1px solid @PanelBorder; }")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);

    auto *label = new QLabel(QStringLiteral("جستجو :"), this);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("متن مورد جستجو"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setMinimumWidth(220);
    auto tool = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    btnFindNext = tool("btnFindNext", QStringLiteral("بعدی"), QStringLiteral("یافتن مورد بعدی (Enter)"));
    btnFindPrevious = tool("btnFindPrevious", QStringLiteral("قبلی"), QStringLiteral("یافتن مورد قبلی (Shift+Enter)"));
    chkMatchCase = new QCheckBox(QStringLiteral("تطابق حروف کوچک و بزرگ"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    chkHighlight = new QCheckBox(QStringLiteral("برجسته کردن همه"), this);
    chkHighlight->setObjectName(QStringLiteral("chkHighlight"));
    chkHighlight->setChecked(true);
    lblFindStatus = new QLabel(this);
    lblFindStatus->setObjectName(QStringLiteral("lblFindStatus"));
    lblFindStatus->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
    const QString closeGlyph = QStringLiteral("\u2715");
    // The close button shows the glyph as an icon; its text falls back to X only where IconTable
    // has no icon for it.
    btnFindClose = tool("btnFindClose", IconTable::hasIcon(closeGlyph) ? QString() : QStringLiteral("X"),
                        QStringLiteral("بستن (Esc)"));
    btnFindClose->setIcon(QIcon(IconTable::pixmap(closeGlyph, 16, AppLook::TextGrey, devicePixelRatioF())));

    row->addWidget(label);
    row->addWidget(edtFind);
    row->addWidget(btnFindNext);
    row->addWidget(btnFindPrevious);
    row->addWidget(chkMatchCase);
    row->addWidget(chkHighlight);
    row->addWidget(lblFindStatus, 1);
    row->addWidget(btnFindClose);
    setFont(AppLook::font(13));

    // The pause timer is single-shot and restarted by each edit, so only the last keystroke of a
    // burst launches a search.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(TypingPauseMs);
    connect(m_pause, &QTimer::timeout, this, &GridFindBar::launch);
    connect(edtFind, &QLineEdit::textChanged, this, &GridFindBar::edited);
    connect(chkMatchCase, &QCheckBox::toggled, this, &GridFindBar::edited);
    connect(btnFindNext, &QToolButton::clicked, this, [this] { findNext(); });
    connect(btnFindPrevious, &QToolButton::clicked, this, [this] { findPrevious(); });
    connect(btnFindClose, &QToolButton::clicked, this, &GridFindBar::close);
    edtFind->installEventFilter(this);
    attachModel();

    if (m_grid) {
        QWidget *viewport = m_grid->viewport();
        // The overlay is a child of the grid's viewport and lets mouse events pass through. It is
        // painted through this bar's event filter, not by itself.
        m_overlay = new QWidget(viewport);
        m_overlay->setObjectName(QStringLiteral("findHighlights"));
        m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_overlay->setAttribute(Qt::WA_NoSystemBackground);
        m_overlay->setGeometry(viewport->rect());
        m_overlay->installEventFilter(this);
        m_overlay->show();
        viewport->installEventFilter(this);
        auto repaint = [this] {
            if (m_overlay)
                m_overlay->update();
        };
        // Scrolling moves rows under the overlay, so every scroll repaints it.
        connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        connect(chkHighlight, &QCheckBox::toggled, this, repaint);
        connect(edtFind, &QLineEdit::textChanged, this, repaint);
    }
}

void GridFindBar::paintHighlights()
{
    auto *table = qobject_cast<QTableView *>(m_grid.data());
    const QString text = edtFind->text();
    if (!table || !isVisible() || !chkHighlight->isChecked() || text.isEmpty())
        return;
    const bool cs = chkMatchCase->isChecked();
    // Only what the last search found: painting never searches by itself.
    const bool async = bool(m_searcher.start);
    // A searcher's answer counts only if it is in and was asked for this same text and case. The
    // bar's own list counts only if it is still valid for them.
    if (async ? !(m_answered && m_askedText == text && m_askedCase == cs)
              : !(m_valid && m_matchedText == text && m_matchedCase == cs))
        return;
    if (!async && m_matches.isEmpty())
        return;
    // rowAt() answers -1 below the last row, so a list shorter than the viewport paints down to
    // its final row.
    const int first = qMax(0, table->rowAt(0));
    int last = table->rowAt(m_overlay->height() - 1);
    if (last < 0)
        last = table->model()->rowCount() - 1;
    QPainter painter(m_overlay);
    const QColor fill(0xFF, 0xE0, 0x40, 90);
    auto paintRow = [&](int row) {
        painter.fillRect(QRect(0, table->rowViewportPosition(row), m_overlay->width(), table->rowHeight(row)), fill);
    };
    if (async) {
        for (int row = first; row <= last; ++row)
            if (m_searcher.rowMatches(row, text, cs))
                paintRow(row);
        return;
    }
    // m_matches is sorted, so lower_bound skips rows above the view. For example, matches {2, 10,
    // 40} with rows 8 to 30 visible paint only row 10.
    for (auto it = std::lower_bound(m_matches.cbegin(), m_matches.cend(), first); it != m_matches.cend() && *it <= last; ++it)
        paintRow(*it);
}

void GridFindBar::setSearcher(Searcher searcher)
{
    // Cancels the old searcher's work and resets every progress flag, so nothing asked of the old
    // searcher is waited for.
    if (m_searcher.cancel)
        m_searcher.cancel();
    m_searcher = std::move(searcher);
    m_running = m_answered = m_counting = m_stepping = false;
    invalidate();
}

// True while the typing pause is pending, while the searcher is working, or while a step awaits
// its answer.
bool GridFindBar::isSearching() const { return m_pause->isActive() || m_running || m_stepping; }

void GridFindBar::edited()
{
    // A new key makes every search under way stale; the next one starts when the typing pauses.
    if (m_searcher.cancel)
        m_searcher.cancel();
    m_running = m_answered = m_counting = m_stepping = false;
    // Whatever was asked before, the next search lands on the first match from the current row.
    m_pending = Pending::First;
    invalidate();
    // Clearing the text stops the timer and empties the status instead of searching for nothing.
    if (edtFind->text().isEmpty()) {
        m_pause->stop();
        lblFindStatus->clear();
        return;
    }
    m_pause->start();
}

void GridFindBar::launch()
{
    m_pause->stop();
    const QString text = edtFind->text();
    if (text.isEmpty())
        return;
    // Without a searcher, the pending action is carried out at once on the bar's own list and
    // reset to First.
    if (!m_searcher.start) {
        const Pending action = m_pending;
        m_pending = Pending::First;
        present(scanStep(action != Pending::Previous, action == Pending::First));
        return;
    }
    // Text and case are remembered so that later answers and steps can be checked against the edit
    // field.
    m_askedText = text;
    m_askedCase = chkMatchCase->isChecked();
    m_running = true;
    m_answered = m_counting = m_stepping = false;
    // The search starts from the current row, or from -1 when there is no current cell.
    const int from = m_grid && m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    m_searcher.start(m_askedText, m_askedCase, from);
}

void GridFindBar::searchFinished(const Found &first)
{
    if (!m_running) {
        if (!m_counting)
            return; // cancelled meanwhile
        // The count of the matches shown already: only the status changes, the current row stays.
        m_counting = false;
        // While a step is waiting, the status is left to that step's answer.
        if (!m_stepping) {
            const int current = m_grid && m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
            showPlace(m_searcher.placeOf ? m_searcher.placeOf(current) : Found{current, -1, first.count});
        }
        return;
    }
    m_running = false;
    m_answered = true;
    // A negative count means the first match arrived before the matches were counted; a later
    // searchFinished() brings the count.
    m_counting = first.count < 0;
    const Pending action = m_pending;
    m_pending = Pending::First;
    // A First action shows the answer itself. Any other pending action steps from the current row
    // through the searcher, with the current row excluded.
    if (action == Pending::First)
        present(first);
    else
        present(m_searcher.step(m_grid && m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1,
                             action == Pending::Next, false));
    // The overlay now has an answer to paint from.
    if (m_overlay)
        m_overlay->update();
}

void GridFindBar::stepFound(const Found &found)
{
    if (!m_stepping)
        return; // cancelled meanwhile
    m_stepping = false;
    if (found.row < 0) {
        // Nothing walked to (the count will tell): the current row stays.
        const int current = m_grid && m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
        showPlace(m_searcher.placeOf ? m_searcher.placeOf(current) : Found{current, -1, found.count});
        return;
    }
    present(found);
}

bool GridFindBar::present(const Found &found)
{
    // Returns goTo()'s result when a row is found, otherwise false.
    if (found.count < 0 && found.row < 0) {
        // A step walked on the searcher's side: its answer comes with stepFound().
        m_stepping = true;
        lblFindStatus->setText(QStringLiteral("…"));
        return false;
    }
    // Zero matches or no row reads as not found. The status stays empty if the text was cleared
    // meanwhile.
    if (found.count == 0 || found.row < 0) {
        lblFindStatus->setText(edtFind->text().isEmpty() ? QString() : QStringLiteral("یافت نشد"));
        return false;
    }
    showPlace(found);
    return goTo(found.row);
}

void GridFindBar::showPlace(const Found &found)
{
    // "…" stands for what is still being counted (or, once counted, for a current row that is no match).
    const QString ordinal = found.ordinal >= 0 ? QString::number(found.ordinal + 1) : QStringLiteral("…");
    // Example: ordinal 2 with count 7 is shown 1-based, as 3 and 7.
    const QString count = found.count >= 0 ? QString::number(found.count) : QStringLiteral("…");
    // A count of zero overrides the place and reads as not found.
    if (found.count == 0)
        lblFindStatus->setText(QStringLiteral("یافت نشد"));
    else
        lblFindStatus->setText(QStringLiteral("%1 از %2").arg(ordinal, count));
}

void GridFindBar::setMatcher(Matcher matcher)
{
    // A new matcher makes the cached list stale; the next matches() rebuilds it.
    m_matcher = std::move(matcher);
    invalidate();
}

void GridFindBar::attachModel()
{
    // Connections to the previous model are dropped before the current one is watched, so signals
    // from a replaced model no longer reach the bar.
    for (const auto &c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    invalidate();
    m_model = m_grid ? m_grid->model() : nullptr;
    if (!m_model)
        return;
    QAbstractItemModel *model = m_model;
    // Insertions, edits and layout changes only make the bar's own list stale, and it is rebuilt
    // on demand.
    auto drop = [this] { invalidate(); };
    // A searcher's answer holds positions, not rows: only a list read afresh or shortened outdates it.
    auto forget = [this] {
        m_answered = false;
        invalidate();
    };
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, forget)
                       << connect(model, &QAbstractItemModel::rowsInserted, this, drop)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, forget)
                       << connect(model, &QAbstractItemModel::dataChanged, this, drop)
                       << connect(model, &QAbstractItemModel::layoutChanged, this, drop);
}

void GridFindBar::invalidate()
{
    // Marks the cached list stale and repaints; the next matches() call rebuilds it.
    m_valid = false;
    if (m_overlay)
        m_overlay->update();
}

QList<int> GridFindBar::scanModel(const QString &text, bool matchCase) const
{
    QList<int> rows;
    if (!m_grid || !m_grid->model())
        return rows;
    QAbstractItemModel *model = m_grid->model();
    // A list that reads its rows as the view scrolls is searched whole.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    auto *table = qobject_cast<QTableView *>(m_grid.data());
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Rows are collected in ascending model order, each row once: the first matching visible
    // column ends the scan of that row.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table && table->isColumnHidden(c))
                continue;
            if (model->index(r, c).data(Qt::DisplayRole).toString().contains(text, cs)) {
                rows << r;
                break;
            }
        }
    return rows;
}

QList<int> GridFindBar::matches()
{
    const QString text = edtFind->text();
    const bool cs = chkMatchCase->isChecked();
    // A grid whose model was swapped is attached again first, which also makes the cache stale.
    if (m_grid && m_grid->model() != m_model)
        attachModel();
    if (!m_valid || text != m_matchedText || cs != m_matchedCase) {
        // With a searcher set, the bar keeps no list of its own and answers empty.
        if (m_searcher.start)
        return {};
    // A matcher, when set, replaces the bar's own scan. Either result is sorted so that steps and
    // painting can binary-search it.
    m_matches = text.isEmpty() ? QList<int>() : (m_matcher ? m_matcher(text, cs) : scanModel(text, cs));
        std::sort(m_matches.begin(), m_matches.end());
        m_matchedText = text;
        m_matchedCase = cs;
        m_valid = true;
    }
    return m_matches;
}

bool GridFindBar::goTo(int row)
{
    if (!m_grid || !m_grid->model())
        return false;
    const QModelIndex current = m_grid->currentIndex();
    // The current column is kept; if it is hidden, the first visible column is used instead.
    int column = current.isValid() ? current.column() : 0;
    if (auto *table = qobject_cast<QTableView *>(m_grid.data()); table && table->isColumnHidden(column)) {
        column = 0;
        while (column < m_grid->model()->columnCount() && table->isColumnHidden(column))
            ++column;
    }
    const QModelIndex target = m_grid->model()->index(row, column);
    // The whole row is selected and made current, then centred in the view.
    if (m_grid->selectionModel())
        m_grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_grid->setCurrentIndex(target);
    m_grid->scrollTo(target, QAbstractItemView::PositionAtCenter);
    return true;
}

GridFindBar::Found GridFindBar::scanStep(bool forward, bool includeCurrent)
{
    const QList<int> rows = matches();
    Found found;
    found.count = int(rows.size());
    // No matches gives row -1 with count 0, which present() reads as not found.
    if (rows.isEmpty())
        return found;
    const bool hasCurrent = m_grid && m_grid->currentIndex().isValid();
    if (forward) {
        const int current = hasCurrent ? m_grid->currentIndex().row() : -1;
        // Example with matches {3, 8, 15} and current row 8: including the current row gives 8,
        // excluding it gives 15. Excluding from 15 reaches the end and wraps to 3.
        auto it = includeCurrent ? std::lower_bound(rows.cbegin(), rows.cend(), current)
                                 : std::upper_bound(rows.cbegin(), rows.cend(), current);
        found.row = it == rows.cend() ? rows.first() : *it; // wraps around
    } else {
        // Backward with no current row starts past the last match, so it lands on the last one.
        // From row 8 it gives 3, and from 3 it wraps to 15.
        const int current = hasCurrent ? m_grid->currentIndex().row() : rows.last() + 1;
        auto it = std::lower_bound(rows.cbegin(), rows.cend(), current);
        found.row = it == rows.cbegin() ? rows.last() : *(it - 1);
    }
    // The ordinal is the row's 0-based place in the sorted list.
    found.ordinal = int(rows.indexOf(found.row));
    return found;
}

bool GridFindBar::request(Pending action)
{
    // An empty search clears the status and moves nothing.
    if (edtFind->text().isEmpty()) {
        lblFindStatus->clear();
        return false;
    }
    const bool includeCurrent = action == Pending::First;
    const bool forward = action != Pending::Previous;
    if (!m_searcher.start) {
        // Asked for at once (Enter, a button): no need to wait for the pause.
        m_pause->stop();
        return present(scanStep(forward, includeCurrent));
    }
    // With the searcher's answer in for the same text and case, the step is asked of the searcher
    // directly, from the current row.
    if (m_answered && m_askedText == edtFind->text() && m_askedCase == chkMatchCase->isChecked()) {
        const int current = m_grid && m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
        return present(m_searcher.step(current, forward, includeCurrent));
    }
    // The answer is not in yet: it is acted on when it comes. Enter before any answer lands on
    // the first match, as typing would have.
    m_pending = action == Pending::Next ? Pending::First : action;
    // A search already running is not restarted; the pending action waits for its answer.
    if (!m_running)
        launch();
    return false;
}

// includeCurrent maps to First, so the current row itself can be the match.
bool GridFindBar::findNext(bool includeCurrent) { return request(includeCurrent ? Pending::First : Pending::Next); }

bool GridFindBar::findPrevious() { return request(Pending::Previous); }

void GridFindBar::toggle()
{
    if (isVisible())
        close();
    else
        open();
}

void GridFindBar::open()
{
    // Raising keeps the overlay above the viewport's other children. The grid's model may have
    // changed while the bar was hidden, so it is watched again.
    if (m_overlay)
        m_overlay->raise();
    attachModel();
    invalidate();
    show();
    edtFind->setFocus();
    // Selecting the text lets the next typing replace the previous search.
    edtFind->selectAll();
}

void GridFindBar::close()
{
    hide();
    // Repainting after hiding clears the highlights, since painting requires the bar to be
    // visible.
    if (m_overlay)
        m_overlay->update();
    if (m_grid)
        m_grid->setFocus();
}

bool GridFindBar::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay's painting is done here and the event is consumed.
    if (m_overlay && watched == m_overlay && event->type() == QEvent::Paint) {
        paintHighlights();
        return true;
    }
    // The overlay follows the viewport's size so that highlights span the whole grid.
    if (m_overlay && m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize) {
        m_overlay->setGeometry(m_grid->viewport()->rect());
        m_overlay->raise();
    }
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter finds the next match, Shift+Enter the previous one, and Escape closes the bar;
        // these keys never reach the edit field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
