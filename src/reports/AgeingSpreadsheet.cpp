/*
 * Writes an ageing report result to a spreadsheet, one row per customer followed by a totals row.
 * The columns are code, name and phone, then one amount column per bucket caption built from the
 * report's edges, and a sum column. The writer is started first and finished last; progress and
 * cancellation are checked every 500 rows.
 */
#include "AgeingSpreadsheet.h"
#include "PrintFormat.h"
#include "SpreadsheetWriter.h"

QStringList AgeingSpreadsheet::cells(const ArrearsAgeingStore::Row &row)
{
    QStringList t = {row.customerCode, row.customerName, row.phone};
    for (int b = 0; b < ArrearsAgeingStore::BucketCount; ++b)
        t << PrintFormat::amount(row.buckets[b]);
    t << PrintFormat::amount(row.total);
    return t;
}

AgeingSpreadsheet::Result AgeingSpreadsheet::write(const ArrearsAgeingStore::Result &report, const QString &path,
                                                   const Progress &progress, const Cancelled &cancelled, QString *error)
{
    QList<SpreadsheetColumn> columns = {{QStringLiteral("کدملی مشتری"), false, 14},
                                        {QStringLiteral("نام مشتری"), false, 28},
                                        {QStringLiteral("تلفن همراه"), false, 14}};
    for (const QString &caption : ArrearsAgeingStore::bucketCaptions(report.edges))
        columns.append({caption, true, 16});
    columns.append({QStringLiteral("جمع"), true, 18});

    SpreadsheetWriter writer(path, QStringLiteral("سن بدهی ها"), columns);
    QString problem = writer.start();
    if (!problem.isEmpty()) {
        *error = problem;
        return Result::Failed;
    }
    // The total counts the totals row as one more step. With 1200 customers, the total is 1201,
    // progress is reported at 500 and 1000, and finally at 1201 of 1201.
    const qint64 total = report.rows.size() + 1;
    for (qint64 i = 0; i < report.rows.size(); ++i) {
        writer.addRow(cells(report.rows.at(i)));
        if (i % 500 == 499) {
            if (cancelled && cancelled())
                return Result::Cancelled; // the writer removes its unfinished file
            if (progress)
                progress(i + 1, total);
        }
    }
    ArrearsAgeingStore::Row totals = report.totals;
    // The totals row keeps its summed buckets but shows no code, and has a caption in place of the
    // name.
    totals.customerCode.clear();
    totals.customerName = totalsCaption();
    writer.addRow(cells(totals));
    // Checked once more here, because a list shorter than 500 rows never reaches the check inside
    // the loop.
    if (cancelled && cancelled())
        return Result::Cancelled;
    problem = writer.finish();
    if (!problem.isEmpty()) {
        *error = problem;
        return Result::Failed;
    }
    if (progress)
        progress(total, total);
    return Result::Written;
}
