/*
 * Measures the benchmark's figures 16 and 17, today's desk and the arrears ageing report. Each is
 * read once through the program's stores and once by hand-written SQL on a separate raw SQLite
 * connection to the same file. Both sides reduce their answer to the same pipe-separated text
 * through deskText and ageingRow, so equal figures give equal strings, and the measure functions
 * note any mismatch. Raw keeps its prepared statements in members: it compiles each on first use
 * and resets it after each read, so measurePair's untimed warm-up call pays for preparation.
 * measureDesk also shows the home screen's desk panel several times to record the longest stall of
 * the window's thread.
 */
#include "FollowUpFigures.h"
#include "BenchRun.h"
#include "SeededDatabase.h"
#include "StallMeter.h"
#include "common/JalaliDate.h"
#include "data/TDM.h"
#include "reports/ArrearsAgeingStore.h"
#include "reports/TodaysDeskStore.h"
#include "shell/ui/TodaysDeskPanel.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <memory>

namespace FollowUpFigures {

using BenchRun::measurePair;
using BenchRun::say;
using BenchRun::ScreenRows;

namespace {
// The status text of unpaid installment rows, bound into the status condition of each raw query.
const QString kUnpaid = QStringLiteral("پرداخت نشده");
// The seeded file keeps the default edges.
const int kEdges[3] = {30, 60, 90};

// Packs the desk into
// "todayRows/todayAmount|weekRows/weekAmount|lateRows/lateAmount|b1,b2,b3,b4|paid|calls". Both
// sides build their answer here, so a mismatch in any single figure shows as a text mismatch.
QString deskText(qint64 todayRows, qint64 todayAmount, qint64 weekRows, qint64 weekAmount, qint64 lateRows,
                 qint64 lateAmount, const qint64 (&buckets)[4], qint64 paid, qint64 calls)
{
    return QStringLiteral("%1/%2|%3/%4|%5/%6|%7,%8,%9,%10|%11|%12")
        .arg(todayRows).arg(todayAmount).arg(weekRows).arg(weekAmount).arg(lateRows).arg(lateAmount)
        .arg(buckets[0]).arg(buckets[1]).arg(buckets[2]).arg(buckets[3]).arg(paid).arg(calls);
}

// One ageing line: the customer code (or "total") followed by each bucket's amount, all joined
// with '|'.
QString ageingRow(const QString &code, const qint64 (&b)[ArrearsAgeingStore::BucketCount])
{
    QStringList cells{code};
    for (qint64 v : b)
        cells << QString::number(v);
    return cells.join(QLatin1Char('|'));
}
} // namespace

QString programDesk(const QDate &day)
{
    const TodaysDeskStore::Figures f = TodaysDeskStore(TDM::instance().db()).figures(day);
    // Only lateBuckets 1 to 4 enter the text, because the raw side computes four late ranges.
    // Index 0 is not compared.
    const qint64 buckets[4] = {f.lateBuckets[1], f.lateBuckets[2], f.lateBuckets[3], f.lateBuckets[4]};
    return deskText(f.dueToday.rows, f.dueToday.amount, f.dueThisWeek.rows, f.dueThisWeek.amount, f.late.rows,
                    f.late.amount, buckets, f.paidToday, f.toCall);
}

Shown programDeskPanel()
{
    Shown s;
    StallMeter meter;
    QElapsedTimer clock;
    // The meter and the clock start before the panel is built, so building the panel counts toward
    // both the total time and the stall.
    meter.start();
    clock.start();
    TodaysDeskPanel panel;
    panel.resize(1000, 400);
    bool loaded = false;
    // The loaded signal sets the flag that spinUntil polls. The result of spinUntil is stored as
    // loaded, with a limit of 600000 ms.
    QObject::connect(&panel, &TodaysDeskPanel::loaded, [&] { loaded = true; });
    panel.show();
    s.loaded = StallMeter::spinUntil([&] { return loaded; }, 600000);
    s.totalMs = double(clock.nsecsElapsed()) / 1e6;
    s.longestStallMs = meter.stop();
    return s;
}

QStringList programAgeing(const QDate &day, int rows)
{
    const ArrearsAgeingStore::Result r = ArrearsAgeingStore(TDM::instance().db()).byCustomer(day);
    QStringList out;
    // Stops at `rows` or at the end of the report, whichever comes first. The totals line is
    // always added, so the list holds at most rows + 1 entries.
    for (int i = 0; i < rows && i < r.rows.size(); ++i)
        out << ageingRow(r.rows[i].customerCode, r.rows[i].buckets);
    out << ageingRow(QStringLiteral("total"), r.totals.buckets);
    return out;
}

Raw::Raw(const QString &file) : m_db(file) {}

QString Raw::desk(const QDate &day)
{
    // The SQL compares INSM_TDate directly with these Jalali texts. The three edges are the days
    // 30, 60 and 90 before `day`, and weekEnd is six days after it.
    const QString today = JalaliDate::toText(day), weekEnd = JalaliDate::toText(day.addDays(6));
    const QString e1 = JalaliDate::toText(day.addDays(-kEdges[0])), e2 = JalaliDate::toText(day.addDays(-kEdges[1])),
                  e3 = JalaliDate::toText(day.addDays(-kEdges[2]));
    // The seeded rows are paid whole or not at all: what is left of an unpaid row is its fee.
    std::unique_ptr<RawSqlite::Statement> &sums = m_sums;
    // Prepared on the first call and kept in m_sums; later calls only rebind and step. Its rows
    // are the unpaid installments of CUSTOMER-type customers due on or before weekEnd. SUM over a
    // comparison counts the matching rows. Example: a row due 45 days ago is before e1 and on or
    // after e2, so its fee goes to the second late bucket.
    if (!sums)
        sums = std::make_unique<RawSqlite::Statement>(
            m_db.handle(),
            "SELECT SUM(INSM_TDate = ?1), SUM(CASE WHEN INSM_TDate = ?1 THEN INSM_Fee END), "
            "SUM(INSM_TDate > ?1), SUM(CASE WHEN INSM_TDate > ?1 THEN INSM_Fee END), "
            "SUM(INSM_TDate < ?1), SUM(CASE WHEN INSM_TDate < ?1 THEN INSM_Fee END), "
            "SUM(CASE WHEN INSM_TDate < ?1 AND INSM_TDate >= ?3 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?3 AND INSM_TDate >= ?4 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?4 AND INSM_TDate >= ?5 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?5 THEN INSM_Fee ELSE 0 END) "
            "FROM Installments s WHERE INSM_Status = ?6 AND INSM_TDate <= ?2 AND EXISTS (SELECT 1 FROM Customers c "
            "WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = s.INSM_CUST_Code)",
            true);
    sums->bind(1, today).bind(2, weekEnd).bind(3, e1).bind(4, e2).bind(5, e3).bind(6, kUnpaid);
    sums->step();
    // The ten columns in order: count and fee for today, for later this week, and for late rows,
    // then the four late buckets.
    qint64 v[10];
    for (int c = 0; c < 10; ++c)
        v[c] = sums->integer(c);
    // Reset so that the next call can rebind the kept statement.
    sums->reset();
    std::unique_ptr<RawSqlite::Statement> &paid = m_paid;
    // Today's payments, leaving out reversal entries and payments that have been reversed.
    if (!paid)
        paid = std::make_unique<RawSqlite::Statement>(m_db.handle(),
                                        "SELECT SUM(PAY_Amount) FROM Payments WHERE PAY_Date = ? AND PAY_Kind <> 'REVERSAL' "
                                        "AND PAY_Reversed_By IS NULL",
                                        true);
    paid->bind(1, today);
    paid->step();
    const qint64 paidToday = paid->integer(0);
    paid->reset();
    // Nobody has promised anything in the seeded file: the customers with a late row.
    std::unique_ptr<RawSqlite::Statement> &calls = m_calls;
    // Distinct customers with an unpaid row due on or before today, under the same customer-type
    // filter as the sums.
    if (!calls)
        calls = std::make_unique<RawSqlite::Statement>(m_db.handle(),
                                         "SELECT COUNT(DISTINCT INSM_CUST_Code) FROM Installments s WHERE INSM_Status = ? "
                                         "AND INSM_TDate <= ? AND EXISTS (SELECT 1 FROM Customers c WHERE "
                                         "c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = s.INSM_CUST_Code)",
                                         true);
    calls->bind(1, kUnpaid).bind(2, today);
    calls->step();
    const qint64 toCall = calls->integer(0);
    calls->reset();
    // v[6..9] are the four late buckets; v[0..5] are the three pairs of row count and amount, in
    // deskText's order.
    const qint64 buckets[4] = {v[6], v[7], v[8], v[9]};
    return deskText(v[0], v[1], v[2], v[3], v[4], v[5], buckets, paidToday, toCall);
}

QStringList Raw::ageing(const QDate &day, int rows)
{
    const QString today = JalaliDate::toText(day);
    const QString e1 = JalaliDate::toText(day.addDays(-kEdges[0])), e2 = JalaliDate::toText(day.addDays(-kEdges[1])),
                  e3 = JalaliDate::toText(day.addDays(-kEdges[2]));
    std::unique_ptr<RawSqlite::Statement> &q = m_ageing;
    // Grouped and ordered by customer code. Bucket 0 takes every row due on or after e1, rows not
    // yet due included, and there is no upper date limit, unlike the desk. A row due exactly 30
    // days ago equals e1 and falls in bucket 0; a row due 31 days ago falls in bucket 1.
    if (!q)
        q = std::make_unique<RawSqlite::Statement>(
            m_db.handle(),
            "SELECT INSM_CUST_Code, SUM(CASE WHEN INSM_TDate >= ?1 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?1 AND INSM_TDate >= ?2 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?2 AND INSM_TDate >= ?3 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?3 AND INSM_TDate >= ?4 THEN INSM_Fee ELSE 0 END), "
            "SUM(CASE WHEN INSM_TDate < ?4 THEN INSM_Fee ELSE 0 END) FROM Installments s WHERE INSM_Status = ?5 "
            "AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = s.INSM_CUST_Code) "
            "GROUP BY INSM_CUST_Code ORDER BY INSM_CUST_Code",
            true);
    q->bind(1, today).bind(2, e1).bind(3, e2).bind(4, e3).bind(5, kUnpaid);
    QStringList out;
    // The totals add up every customer, not only the rows kept for the screen, so the total line
    // covers the whole report.
    qint64 totals[ArrearsAgeingStore::BucketCount] = {};
    while (q->step()) {
        qint64 b[ArrearsAgeingStore::BucketCount];
        for (int c = 0; c < ArrearsAgeingStore::BucketCount; ++c) {
            b[c] = q->integer(1 + c);
            totals[c] += b[c];
        }
        // Codes are zero-padded to ten digits, so 42 becomes "0000000042", to match the program's
        // customerCode text.
        if (out.size() < rows)
            out << ageingRow(QStringLiteral("%1").arg(q->integer(0), 10, 10, QLatin1Char('0')), b);
    }
    q->reset();
    out << ageingRow(QStringLiteral("total"), totals);
    return out;
}

void measureDesk(BenchTable &table, const BenchSizes &sizes, const QString &workFile, int reps)
{
    say(QStringLiteral("today's desk ..."));
    // A raw connection of its own on the work file, beside the database the program already has
    // open.
    Raw followRaw(workFile);
    const QDate day = QDate::currentDate();
    QString programFigures, rawFigures;
    // Each side keeps its last answer, so the two can be compared after timing.
    auto [p, r] = measurePair(
        reps, [&](int) { programFigures = programDesk(day); },
        [&](int) { rawFigures = followRaw.desk(day); });
    // Met when the program's worst run takes at most twice raw's median; r converts to its median
    // here.
    table.add({QStringLiteral("16. Today's desk: its figures (due, late by bucket, paid, to call), %1 installment rows")
                   .arg(QLocale::c().toString(sizes.installments)),
               p, r, QStringLiteral("3 aggregates"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
    QList<double> stalls, totals;
    bool allLoaded = true;
    // The panel is measured apart from the pair, reps times, with a new panel built on each run.
    for (int i = 0; i < reps; ++i) {
        const Shown shown = programDeskPanel();
        stalls << shown.longestStallMs;
        totals << shown.totalMs;
        allLoaded = allLoaded && shown.loaded;
    }
    // reps must be at least 1: max_element on an empty list has no element to dereference.
    const double worstStall = *std::max_element(stalls.cbegin(), stalls.cend());
    // Met only when every run loaded and the worst stall was at most 50 ms. No raw side applies,
    // so ratio and raw print dashes.
    table.add({QStringLiteral("16. Today's desk: the home screen's panel shown until complete; longest stall of the "
                              "window's thread (worst of %1 runs: %2 ms)")
                   .arg(reps)
                   .arg(worstStall, 0, 'f', 1),
               Timing::of(totals), std::nullopt, QString(), QStringLiteral("stall ≤ 50 ms"), allLoaded && worstStall <= 50});
    // Only the texts of the last timed turn are compared.
    if (programFigures != rawFigures)
        table.note(QStringLiteral("Check: today's desk (%1) differs from raw SQLite's (%2).").arg(programFigures, rawFigures));
    else
        table.note(QStringLiteral("Today's desk: both sides find the same figures on %1 (rows/amount due today, this week, "
                                  "late; late by 1-30, 31-60, 61-90, 90+ days; paid today; customers to call): %2.")
                       .arg(JalaliDate::toText(day), programFigures));
}

void measureAgeing(BenchTable &table, const BenchSizes &sizes, const QString &workFile, int reps)
{
    say(QStringLiteral("ageing report ..."));
    Raw followRaw(workFile);
    const QDate day = QDate::currentDate();
    QStringList programRows, rawRows;
    auto [p, r] = measurePair(
        reps, [&](int) { programRows = programAgeing(day, ScreenRows); },
        [&](int) { rawRows = followRaw.ageing(day, ScreenRows); });
    table.add({QStringLiteral("17. Arrears ageing: every customer's buckets and the totals (first screen and totals), "
                              "%1 installment rows")
                   .arg(QLocale::c().toString(sizes.installments)),
               p, r, QStringLiteral("GROUP BY customer"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
    // The note quotes rawRows.last(), which is the total line, since both sides always add it
    // last.
    if (programRows != rawRows)
        table.note(QStringLiteral("Check: the ageing report's first screen or totals differ from raw SQLite's."));
    else
        table.note(QStringLiteral("Ageing: both sides find the same first %1 customers' buckets and the same totals (%2).")
                       .arg(ScreenRows)
                       .arg(rawRows.last()));
}

} // namespace FollowUpFigures
