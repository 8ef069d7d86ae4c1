#pragma once
#include "masterdata/CustomerRecord.h"

#include <QString>
#include <QStringList>

// The program's side of every figure, through the program's public calls, one function per figure.
// When a piece of the program changes its interface, only its function here changes.
namespace ProgramSide {

// Opens the data module (TDM) on the database of a program folder; answers the error text, empty on success.
QString openDatabase(const QString &programFolder);
void closeDatabase();

// 1. Saves a customer with its guarantors as the customer editor does.
void saveCustomer(const CustomerData &data);

// 2. The customer list as its screen builds it: the list model opened on the screen's grid and the
// texts of the first `rows` rows' visible columns read. Answers those texts, row by row. The grid
// itself is made once beforehand (not measured).
class ListBench;
ListBench *prepareList();
QStringList customerListFirstScreen(ListBench *bench, int rows);
void finishList(ListBench *bench);

// 3. Opens the record picker on the customers with `name` preselected and lets it draw its
// first screen. Answers the code in the current row.
QString openCustomerPicker(const QString &name);

// 4. The customer list's find bar.
struct SearchTiming {
    double searchMs = 0;        // one search: the whole text entered at once until the result shows
    double longestKeyWaitMs = 0; // typing key by key: the longest the window's thread was kept busy
    double typedResultMs = 0;   // typing: from the last key until the result shows
    QString status;             // what the find bar says at the end ("x از y")
};
class SearchBench;
// Builds the screen once (not measured); search() runs one measured round of both ways.
SearchBench *prepareSearch();
SearchTiming search(SearchBench *bench, const QString &word, int msBetweenKeys);
void finishSearch(SearchBench *bench);

// 6. The program's backup into `folder`, run from the event loop while the loop's stalls are measured.
struct BackupTiming {
    double totalMs = 0;
    double longestStallMs = 0;
    bool ok = false;
};
BackupTiming backup(const QString &folder);

} // namespace ProgramSide
