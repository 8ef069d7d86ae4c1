/*
 * Times today's desk figures and the arrears ageing report on the server, once through the
 * program's FollowUpFigures calls and once through hand-written libpq queries sent by RawServer,
 * and notes whether both give the same result. measure counts the installment rows once for the
 * labels, then gives each pair of closures to the caller's measurePair, which runs them and
 * returns both timings. The closures keep their last result in locals, and these are compared only
 * after timing. Each figure has its own try block, so a failing desk is noted and the ageing
 * report still runs. The comparison is of whole strings, so the text the raw side builds must keep
 * the format FollowUpFigures returns.
 */
#include "ServerFollowUpFigures.h"
#include "BenchRun.h"
#include "FollowUpFigures.h"
#include "RawServer.h"

#include "common/JalaliDate.h"
#include "reports/ArrearsAgeingStore.h"

#include <QDate>
#include <QLocale>
#include <stdexcept>

namespace ServerFollowUpFigures {

using BenchRun::say;

namespace {

// The status text that marks unpaid rows in insm_status, held as UTF-8 bytes because it is passed
// as a query parameter next to the other byte arrays.
const QByteArray kUnpaid = QStringLiteral("پرداخت نشده").toUtf8();
// The seeded file keeps the default edges.
const int kEdges[3] = {30, 60, 90};

// A sum as the server writes it (numeric, empty for none) in whole rials.
qint64 whole(const QString &cell)
{
    bool ok = false;
    const qint64 v = cell.toLongLong(&ok);
    return ok ? v : qint64(cell.toDouble());
}

// Dates go to the server as the same text the columns hold, so the range filters below compare
// texts with insm_tdate.
QByteArray dayText(const QDate &day) { return JalaliDate::toText(day).toUtf8(); }

// The desk's figures by three aggregates, as raw SQLite reads them: the seeded rows are paid whole
// or not at all, so what is left of an unpaid row is its fee.
QString rawDesk(RawServer &raw, const QDate &day)
{
    // Parameters: $1 today, $2 six days ahead, $3 to $5 the three edges back, $6 the unpaid
    // status. Rows due after $2 are dropped, so the "> $1" pair covers the coming six days. With
    // edges 30/60/90, a fee due 45 days ago is before $3 and not before $4, so it falls in the
    // second late bucket. Anything due before $5 goes to the last bucket.
    const QStringList sums = raw.rows(
        "desk_sums",
        "SELECT COUNT(*) FILTER (WHERE insm_tdate = $1), SUM(insm_fee) FILTER (WHERE insm_tdate = $1), "
        "COUNT(*) FILTER (WHERE insm_tdate > $1), SUM(insm_fee) FILTER (WHERE insm_tdate > $1), "
        "COUNT(*) FILTER (WHERE insm_tdate < $1), SUM(insm_fee) FILTER (WHERE insm_tdate < $1), "
        "SUM(insm_fee) FILTER (WHERE insm_tdate < $1 AND insm_tdate >= $3), "
        "SUM(insm_fee) FILTER (WHERE insm_tdate < $3 AND insm_tdate >= $4), "
        "SUM(insm_fee) FILTER (WHERE insm_tdate < $4 AND insm_tdate >= $5), "
        "SUM(insm_fee) FILTER (WHERE insm_tdate < $5) "
        "FROM installments s WHERE insm_status = $6 AND insm_tdate <= $2 AND EXISTS (SELECT 1 FROM customers c "
        "WHERE c.cust_type = 'CUSTOMER' AND c.cust_code = s.insm_cust_code)",
        {dayText(day), dayText(day.addDays(6)), dayText(day.addDays(-kEdges[0])), dayText(day.addDays(-kEdges[1])),
         dayText(day.addDays(-kEdges[2])), kUnpaid});
    // One aggregate row is expected, with its ten cells joined by '|', one cell per selected
    // expression. An empty result yields a single empty cell and fails the size check.
    const QStringList v = sums.value(0).split(QLatin1Char('|'));
    if (v.size() != 10)
        throw std::runtime_error("raw desk: unexpected sums");
    // Today's payments that are not reversals and have not been reversed. whole turns a NULL sum
    // into 0.
    const qint64 paid = whole(raw.rows("desk_paid",
                                       "SELECT SUM(pay_amount) FROM payments WHERE pay_date = $1 AND pay_kind <> 'REVERSAL' "
                                       "AND pay_reversed_by IS NULL",
                                       {dayText(day)})
                                  .value(0));
    // Nobody has promised anything in the seeded file: the customers with a late row.
    const qint64 calls = whole(raw.rows("desk_calls",
                                        "SELECT COUNT(DISTINCT insm_cust_code) FROM installments s WHERE insm_status = $1 "
                                        "AND insm_tdate <= $2 AND EXISTS (SELECT 1 FROM customers c WHERE "
                                        "c.cust_type = 'CUSTOMER' AND c.cust_code = s.insm_cust_code)",
                                        {kUnpaid, dayText(day)})
                                   .value(0));
    // Built as due-today count/sum, coming count/sum, late count/sum, the four late buckets, then
    // paid and calls. Every cell passes through whole, so NULL sums print as 0.
    return QStringLiteral("%1/%2|%3/%4|%5/%6|%7,%8,%9,%10|%11|%12")
        .arg(whole(v[0])).arg(whole(v[1])).arg(whole(v[2])).arg(whole(v[3])).arg(whole(v[4])).arg(whole(v[5]))
        .arg(whole(v[6])).arg(whole(v[7])).arg(whole(v[8])).arg(whole(v[9])).arg(paid).arg(calls);
}

// Every customer's unpaid fees by how late they are, one grouped query; the first `rows` kept and
// the totals summed while reading.
QStringList rawAgeing(RawServer &raw, const QDate &day, int rows)
{
    // The first column covers fees not yet late (due today or later). The next three columns are
    // bounded by the edges, and the last holds everything before $4. ORDER BY fixes the order, so
    // the first rows kept can be compared with the program's.
    const QStringList grouped = raw.rows(
        "ageing",
        "SELECT insm_cust_code, COALESCE(SUM(insm_fee) FILTER (WHERE insm_tdate >= $1), 0), "
        "COALESCE(SUM(insm_fee) FILTER (WHERE insm_tdate < $1 AND insm_tdate >= $2), 0), "
        "COALESCE(SUM(insm_fee) FILTER (WHERE insm_tdate < $2 AND insm_tdate >= $3), 0), "
        "COALESCE(SUM(insm_fee) FILTER (WHERE insm_tdate < $3 AND insm_tdate >= $4), 0), "
        "COALESCE(SUM(insm_fee) FILTER (WHERE insm_tdate < $4), 0) FROM installments s WHERE insm_status = $5 "
        "AND EXISTS (SELECT 1 FROM customers c WHERE c.cust_type = 'CUSTOMER' AND c.cust_code = s.insm_cust_code) "
        "GROUP BY insm_cust_code ORDER BY insm_cust_code",
        {dayText(day), dayText(day.addDays(-kEdges[0])), dayText(day.addDays(-kEdges[1])), dayText(day.addDays(-kEdges[2])),
         kUnpaid});
    QStringList out;
    qint64 totals[ArrearsAgeingStore::BucketCount] = {};
    // Every group is read and summed, even after `rows` lines are kept, because the totals cover
    // all customers.
    for (const QString &line : grouped) {
        const QStringList cells = line.split(QLatin1Char('|'));
        // The customer code is zero-padded to ten digits, so 12345 becomes "0000012345".
        QStringList shown{QStringLiteral("%1").arg(whole(cells.value(0)), 10, 10, QLatin1Char('0'))};
        for (int c = 0; c < ArrearsAgeingStore::BucketCount; ++c) {
            const qint64 v = whole(cells.value(1 + c));
            totals[c] += v;
            shown << QString::number(v);
        }
        if (out.size() < rows)
            out << shown.join(QLatin1Char('|'));
    }
    // The totals line is always appended last. The result therefore has at most rows + 1 entries,
    // and its last entry is the totals even when no customer owes anything.
    QStringList total{QStringLiteral("total")};
    for (qint64 v : totals)
        total << QString::number(v);
    out << total.join(QLatin1Char('|'));
    return out;
}

} // namespace

void measure(BenchTable &table, RawServer &raw, int reps, int screenRows, const ServerFigures::MeasurePair &measurePair)
{
    // The date is read once, so both sides and every repetition use the same day.
    const QDate day = QDate::currentDate();
    const QString installments =
        QLocale::c().toString(raw.rows("count_insm", "SELECT COUNT(*) FROM installments", {}).value(0).toLongLong());

    say(QStringLiteral("server: today's desk ..."));
    QString programFigures, rawFigures;
    try {
        // The closures ignore the repetition index and overwrite their result each time, so the
        // compared values are those of the last run.
        auto [p, r] = measurePair(
            reps, [&](int) { programFigures = FollowUpFigures::programDesk(day); }, [&](int) { rawFigures = rawDesk(raw, day); });
        // The last field is the pass mark, computed from the program's worst time and the raw
        // timing, to match the "≤ 2x raw" text.
        table.add({QStringLiteral("18. Server: today's desk, its figures (due, late by bucket, paid, to call), %1 installment rows")
                       .arg(installments),
                   p, r, QStringLiteral("libpq, prepared once, 3 aggregates"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
        // The comparison happens outside the timed closures, so it adds nothing to either timing.
        if (programFigures != rawFigures)
            table.note(QStringLiteral("Check: the server's desk figures (%1) differ from raw libpq's (%2).").arg(programFigures, rawFigures));
        else
            table.note(QStringLiteral("Server desk: both sides find the same figures on %1: %2.").arg(JalaliDate::toText(day), rawFigures));
    } catch (const std::exception &e) {
        // An exception from either side lands here. The figure then gets a note but no table row.
        table.note(QStringLiteral("Check: today's desk failed on the server (%1).").arg(QString::fromUtf8(e.what())));
    }

    say(QStringLiteral("server: ageing report ..."));
    QStringList programRows, rawRows;
    try {
        auto [p, r] = measurePair(
            reps, [&](int) { programRows = FollowUpFigures::programAgeing(day, screenRows); },
            [&](int) { rawRows = rawAgeing(raw, day, screenRows); });
        table.add({QStringLiteral("18. Server: arrears ageing, every customer's buckets and the totals (first screen and totals), "
                                  "%1 installment rows")
                       .arg(installments),
                   p, r, QStringLiteral("libpq, prepared once, GROUP BY customer"), QStringLiteral("≤ 2x raw"), p.worst <= 2 * r});
        // On a mismatch, the first row and the totals of both sides are shown. value() gives an
        // empty string when a list is empty, including for index -1.
        if (programRows != rawRows)
            table.note(QStringLiteral("Check: the server's ageing report differs from raw libpq's (program's first row \"%1\", "
                                      "total \"%2\"; raw's \"%3\", \"%4\").")
                           .arg(programRows.value(0), programRows.value(programRows.size() - 1), rawRows.value(0),
                                rawRows.value(rawRows.size() - 1)));
        else
            table.note(QStringLiteral("Server ageing: both sides find the same first %1 customers' buckets and the same totals (%2).")
                           .arg(rawRows.size() - 1)
                           .arg(rawRows.last()));
    } catch (const std::exception &e) {
        table.note(QStringLiteral("Check: the ageing report failed on the server (%1).").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace ServerFollowUpFigures
