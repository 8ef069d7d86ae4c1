/*
 * Gathers benchmark rows in order of figure number and renders them two ways: as an aligned text
 * table with a dashed rule under the header, or as a Markdown table. Both renderings end with the
 * free-text notes. Timing::of reduces a list of runs to median, best, worst and count. spread,
 * ratio, verdict and rawCell turn a row into the cells that both renderers share.
 */
#include "BenchTable.h"

#include <QStringList>
#include <algorithm>

Timing Timing::of(const QList<double> &samples)
{
    Timing t;
    QList<double> v = samples;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    // An empty list returns the default Timing, whose runs is 1, so spread prints its zero median
    // alone.
    if (n == 0)
        return t;
    t.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    t.best = v.first();
    t.worst = v.last();
    t.runs = int(n);
    return t;
}

void BenchTable::add(const Row &row)
{
    // The figure's number is the text before its first dot: "16. Today's desk" gives 16. Text that
    // does not start with a number gives 0.
    auto number = [](const Row &r) { return r.figure.section(QLatin1Char('.'), 0, 0).toInt(); };
    // upper_bound puts the new row after every row with the same number, so rows of one figure
    // keep the order in which they were added.
    auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                               [&](const Row &a, const Row &b) { return number(a) < number(b); });
    m_rows.insert(at, row);
}

QString BenchTable::ms(double value)
{
    // Fewer decimals as the value grows: 3.456 prints "3.46 ms", 45.67 prints "45.7 ms", 1234.6
    // prints "1235 ms".
    if (value < 10)
        return QString::asprintf("%.2f ms", value);
    if (value < 1000)
        return QString::asprintf("%.1f ms", value);
    return QString::asprintf("%.0f ms", value);
}

QString BenchTable::spread(const Timing &t)
{
    if (t.runs < 2)
        return ms(t.median);
    return ms(t.median) + QStringLiteral(" (%1–%2)").arg(ms(t.best), ms(t.worst));
}

QString BenchTable::ratio(const Row &row)
{
    // Without a raw side, or when raw's median is zero or less, the cell is a dash and no division
    // happens. Both Timings divide as their medians, so 30 ms over 20 ms prints "1.50x".
    if (!row.raw || *row.raw <= 0)
        return QStringLiteral("—");
    return QString::asprintf("%.2fx", row.program / *row.raw);
}

namespace {
QString verdict(const BenchTable::Row &row)
{
    // met has three states: unset prints a dash, true prints "yes", false prints "NO".
    if (!row.met)
        return QStringLiteral("—");
    return *row.met ? QStringLiteral("yes") : QStringLiteral("NO");
}

QString rawCell(const BenchTable::Row &row)
{
    if (!row.raw)
        return QStringLiteral("—");
    return BenchTable::spread(*row.raw) + (row.rawWhat.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(row.rawWhat));
}
} // namespace

QString BenchTable::text() const
{
    const QStringList head = {QStringLiteral("figure"), QStringLiteral("program (best–worst)"), QStringLiteral("raw (best–worst)"),
                              QStringLiteral("ratio"), QStringLiteral("aim"), QStringLiteral("met (worst run)")};
    QList<QStringList> cells{head};
    for (const Row &r : m_rows)
        cells << QStringList{r.figure, spread(r.program), rawCell(r), ratio(r), r.aim, verdict(r)};
    // Each column is as wide as its longest cell, the header included, so every line pads to the
    // same grid.
    QList<int> widths(head.size(), 0);
    for (const QStringList &row : cells)
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], int(row.at(c).size()));
    QString out;
    for (int i = 0; i < cells.size(); ++i) {
        QStringList padded;
        for (int c = 0; c < cells[i].size(); ++c)
            padded << cells[i].at(c).leftJustified(widths[c]);
        // trimmed drops the padding after the last column, so lines end without trailing spaces.
        out += padded.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
        // Only after the header row: a rule made of one run of dashes per column width.
        if (i == 0) {
            QStringList rule;
            for (int w : widths)
                rule << QString(w, QLatin1Char('-'));
            out += rule.join(QStringLiteral("  ")) + QLatin1Char('\n');
        }
    }
    for (const QString &n : m_notes)
        out += n + QLatin1Char('\n');
    return out;
}

QString BenchTable::markdown(const QString &heading) const
{
    // The Markdown header fixes six columns, matching the six cells each row writes. The three
    // timing columns are right-aligned.
    QString out = heading + QStringLiteral("\n\n| figure | program: median (best–worst) | raw SQLite: median (best–worst) | ratio of medians | aim (met: worst run) | met |\n|---|---:|---:|---:|---|---|\n");
    for (const Row &r : m_rows)
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n").arg(r.figure, spread(r.program), rawCell(r), ratio(r), r.aim, verdict(r));
    if (!m_notes.isEmpty()) {
        out += QLatin1Char('\n');
        for (const QString &n : m_notes)
            out += QStringLiteral("- ") + n + QLatin1Char('\n');
    }
    return out;
}
