#pragma once
#include "BenchTable.h"

#include <QString>
#include <functional>
#include <utility>

class SeededDatabase;
struct BenchSizes;

// The list figures measured again with the program's data on a PostgreSQL server (a throwaway
// cluster started for the run, filled from the big file by COPY), beside raw libpq in the same
// run: the customers list's, the invoices list's and the arrears list's first screens, and the
// arrears total; the desk's figures and the ageing report; an invoice saved with its schedule, a
// payment and its reversal. Shops with several desks run on the server; their lists must stay as quick.
namespace ServerFigures {

using MeasurePair = std::function<std::pair<Timing, Timing>(int reps, const std::function<void(int)> &program,
                                                            const std::function<void(int)> &raw)>;

// `workFile`: the big SQLite file the other figures ran on; `screenRows`: rows of a screen.
void measure(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, const QString &workFile, int reps, int screenRows);

} // namespace ServerFigures
