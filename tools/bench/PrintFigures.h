#pragma once
#include "BenchTable.h"

class RawSide;

// The printing figures: the arrears list of a month printed to PDF and its preview's first sheet,
// at about a thousand and about ten thousand rows, beside raw SQLite reading the same rows. The
// program's database is open on the big file, `raw` reads the same file.
namespace PrintFigures {

// 13.
void arrearsToPdf(BenchTable &table, RawSide &raw, int reps);

} // namespace PrintFigures
