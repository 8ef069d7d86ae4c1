#pragma once

// Fixed names of the program.
namespace AppConstants {
inline constexpr const char *ProgramName = "VantorInstallment";
// Base name of the database file and of its backup copies.
inline constexpr const char *DatabaseBaseName = "VantorInstallment";
// Marks an SQLite file as this program's (PRAGMA application_id): "VXIN".
inline constexpr int ApplicationId = 0x5658494E;
// Schema version kept in PRAGMA user_version: 1 tables only, 2 with the indexes, 3 with the
// name indexes that let the record picker find a customer by first or family name, 4 with the
// stock indexes that the stock lists read their sums from, and the indexes that page the arrears
// list by status (and customer) in stored order, 5 with the payment ledger, 6 with the reminders'
// steps, 7 with the full-text index through which the find bar and the record picker search the
// customers, 8 with the index the arrears total and count are read from alone, 9 with unique
// indexes on the numbers the stores hand out (invoice, installment row, SMS, stock row, call and
// audit entries), so that two desks can never store one number twice, 10 with the index of the
// installments not paid, in stored order, that the arrears list pages through.
inline constexpr int SchemaVersion = 10;
}
