#pragma once
#include "ArrearsFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The arrears list written to a spreadsheet: the columns the reports screen shows, under its
// headers, one line per listed row, amounts as numbers. Made to run on a worker thread with a
// connection of that thread (years of arrears take seconds to write); the file appears under its
// final name only when complete (SpreadsheetWriter).
class ArrearsSpreadsheet
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    using Cancelled = std::function<bool()>;
    enum class Result { Written, Cancelled, Failed };

    static Result write(const QSqlDatabase &db, const ArrearsFilter &filter, const QString &path,
                        const Progress &progress, const Cancelled &cancelled, QString *error);
};
