#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class QFontMetricsF;

// The longest table of a page's html cut up so that it can be laid out a run of rows at a time
// (ReportLayout): the html before and after it, its opening tag, its header rows (repeated on
// every sheet) and its body rows. Only a table with a <thead>, no table inside it and no cell
// spanning rows or columns in its body qualifies.
struct LongListTable {
    QString before, open, head, after;
    QStringList rows;
    int headRows = 0;
    int tablesBefore = 0; // tables earlier in the html

    // The qualifying table with the most body rows, when it has at least `minimumRows`, or at
    // least `listMinimumRows` when the page marks it as a list (class="list").
    static std::optional<LongListTable> find(const QString &html, int minimumRows, int listMinimumRows);

    // The table with these body rows, and the html before or after it.
    QString html(const QStringList &bodyRows, bool withBefore, bool withAfter) const;

    // Rows whose cells set the widths of the columns, as the layout works them out from the
    // widest text and the widest word of each column: per column the cells with the two widest
    // texts and the two widest words, each put in its column, measured with `metrics`. Last, a
    // row of empty cells that wrap: each spans its column's width, where a line that may not
    // wrap is only as wide as its text.
    QStringList widestRows(const QFontMetricsF &metrics) const;
};
