#pragma once
#include "ArrearsAgeingStore.h"

#include <QString>
#include <functional>

// The ageing report written to a spreadsheet as the screen shows it: code, name, phone, the five
// buckets under their captions and the total, one line per customer, then the totals line;
// amounts as numbers. Written from the result the screen shows (so the file's totals are the
// screen's), on a worker thread; the file appears under its final name only when complete.
class AgeingSpreadsheet
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    using Cancelled = std::function<bool()>;
    enum class Result { Written, Cancelled, Failed };

    static Result write(const ArrearsAgeingStore::Result &report, const QString &path, const Progress &progress,
                        const Cancelled &cancelled, QString *error);
    // The cells of one line, amounts grouped as on the screen.
    static QStringList cells(const ArrearsAgeingStore::Row &row);
    static QString totalsCaption() { return QStringLiteral("جمع کل"); }
};
