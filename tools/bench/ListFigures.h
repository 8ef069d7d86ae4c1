#pragma once
#include "BenchTable.h"

#include <QString>

struct BenchSizes;
class RawSide;
class SeededDatabase;

// The list figures: each list's first screenful through the program beside raw SQLite's least
// work for the same rows, the record picker, the find bar and the list screens' stalls. Each adds
// its rows and notes to `table`; the program's database is open on the big file (`raw` reads the
// same file) unless said otherwise.
namespace ListFigures {

// 9. The invoices list's first screenful on the database open in the program, `file` being its
// file. `smallFigure` 0 marks the smaller file; otherwise its figure, which the aim compares with.
// Answers the program's median.
double invoiceList(BenchTable &table, const QString &file, qint64 invoices, double smallFigure, int reps);
// 11. The warehouse's stock on hand, and the record picker's list of the same stock.
void stockOnHand(BenchTable &table, const BenchSizes &sizes, const QString &workFile, int reps);
// 12. The arrears list's first screenful with days late and fees owed, and its total.
void arrearsList(BenchTable &table, const BenchSizes &sizes, RawSide &raw, int reps);
// 14. Each list screen opened until complete, and again after a save announced elsewhere.
void screenStalls(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, int reps);
// 3. The record picker opened at a family name.
void recordPicker(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawSide &raw, int reps);
// 4. The customer list's find bar on the big file (program folder `work`) and on the long
// customer list's file; the program's database is left open on `work`.
void findBar(BenchTable &table, const QString &work, qint64 customers, const QString &large, qint64 largeCount, int reps);
// 2. The customer list at two sizes, each file opened in turn; the program's database is closed
// before and after.
void customerList(BenchTable &table, const QString &small, qint64 smallCount, const QString &large, qint64 largeCount, int reps);

} // namespace ListFigures
