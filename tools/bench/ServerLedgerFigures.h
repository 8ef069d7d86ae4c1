#pragma once
#include "BenchTable.h"
#include "ServerFigures.h"

class RawServer;
class SeededDatabase;
struct BenchSizes;

// The saves on the server beside raw libpq (statements prepared once, one transaction each, the
// shop's write lock taken as the program takes it): an invoice with its schedule and reminders,
// then a payment over three rows of each such invoice and its reversal. The program's database
// is open on the server `raw` talks to, with the big file's data.
namespace ServerLedgerFigures {

void measure(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawServer &raw, int reps,
             const ServerFigures::MeasurePair &measurePair);

} // namespace ServerLedgerFigures
