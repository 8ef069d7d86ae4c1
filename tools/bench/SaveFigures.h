#pragma once
#include "BenchTable.h"
#include "ProgramSide.h"
#include "RawSide.h"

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
// A new sale on installments to a stored customer: two item lines, 36 monthly installments.
// The program's form of it (as the invoice editor collects it) and the raw rows it stores.
constexpr int SaleInstallments = 36;
struct NewSale {
    InvoiceRecord invoice;
    InstallmentSchedule::Terms terms;
    RawSide::Sale rows;
};
NewSale newSale(const SeededDatabase &gen, quint64 customer, qint64 number);

Sales salesFor(const BenchSizes &sizes, int reps);

// 1. A customer saved with two guarantors.
void customerSave(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawSide &raw, int reps);
// 8. The invoices of `sales` saved with their schedules and reminders, as the invoice editor does it.
void invoiceSave(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, const Sales &sales, RawSide &raw);
// 10. A payment over three rows of each invoice figure 8 stored, then its reversal.
void paymentAndReversal(BenchTable &table, const BenchSizes &sizes, const Sales &sales, RawSide &raw);

} // namespace SaveFigures
