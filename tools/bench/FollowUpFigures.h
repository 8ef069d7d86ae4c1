#pragma once
#include "BenchTable.h"
#include "RawSqlite.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

struct BenchSizes;

// Figures 16 and 17: today's desk and the arrears ageing report, through the program's calls and
// by the least work raw SQLite needs for the same figures, with its statements kept compiled.
// Both sides answer the same comparable text.
namespace FollowUpFigures {

// 16. The desk's figures on both sides, and the home screen's panel shown until complete. The
// program's database is open on the big file, `workFile`.
void measureDesk(BenchTable &table, const BenchSizes &sizes, const QString &workFile, int reps);
// 17. The ageing report's first screen and totals on both sides, on the same file.
void measureAgeing(BenchTable &table, const BenchSizes &sizes, const QString &workFile, int reps);

// 16. The desk's figures as TodaysDeskStore reads them for `day`: "dueToday|week|late|b1..b4|paid|calls".
QString programDesk(const QDate &day);
// 16. The home screen's desk panel shown until its figures arrive (read on its worker): the time to
// complete and the longest stall of the window's thread meanwhile.
struct Shown {
    double totalMs = 0;
    double longestStallMs = 0;
    bool loaded = false;
};
Shown programDeskPanel();
// 17. The ageing report as its tab reads it (ArrearsAgeingStore::byCustomer on `day`): the first
// `rows` customers' buckets and the totals.
QStringList programAgeing(const QDate &day, int rows);

class Raw
{
public:
    explicit Raw(const QString &file);
    QString desk(const QDate &day);
    QStringList ageing(const QDate &day, int rows);

private:
    RawSqlite m_db;
    // Compiled once, reset between runs, as the program keeps its statements.
    std::unique_ptr<RawSqlite::Statement> m_sums, m_paid, m_calls, m_ageing;
};

} // namespace FollowUpFigures
