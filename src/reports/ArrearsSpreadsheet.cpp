/*
 * Writes the arrears list to a spreadsheet file: the grid columns with a nonzero width are kept,
 * rows are streamed from ArrearsListStore::forEachRow in blocks of 1000 into a SpreadsheetWriter,
 * progress is reported against rowCount, and cancellation or a database error ends the walk. The
 * writer is started before any row and finished only after a complete walk.
 */
#include "ArrearsSpreadsheet.h"
#include "ArrearsListStore.h"
#include "SpreadsheetWriter.h"
#include "data/DbError.h"
#include "lists/KeyedTableModel.h"

#include <QtGlobal>

ArrearsSpreadsheet::Result ArrearsSpreadsheet::write(const QSqlDatabase &db, const ArrearsFilter &filter,
                                                     const QString &path, const Progress &progress,
                                                     const Cancelled &cancelled, QString *error)
{
    const QList<KeyedTableModel::Column> columns = ArrearsListStore::listColumns();
    const QList<int> widths = ArrearsListStore::columnWidths();
    // The columns the grid shows, under its headers.
    QList<int> shown;
    QList<SpreadsheetColumn> sheetColumns;
    // A column hidden in the grid (width 0) is left out of the sheet; the sheet width is the grid
    // width over 7, at least 10, e.g. 90 gives about 12.9 and 70 gives 10.
    for (int c = 0; c < columns.size(); ++c) {
        if (widths.at(c) == 0)
            continue;
        shown << c;
        const int field = columns.at(c).field;
        const bool amount = field == ArrearsListStore::Fee || field == ArrearsListStore::TotalPrice;
        sheetColumns.append({columns.at(c).header, amount, qMax(10.0, widths.at(c) / 7.0)});
    }

    SpreadsheetWriter writer(path, QStringLiteral("معوقات اقساط"), sheetColumns);
    QString problem = writer.start();
    if (!problem.isEmpty()) {
        *error = problem;
        return Result::Failed;
    }
    bool stopped = false;
    try {
        const ArrearsListStore store(db);
        // qMax(total, line) keeps done from passing total when more rows are read than were
        // counted.
        const qint64 total = store.rowCount(filter);
        qint64 line = 0;
        store.forEachRow(
            filter, 1000,
            [&](const QList<ListRow> &rows) {
                for (const ListRow &r : rows) {
                    QStringList cells;
                    for (int c : shown) {
                        const int field = columns.at(c).field;
                        // The line-number column gets a running count across blocks; value() gives
                        // an empty text for a field missing from a row.
                        cells << (field == KeyedTableModel::RowNumberField ? QString::number(line + 1) : r.texts.value(field));
                    }
                    writer.addRow(cells);
                    ++line;
                }
                if (progress)
                    progress(line, qMax(total, line));
            },
            [&] { return stopped = cancelled && cancelled(); });
    } catch (const DbError &e) {
        *error = e.userMessage();
        return Result::Failed; // the writer removes its unfinished file
    }
    // A cancelled write never calls finish(), so no complete file appears.
    if (stopped)
        return Result::Cancelled;
    problem = writer.finish();
    if (!problem.isEmpty()) {
        *error = problem;
        return Result::Failed;
    }
    return Result::Written;
}
