#pragma once
#include "RawSqlite.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

// Figures 14 and 15: today's desk and the arrears ageing report, through the program's calls and
// by the least work raw SQLite needs for the same figures, with its statements kept compiled.
// Both sides answer the same comparable text.
namespace FollowUpFigures {

// 14. The desk's figures as TodaysDeskStore reads them for `day`: "dueToday|week|late|b1..b4|paid|calls".
QString programDesk(const QDate &day);
// 14. The home screen's desk panel shown until its figures arrive (read on its worker): the time to
// complete and the longest stall of the window's thread meanwhile.
struct Shown {
    double totalMs = 0;
    double longestStallMs = 0;
    bool loaded = false;
};
Shown programDeskPanel();
// 15. The ageing report as its tab reads it (ArrearsAgeingStore::byCustomer on `day`): the first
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
