/*
 * Times the arrears list printed to PDF, and its preview's first sheet, against raw SQLite reading
 * the same rows. This is done for the installment months whose unpaid rows come nearest 1,000 and
 * 10,000. Each size adds two rows to the table, notes, and checks that the row and sheet counts
 * agree. The 1,000-row program figure is kept so the 10,000-row run can be held to eleven times
 * it.
 */
#include "PrintFigures.h"
#include "BenchRun.h"
#include "ProgramSide.h"
#include "RawSide.h"

#include "reports/ArrearsFilter.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace PrintFigures {

using BenchRun::measurePair;
using BenchRun::say;

void arrearsToPdf(BenchTable &table, RawSide &raw, int reps)
{
    say(QStringLiteral("arrears list to PDF ..."));
    // The installment months whose unpaid rows come nearest the two sizes: the list the
    // screen prints for "معوقات ماه جاری" on a day of that month. Earliest month on a tie.
    const QList<std::pair<QString, qint64>> months = raw.unpaidRowsPerMonth();
    // An empty months list answers an empty name. The -1 start lets the first month win, and the
    // strict < keeps the earlier one on a tie. For example, with 900 and 1,150 unpaid rows and
    // 1,000 wanted, 900 wins (off by 100 against 150).
    auto nearest = [&months](qint64 wanted) {
        std::pair<QString, qint64> best{QString(), -1};
        for (const auto &m : months)
            if (best.second < 0 || qAbs(m.second - wanted) < qAbs(best.second - wanted))
                best = m;
        return best.first;
    };
    // Its files are deleted when the function returns. The two sizes write arrears-1000.pdf and
    // arrears-10000.pdf side by side in it.
    QTemporaryDir pdfFolder;
    const int pdfReps = reps;
    double thousandProgram = 0;
    // The 1,000 pass must come first so that thousandProgram is set before the 10,000 limit reads
    // it. With a single month, both passes pick the same month.
    for (const qint64 wanted : {qint64(1000), qint64(10000)}) {
        const QString month = nearest(wanted);
        // The name is empty only when no month has unpaid rows. break then skips the larger size
        // too.
        if (month.isEmpty()) {
            table.note(QStringLiteral("Check: no month has unpaid installments, the arrears list was not printed."));
            break;
        }
        // Day 15 gives a date inside the chosen month to take the current-month period from.
        const ArrearsFilter filter = ArrearsFilter::forPeriod(ArrearsFilter::CurrentMonth, month + QStringLiteral("/15"));
        const QString caption = ArrearsFilter::periodCaptions().at(ArrearsFilter::CurrentMonth);
        const QString pdf = pdfFolder.filePath(QStringLiteral("arrears-%1.pdf").arg(wanted));
        ProgramSide::PrintedList printed;
        int rawRows = 0;
        qint64 rawTotal = 0;
        // Both sides read with the same filter's year and month. Raw's row count is the figure
        // that the printed and previewed rows must match.
        auto [p, r] = measurePair(
            pdfReps, [&](int) { printed = ProgramSide::arrearsListToPdf(filter, caption, pdf); },
            [&](int) { rawRows = raw.arrearsMonthRows(filter.year, filter.month, &rawTotal); });
        const bool isThousand = wanted == 1000;
        const QString size = isThousand ? QStringLiteral("~1,000") : QStringLiteral("~10,000");
        table.add({QStringLiteral("13. Arrears list to PDF, %1 rows").arg(size), p, r,
                   QStringLiteral("rows read, joined, by INSM_ID"),
                   isThousand ? QStringLiteral("≤ 10x raw") : QStringLiteral("≤ 10x raw, and ≤ 11x the 1,000-row figure"),
                   printed.written && p.worst <= 10 * r && (isThousand || p.worst <= 11 * thousandProgram)});
        bool firstSheet = false;
        int previewRows = 0;
        auto [f, fr] = measurePair(
            pdfReps, [&](int) { firstSheet = ProgramSide::arrearsListFirstSheet(filter, caption, &previewRows); },
            [&](int) { rawRows = raw.arrearsMonthRows(filter.year, filter.month, &rawTotal); });
        table.add({QStringLiteral("13. Arrears list, preview's first sheet painted, %1 rows").arg(size), f, fr,
                   QStringLiteral("rows read, joined, by INSM_ID"), QStringLiteral("≤ 1000 ms"),
                   firstSheet && previewRows == rawRows && f.worst <= 1000});
        // The page count is read back from the written file, to compare with the sheets the
        // program says it laid out.
        const int pdfSheets = ProgramSide::pdfPageCount(pdf);
        table.note(QStringLiteral("Arrears list to PDF, installments of %1: the program printed %2 rows on %3 sheets "
                                  "(the PDF holds %4 pages), raw SQLite read %5 rows; %6 KB of PDF.")
                       .arg(month)
                       .arg(printed.rows)
                       .arg(printed.sheets)
                       .arg(pdfSheets)
                       .arg(rawRows)
                       .arg(QFileInfo(pdf).size() / 1024));
        if (!printed.written || printed.rows != rawRows || pdfSheets != printed.sheets)
            table.note(QStringLiteral("Check: the arrears list of %1 %2 (%3 rows against raw %4, %5 sheets laid out, %6 in the PDF).")
                           .arg(month, printed.written ? QStringLiteral("differs") : QStringLiteral("was not written: ") + printed.error)
                           .arg(printed.rows)
                           .arg(rawRows)
                           .arg(printed.sheets)
                           .arg(pdfSheets));
        // Only the 1,000 pass stores its figure, so the ratio note appears only on the second
        // pass. For example, 840 against 80 gives 10.50x.
        if (isThousand) {
            thousandProgram = p;
        } else if (thousandProgram > 0) {
            table.note(QStringLiteral("Arrears list to PDF: ten times the rows took %1x the time (median of %2 turns each).")
                           .arg(p / thousandProgram, 0, 'f', 2)
                           .arg(pdfReps));
        }
    }
}

} // namespace PrintFigures
