#pragma once
#include "BenchTable.h"
#include "ServerFigures.h"

class RawServer;

// Today's desk figures and the arrears ageing report on the server, beside the least work raw
// libpq needs for the same figures (statements prepared once). The program's database is open on
// the server `raw` talks to, with the big file's data.
namespace ServerFollowUpFigures {

void measure(BenchTable &table, RawServer &raw, int reps, int screenRows, const ServerFigures::MeasurePair &measurePair);

} // namespace ServerFollowUpFigures
