/*
 * Measures the benchmark's list figures: the customer and invoice lists, stock on hand, the
 * arrears list and its total, the record picker, the find bar, and the screens' stalls. Each
 * figure times a ProgramSide call against a RawSide query on the same file. It adds a BenchTable
 * row whose aim is judged on the program's worst run, then a note saying whether both sides showed
 * the same rows. List figures wrap their runs in prepareList and finishList. findBar and
 * customerList switch the program's open database between folders with closeDatabase and
 * openDatabase.
 */
#include "ListFigures.h"
#include "BenchRun.h"
#include "ProgramSide.h"
#include "RawSide.h"
#include "SeededDatabase.h"

#include "common/JalaliDate.h"
#include "common/ui/GridFindBar.h"
#include "lists/KeyedTableModel.h"
#include "data/TDM.h"
#include "masterdata/CustomerListStore.h"
#include "sales/InvoiceListStore.h"

#include <QLocale>
#include <algorithm>
#include <functional>

namespace ListFigures {

using BenchRun::checkOpen;
using BenchRun::databaseFileOf;
using BenchRun::measurePair;
using BenchRun::median;
using BenchRun::sameKeys;
using BenchRun::say;
using BenchRun::ScreenRows;
using BenchRun::timeMs;

namespace {

// Six letters, one of the generated first names.
const QString SearchWord = QStringLiteral("مهرداد");
// The pause between simulated keystrokes when typeSearch types the search word, also quoted in the
// notes.
constexpr int MsBetweenKeys = 150;

// A row's customer (invoice): the code in its first cell.
qint64 leadingCode(const QString &row) { return row.section(QLatin1Char('|'), 0, 0).toLongLong(); }

// Whether both sides' first screenfuls list the same customers (invoices) in the same order: the
// note `differs` (%1 the rows of the file) or `same` (%1 the rows of the file, %2 a screenful's).
void noteScreenful(BenchTable &table, const QStringList &programRows, const QStringList &rawRows, qint64 count,
                   const QString &differs, const QString &same)
{
    // A screenful passes only when the keys match in order and the program showed exactly
    // ScreenRows rows, so a file with fewer rows is reported as differing. The `differs` note gets
    // the plain count; the `same` note gets it locale-formatted, followed by the screenful size.
    if (!sameKeys(programRows, rawRows, leadingCode) || programRows.size() != ScreenRows)
        table.note(differs.arg(count));
    else
        table.note(same.arg(QLocale::c().toString(count)).arg(ScreenRows));
}

// One of the stock lists: `progress` is said as it starts, `figure` and `named` name it in the
// table and the notes, `same` is the note (%1 the rows) when both sides show the same rows.
struct StockList {
    // progress is printed as the list starts, figure labels the table row, named fills the
    // mismatch note, and same is the agreeing note (%1 the screenful).
    QString progress, figure, named, same;
    // Reads the program's first screenful through the ListBench that measureStockList prepares for
    // this list.
    std::function<QStringList(ProgramSide::ListBench *)> program;
    // Reads raw SQLite's first screenful. The lambda captures its RawSide by reference, so that
    // RawSide must outlive the measurement.
    std::function<QStringList()> raw;
};

// The list's first screenful on both sides, compared row by row (cells and sums alike).
void measureStockList(BenchTable &table, const BenchSizes &sizes, const StockList &list, int reps)
{
    QStringList programRows, rawRows;
    // One ListBench covers the warm-up and every timed turn, and is released only after the pair
    // is measured.
    ProgramSide::ListBench *bench = ProgramSide::prepareList();
    auto [p, r] = measurePair(
        reps, [&](int) { programRows = list.program(bench); }, [&](int) { rawRows = list.raw(); });
    ProgramSide::finishList(bench);
    table.add({QStringLiteral("%1, first %2 rows, %3 stock rows")
                   .arg(list.figure, QString::number(ScreenRows), QLocale::c().toString(sizes.stockRows)),
               p, r, QStringLiteral("grouped query, LIMIT %1").arg(ScreenRows), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
    // Unlike noteScreenful, the stock lists compare whole rows, cells and sums alike, not only the
    // leading code.
    if (programRows != rawRows || programRows.size() != ScreenRows)
        table.note(QStringLiteral("Check: %1 shows other rows than raw SQLite's grouped query (%2 against %3 rows).")
                       .arg(list.named)
                       .arg(programRows.size())
                       .arg(rawRows.size()));
    else
        table.note(list.same.arg(ScreenRows));
}

} // namespace

// A smallFigure of 0 marks the smaller file's run. Otherwise it is the program median that the
// small run returned, and the aim also requires the worst run to be within twice that. Returns the
// program's median, which the caller can pass in as smallFigure.
double invoiceList(BenchTable &table, const QString &file, qint64 invoices, double smallFigure, int reps)
{
    RawSide listRaw(file);
    QStringList programRows, rawRows;
    ProgramSide::ListBench *bench = ProgramSide::prepareList();
    auto [p, r] = measurePair(
        reps, [&](int) { programRows = ProgramSide::invoiceListFirstScreen(bench, ScreenRows); },
        [&](int) { rawRows = listRaw.invoiceFirstScreen(ScreenRows); });
    ProgramSide::finishList(bench);
    // Example: a small run returning 4 ms lets a large run pass only when its worst run is at most
    // 8 ms and at most twice raw.
    const bool isSmall = smallFigure == 0;
    table.add({QStringLiteral("9. Invoices list, first %1 rows, %2 invoices").arg(ScreenRows).arg(QLocale::c().toString(invoices)), p, r,
               QStringLiteral("LIMIT %1").arg(ScreenRows),
               isSmall ? QStringLiteral("≤ 2x raw") : QStringLiteral("≤ 2x raw, and ≤ 2x the smaller file's figure"),
               p.worst <= 2 * r && (isSmall || p.worst <= 2 * smallFigure)});
    // Raw reads one whole model block, timed only on its own side, so the note can show what such
    // a first read costs at this size.
    QList<double> block;
    for (int i = 0; i < reps; ++i)
        block << timeMs([&] { listRaw.invoiceFirstScreen(KeyedTableModel::BlockSize); });
    table.note(QStringLiteral("Invoices list: at %1 invoices raw SQLite reads the block the list reads first (%2 rows) in %3.")
                   .arg(QLocale::c().toString(invoices))
                   .arg(KeyedTableModel::BlockSize)
                   .arg(BenchTable::ms(median(block))));
    noteScreenful(table, programRows, rawRows, invoices,
                  QStringLiteral("Check: at %1 invoices the invoices list's first screenful differs from raw SQLite's."),
                  QStringLiteral("Invoices list: at %1 invoices both sides show the same %2 invoices in the same order."));
    return p;
}

void stockOnHand(BenchTable &table, const BenchSizes &sizes, const QString &workFile, int reps)
{
    RawSide stockRaw(workFile);
    // Both lists share the RawSide on workFile. It lives until the loop below ends, which covers
    // every use of the lambdas.
    const StockList lists[] = {
        {QStringLiteral("stock on hand ..."), QStringLiteral("11. Stock on hand by article"),
         QStringLiteral("the stock-on-hand list"),
         QStringLiteral("Stock on hand: both sides show the same %1 articles with the same sums."),
         [](ProgramSide::ListBench *bench) { return ProgramSide::stockOnHandFirstScreen(bench, ScreenRows); },
         [&stockRaw] { return stockRaw.stockOnHandFirstScreen(ScreenRows); }},
        // The record picker's list of the same stock, by article and serial.
        {QStringLiteral("picker's stock on hand ..."), QStringLiteral("11. The picker's stock on hand"),
         QStringLiteral("the picker's stock on hand"),
         QStringLiteral("Picker's stock on hand: both sides show the same %1 serials with the same comments and sums."),
         [](ProgramSide::ListBench *bench) { return ProgramSide::pickerStockFirstScreen(bench, ScreenRows); },
         [&stockRaw] { return stockRaw.pickerStockFirstScreen(ScreenRows); }},
    };
    // The lists run one after the other, each with its own ListBench and its own pair of rows in
    // the table.
    for (const StockList &list : lists) {
        say(list.progress);
        measureStockList(table, sizes, list, reps);
    }
}

void arrearsList(BenchTable &table, const BenchSizes &sizes, RawSide &raw, int reps)
{
    say(QStringLiteral("arrears list ..."));
    // One date text for both sides and every turn, so both judge lateness by the same day.
    const QString today = JalaliDate::today();
    QStringList programRows, rawRows;
    ProgramSide::ListBench *bench = ProgramSide::prepareList();
    // As measurePair, but each opening's row count (on its worker, as the screen counts) is let
    // finish before the next turn: one opening at a time, as on the screen, not a pile of counts
    // from earlier turns competing with the turn measured. The wait is not timed; raw runs once
    // more untimed after it, so that it is not measured coming out of the idle wait while the
    // program runs right after raw's turn.
    const auto program = [&] { programRows = ProgramSide::arrearsFirstScreen(bench, today, ScreenRows); };
    const auto rawSide = [&] { rawRows = raw.arrearsFirstScreen(today, ScreenRows); };
    // Untimed warm-up: the program runs, its counts settle, then raw runs once.
    program();
    ProgramSide::settleCounts(bench);
    rawSide();
    QList<double> programMs, rawMs;
    // Each turn times the program, waits for its counts untimed, runs raw untimed, then times raw.
    // r therefore holds only the second raw call of each turn.
    for (int i = 0; i < reps; ++i) {
        programMs << timeMs(program);
        ProgramSide::settleCounts(bench);
        rawSide();
        rawMs << timeMs(rawSide);
    }
    // Timing::of gives median, best and worst from these hand-collected lists, in the same form
    // measurePair returns.
    const Timing p = Timing::of(programMs), r = Timing::of(rawMs);
    ProgramSide::finishList(bench);
    table.add({QStringLiteral("12. Arrears list, first %1 rows with days late and fees owed, %2 installment rows")
                   .arg(ScreenRows)
                   .arg(QLocale::c().toString(sizes.installments)),
               p, r, QStringLiteral("LIMIT %1, fees in C++").arg(ScreenRows), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
    // The total is measured as its own pair, with a looser aim of 1.5 times raw.
    qint64 programTotal = 0, rawTotal = 0;
    auto [pt, rt] = measurePair(reps, [&](int) { programTotal = ProgramSide::arrearsTotal(today); },
                                [&](int) { rawTotal = raw.arrearsTotal(today); });
    table.add({QStringLiteral("12. Arrears list: its total, one aggregate statement"), pt, rt, QStringLiteral("SUM"),
               QStringLiteral("≤ 1.5x raw"), pt.worst <= 1.5 * rt});
    // The check fails on a mismatch in rows, in screenful size or in the two totals, even when the
    // other parts agree.
    if (programRows != rawRows || programRows.size() != ScreenRows || programTotal != rawTotal)
        table.note(QStringLiteral("Check: the arrears list's first screenful or total (%1, raw %2) differs from raw SQLite's.")
                       .arg(programTotal)
                       .arg(rawTotal));
    else {
        int withFee = 0;
        qint64 fees = 0;
        for (const QString &row : std::as_const(programRows)) {
            // The fee is the fourth '|' cell of a program row. A row "a|b|c|2500" adds 2500 to
            // fees and counts as one row with a fee; a zero fee adds to neither.
            const qint64 fee = row.section(QLatin1Char('|'), 3, 3).toLongLong();
            withFee += fee > 0 ? 1 : 0;
            fees += fee;
        }
        table.note(QStringLiteral("Arrears list: both sides show the same %1 rows due up to %2 in the same order, with the "
                                  "same days late and delay fees owed (%3 rows with a fee, %4 rials in all, by the settings' "
                                  "formula %5); total %6 rials. Raw SQLite reads the formula, grace days and cap (Settings, "
                                  "Options), the 40 rows with their paid sums, delay fee and days, and works out days late "
                                  "and fees in C++ with the program's CollectionRules arithmetic.")
                       .arg(ScreenRows)
                       .arg(today)
                       .arg(withFee)
                       .arg(QLocale::c().toString(fees))
                       .arg(SeededDatabase::DelayFormula, QLocale::c().toString(programTotal)));
    }
}

void screenStalls(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, int reps)
{
    say(QStringLiteral("screens' stalls ..."));
    // The picker opens at the family name of figure 3: its row is counted on a worker.
    const QString pickerFamily = gen.person(quint64(sizes.customers / 2), 0).at(3).toString();
    const QList<std::pair<ProgramSide::Screen, QString>> screens = {
        {ProgramSide::Screen::Customers, QStringLiteral("customers tab")},
        {ProgramSide::Screen::Invoices, QStringLiteral("invoices screen")},
        {ProgramSide::Screen::Arrears, QStringLiteral("reports screen's arrears list with its total")},
        {ProgramSide::Screen::Picker, QStringLiteral("record picker of customers opened at a family name")}};
    // Each screen opens reps times. A negative afterSaveMs means that run gave no after-save
    // figure. Only the last non-empty error is kept for the note.
    for (const auto &[screen, what] : screens) {
        QList<double> opening, afterSave;
        QString error;
        for (int i = 0; i < reps; ++i) {
            const ProgramSide::ScreenStall s = ProgramSide::screenStall(screen, pickerFamily);
            opening << s.openMs;
            if (s.afterSaveMs >= 0)
                afterSave << s.afterSaveMs;
            if (!s.error.isEmpty())
                error = s.error;
        }
        // Needs reps ≥ 1: the worst opening is taken with max_element.
        const double worst = *std::max_element(opening.cbegin(), opening.cend());
        table.add({QStringLiteral("14. %1 opened until complete (rows, count, totals): longest stall of the window's thread, worst %2")
                       .arg(what, BenchTable::ms(worst)),
                   Timing::of(opening), std::nullopt, QString(), QStringLiteral("≤ 50 ms (worst run)"), worst <= 50});
        // The after-save row is added only when at least one run gave a non-negative figure.
        if (!afterSave.isEmpty()) {
            const double worstSave = *std::max_element(afterSave.cbegin(), afterSave.cend());
            table.add({QStringLiteral("14. %1 after a save elsewhere until complete again: longest stall, worst %2")
                           .arg(what, BenchTable::ms(worstSave)),
                       Timing::of(afterSave), std::nullopt, QString(), QStringLiteral("≤ 50 ms (worst run)"), worstSave <= 50});
        }
        if (!error.isEmpty())
            table.note(QStringLiteral("Check: the %1 did not complete (%2).").arg(what, error));
    }
}

void recordPicker(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawSide &raw, int reps)
{
    const QString sizeText = QLocale::c().toString(sizes.customers);
    say(QStringLiteral("record picker ..."));
    // The same family as screenStalls uses: the person at half the customer count, so 100000
    // customers picks person 50000.
    const QString family = gen.person(quint64(sizes.customers / 2), 0).at(3).toString();
    ProgramSide::PickerScreen picked;
    QString rawCode, windowCode;
    // Raw receives the program's visible columns, so both sides read the same fields.
    const QStringList columns = ProgramSide::visibleListColumns();
    auto [p, r] = measurePair(
        reps, [&](int) { picked = ProgramSide::customerPickerAt(family, ScreenRows); },
        [&](int) { rawCode = raw.screenAt(columns, family, ScreenRows); });
    table.add({QStringLiteral("3. Record picker opened at a family name (%1 customers)").arg(sizeText), p, r,
               QStringLiteral("find + screenful"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
    // The second pair times building, filling and drawing the whole picker window against the same
    // raw query, so r2 is a fresh raw timing. met stays unset because this row is informational.
    auto [w, r2] = measurePair(
        reps, [&](int) { windowCode = ProgramSide::openCustomerPicker(family); },
        [&](int) { rawCode = raw.screenAt(columns, family, ScreenRows); });
    table.add({QStringLiteral("3. Record picker: the window made, filled and drawn once"), w, r2,
               QStringLiteral("find + screenful"), QStringLiteral("—"), std::nullopt});
    // Codes are compared as numbers, so "0042" and "42" count as equal. The picker must also have
    // read a full screenful.
    if (picked.code.toLongLong() != rawCode.toLongLong() || windowCode.toLongLong() != rawCode.toLongLong()
        || picked.rows.size() != ScreenRows)
        table.note(QStringLiteral("Check: the picker's current customer %1 (window: %2, %3 rows read) differs from raw SQLite's %4.")
                       .arg(picked.code, windowCode)
                       .arg(picked.rows.size())
                       .arg(rawCode));
    else
        table.note(QStringLiteral("Picker: both sides land on customer %1 (the last of family \"%2\").").arg(rawCode, family));
}

void findBar(BenchTable &table, const QString &work, qint64 customers, const QString &large, qint64 largeCount, int reps)
{
    // Runs on the working folder, then on the large one. Each pass closes the program's database,
    // opens its own folder, and reopens work at the end.
    for (const auto &[folder, count] : {std::pair{work, customers}, std::pair{large, largeCount}}) {
        say(QStringLiteral("find bar ..."));
        ProgramSide::closeDatabase();
        // checkOpen throws when the folder's database fails to open, which ends the figure.
        checkOpen(ProgramSide::openDatabase(folder));
        RawSide searchRaw(databaseFileOf(folder));
        const QString countText = QLocale::c().toString(count);
        ProgramSide::SearchBench *bench = ProgramSide::prepareSearch();
        const QStringList columns = ProgramSide::visibleListColumns();
        int programCount = 0, rawCount = 0;
        auto [one, r] = measurePair(
            reps, [&](int) { programCount = ProgramSide::searchOnce(bench, SearchWord); },
            [&](int) { rawCount = searchRaw.fullText(columns, SearchWord); });
        // -1 stays in the note if nearestOnce is never called during the pair.
        qint64 nearRow = -1, middleRow = -1;
        // The raw side of each pair repeats the same full-text count, giving a fresh raw timing
        // beside each program figure.
        auto [near, r2] = measurePair(
            reps, [&](int) { nearRow = ProgramSide::nearestOnce(bench, SearchWord, false); },
            [&](int) { rawCount = searchRaw.fullText(columns, SearchWord); });
        // This untimed call makes the list counted and its middle row read before the middle
        // search is timed.
        ProgramSide::nearestOnce(bench, SearchWord, true); // the list counted and its middle row read, not measured
        auto [middle, r3] = measurePair(
            reps, [&](int) { middleRow = ProgramSide::nearestOnce(bench, SearchWord, true); },
            [&](int) { rawCount = searchRaw.fullText(columns, SearchWord); });
        QList<double> wait, result, counted;
        // The first typed search is a warm-up. last ends up holding the final timed run, whose
        // status and counters feed the notes.
        ProgramSide::SearchTiming last = ProgramSide::typeSearch(bench, SearchWord, MsBetweenKeys); // warm
        for (int i = 0; i < reps; ++i) {
            last = ProgramSide::typeSearch(bench, SearchWord, MsBetweenKeys);
            wait << last.longestKeyWaitMs;
            result << last.typedResultMs;
            counted << last.countedMs;
        }
        ProgramSide::finishSearch(bench);
        // Only on the working folder. The search runs on the program's open database, which is
        // work's here because this pass opened work.
        if (folder == work) {
            // The invoices list's find bar searches number, date, customer code and name with LIKE
            // over every invoice joined to its customer: no index serves it yet.
            const QList<int> fields = {InvoiceListStore::Number, InvoiceListStore::Date, InvoiceListStore::CustomerCode,
                                       InvoiceListStore::CustomerName};
            qsizetype invoiceHits = 0;
            QList<double> invoiceMs;
            for (int i = 0; i < reps; ++i)
                invoiceMs << timeMs([&] { invoiceHits = InvoiceListStore::search(TDM::instance().db(), SearchWord, false, fields).size(); });
            table.add({QStringLiteral("4. Invoices list's find bar: one search for \"%1\" as its worker runs it (full file, LIKE over every invoice)")
                           .arg(SearchWord),
                       Timing::of(invoiceMs), std::nullopt, QString(), QStringLiteral("— (no index yet)"), std::nullopt});
            table.note(QStringLiteral("Invoices list's find bar: \"%1\" found in %2 invoices.").arg(SearchWord).arg(invoiceHits));
        }
        // The find bar's typing pause, added to the aim of the typed answer: that answer may take
        // at most the pause plus 50 ms.
        const int pause = GridFindBar::TypingPauseMs;
        const QString rawText = QStringLiteral("the same full-text query, kept compiled");
        table.add({QStringLiteral("4. Find bar: one search for \"%1\" as its worker runs it (%2 customers)").arg(SearchWord, countText),
                   one, r, rawText, QStringLiteral("≤ 2x raw"), one.worst <= 2 * r});
        table.add({QStringLiteral("4. Find bar: the first match of \"%1\" from the first row, ahead of the count (%2 customers)")
                       .arg(SearchWord, countText),
                   near, r2, rawText, QStringLiteral("≤ 50 ms"), near.worst <= 50});
        table.add({QStringLiteral("4. Find bar: the first match from the middle row, ahead of the count (%1 customers)").arg(countText),
                   middle, r3, rawText, QStringLiteral("≤ 50 ms"), middle.worst <= 50});
        // The typing rows carry r, the single-search raw timing, only as context; their aims do
        // not depend on it.
        table.add({QStringLiteral("4. Find bar: typing it key by key, longest wait of the window's thread (%1 customers)").arg(countText),
                   Timing::of(wait), r, rawText, QStringLiteral("≤ 16 ms (one frame), whatever raw takes"),
                   Timing::of(wait).worst <= 16});
        table.add({QStringLiteral("4. Find bar: typing, answer shown after the last key (%1 ms pause included, %2 customers)")
                       .arg(pause)
                       .arg(countText),
                   Timing::of(result), r, rawText, QStringLiteral("≤ %1 ms + 50 ms").arg(pause),
                   Timing::of(result).worst <= pause + 50});
        table.add({QStringLiteral("4. Find bar: typing, the matches' count shown after the last key (%1 ms pause included, %2 customers)")
                       .arg(pause)
                       .arg(countText),
                   Timing::of(counted), r, rawText, QStringLiteral("—"), std::nullopt});
        // The shown count is the last space-separated word of the bar's status, so a status ending
        // in " 37" gives "37".
        const QString total = last.status.section(QLatin1Char(' '), -1);
        table.note(QStringLiteral("Find bar at %1 customers: the first match ahead of the count is row %2 from the first row, "
                                  "row %3 from the middle row.")
                       .arg(countText)
                       .arg(nearRow)
                       .arg(middleRow));
        table.note(QStringLiteral("Find bar at %1 customers: %2 ms between keys; the bar said \"%3\", its worker's search found %4, "
                                  "raw SQLite %5; typing the word started %6 search(es) and ran %7 statement(s) on the window's "
                                  "connection.")
                       .arg(countText)
                       .arg(MsBetweenKeys)
                       .arg(last.status)
                       .arg(programCount)
                       .arg(rawCount)
                       .arg(last.searchesStarted)
                       .arg(last.statementsRun));
        // The bar's shown count, the worker's count and raw's count must all agree. rawCount holds
        // the last raw full-text count.
        if (programCount != rawCount || total.toInt() != rawCount)
            table.note(QStringLiteral("Check: the find bar's count differs from raw SQLite's."));
        // Leaves work's database open for the figures that follow, whichever folder this pass
        // used.
        ProgramSide::closeDatabase();
        checkOpen(ProgramSide::openDatabase(work));
    }
}

void customerList(BenchTable &table, const QString &small, qint64 smallCount, const QString &large, qint64 largeCount, int reps)
{
    say(QStringLiteral("customer list ..."));
    double smallProgram = 0;
    // The small file runs first, so smallProgram holds its median before the large run's aim uses
    // it.
    for (const auto &[folder, count] : {std::pair{small, smallCount}, std::pair{large, largeCount}}) {
        checkOpen(ProgramSide::openDatabase(folder));
        RawSide listRaw(databaseFileOf(folder));
        const QStringList columns = ProgramSide::visibleListColumns();
        QStringList programRows, rawRows;
        ProgramSide::ListBench *bench = ProgramSide::prepareList();
        auto [p, r] = measurePair(
            reps, [&](int) { programRows = ProgramSide::customerListFirstScreen(bench, ScreenRows); },
            [&](int) { rawRows = listRaw.firstScreen(columns, ScreenRows); });
        // A pass counts as small when its count equals smallCount.
        const bool isSmall = count == smallCount;
        if (!isSmall) {
            // A list counts once: each run counts a list opened anew.
            qint64 counted = 0;
            QList<double> countMs;
            for (int i = 0; i < reps; ++i) {
                // Each counting run builds its own list and reads its first screen untimed, so
                // only the count is timed.
                ProgramSide::ListBench *fresh = ProgramSide::prepareList();
                ProgramSide::customerListFirstScreen(fresh, ScreenRows);
                countMs << timeMs([&] { counted = ProgramSide::customerListCount(fresh); });
                ProgramSide::finishList(fresh);
            }
            table.add({QStringLiteral("2. Customer list: its rows counted for the scroll bar (on its worker), %1 customers")
                           .arg(QLocale::c().toString(count)),
                       Timing::of(countMs), std::nullopt, QString(), QStringLiteral("— (off the window's thread: figure 14)"),
                       std::nullopt});
            // counted is the last run's count, checked against the number of customers the file
            // holds.
            if (counted != count)
                table.note(QStringLiteral("Check: the list counted %1 customers of %2.").arg(counted).arg(count));
        }
        // The bench is released and the program's database closed before the rows are added.
        // listRaw stays open until the end of this pass, for the block timing below.
        ProgramSide::finishList(bench);
        ProgramSide::closeDatabase();
        if (isSmall)
            smallProgram = p;
        table.add({QStringLiteral("2. Customer list, first %1 rows, %2 customers").arg(ScreenRows).arg(QLocale::c().toString(count)), p, r,
                   QStringLiteral("LIMIT %1").arg(ScreenRows),
                   isSmall ? QStringLiteral("≤ 2x raw") : QStringLiteral("≤ 2x raw, and ≤ 2x the %1-row figure").arg(QLocale::c().toString(smallCount)),
                   p.worst <= 2 * r && (isSmall || p.worst <= 2 * smallProgram)});
        if (!isSmall) {
            // The model reads a whole block of every listed field (the hidden ones are kept for lookups).
            // The stored fields; the raw side adds the two balances itself.
            const QStringList allFields = CustomerListStore::fields().mid(0, CustomerListStore::StoredFieldCount);
            QList<double> block;
            for (int i = 0; i < reps; ++i)
                block << timeMs([&] { listRaw.firstScreen(allFields, KeyedTableModel::BlockSize); });
            table.note(QStringLiteral("Customer list: raw SQLite reads the block the list reads first (%1 rows, all %2 fields) in %3.")
                           .arg(KeyedTableModel::BlockSize)
                           .arg(allFields.size())
                           .arg(BenchTable::ms(median(block))));
        }
        // The first screenfuls are compared by leading customer code and by the size of the
        // screenful.
        noteScreenful(table, programRows, rawRows, count,
                      QStringLiteral("Check: at %1 customers the list's first screenful differs from raw SQLite's."),
                      QStringLiteral("Customer list: at %1 customers both sides show the same %2 customers in the same order."));
    }
}

} // namespace ListFigures
