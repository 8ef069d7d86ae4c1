#pragma once
#include "BenchTable.h"

#include <QtGlobal>

struct BenchSizes;
class RawSide;
class SeededDatabase;

// The saves and the payment: a customer with guarantors, an invoice with its schedule and
// reminders, a payment over three rows and its reversal, each through the program beside the
// raw SQLite statements that store the same rows. The program's database is open on the big
// file, `raw` writes the same file.
namespace SaveFigures {

// The sales figure 8 stores and figure 10 pays, to one stored customer: each side's invoices are
// numbered from its first, one more a turn.
struct Sales {
    quint64 customer = 0;
    qint64 programFirst = 2'000'000'000;
    qint64 rawFirst = 3'000'000'000;
    int turns = 0;
};
Sales salesFor(const BenchSizes &sizes, int reps);

// 1. A customer saved with two guarantors.
void customerSave(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawSide &raw, int reps);
// 8. The invoices of `sales` saved with their schedules and reminders, as the invoice editor does it.
void invoiceSave(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, const Sales &sales, RawSide &raw);
// 10. A payment over three rows of each invoice figure 8 stored, then its reversal.
void paymentAndReversal(BenchTable &table, const BenchSizes &sizes, const Sales &sales, RawSide &raw);

} // namespace SaveFigures
