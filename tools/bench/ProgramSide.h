#pragma once
#include "masterdata/CustomerRecord.h"
#include "reports/ArrearsFilter.h"
#include "sales/InstallmentSchedule.h"
#include "sales/InvoiceRecord.h"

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

// The columns the customer lists show and search: names of CustomerListStore::fields().
QStringList visibleListColumns();

// 2. The customer list as its screen shows it: the list opened (its first block read) and the texts
// of the first `rows` rows' visible columns. Answers those texts, row by row (cells joined by '|').
// The models opened are kept until finishList, so that their teardown is not measured.
class ListBench;
ListBench *prepareList();
QStringList customerListFirstScreen(ListBench *bench, int rows);
// What the screen does next, on the window's thread once the event loop runs: the rows counted
// for the scroll bar. Measured on the list opened last; answers the count.
qint64 customerListCount(ListBench *bench);
void finishList(ListBench *bench);

// 3. What the record picker does when opened with `name` preselected: the customers list opened,
// the last customer matching the name found through the indexes, its row counted, and the
// screenful around it read. Answers the code of that row and the screenful's texts.
struct PickerScreen {
    QString code;
    QStringList rows;
};
PickerScreen customerPickerAt(const QString &name, int rows);
// The same through the real picker window, shown and drawn once. Answers the current row's code.
QString openCustomerPicker(const QString &name);

// 4. The customer list's find bar.
struct SearchTiming {
    double longestKeyWaitMs = 0; // typing key by key: the longest the window's thread was kept busy
    double typedResultMs = 0;    // from the last key until the answer shows
    QString status;              // what the find bar says at the end ("x از y")
    int searchesStarted = 0;     // searches handed to the worker while typing the word
    int statementsRun = 0;       // statements run on the window's connection meanwhile
};
class SearchBench;
// Builds the customers tab once (not measured) with its find bar open.
SearchBench *prepareSearch();
// One search of the list as the find bar's worker runs it, on a connection of its own; answers
// the number of customers found.
int searchOnce(SearchBench *bench, const QString &word);
// Types the word into the find bar one key at a time, `msBetweenKeys` apart, and waits for the answer.
SearchTiming typeSearch(SearchBench *bench, const QString &word, int msBetweenKeys);
void finishSearch(SearchBench *bench);

// 6. Background work as the settings screen runs it: on a BackgroundTask, its progress shown on
// a progress bar, while the window's thread is watched.
struct TaskTiming {
    double totalMs = 0;
    double longestStallMs = 0;
    bool ok = false;
    QString error;
};
// The program's backup of the open database into `folder`.
TaskTiming backup(const QString &folder);
// The first half of a restore of `backupFile`: the copy beside the database and its checks
// (digest, integrity, schema). The checked copy is dropped afterwards.
TaskTiming restoreCheck(const QString &backupFile);

// Sales.
// The shop's settings with SMS and installment reminders switched on, saved through the settings store.
void switchRemindersOn();
// 8. What the invoice editor does when a new invoice is saved and the user accepts its schedule and
// the reminders (InvoiceSaving::save): the checks, the customer's salutation read, then the invoice,
// its schedule with the reminders and the mark in one transaction. Answers whether reminders were queued.
bool saveInvoiceWithSchedule(const InvoiceRecord &invoice, const InstallmentSchedule::Terms &terms);
// 12. The arrears list as the reports screen opens it (unpaid rows due up to `today`, every
// customer): the list opened (its first block read by key) and the first `rows` rows' shown
// cells read. Answers "invoice|due date" of each row.
QStringList arrearsFirstScreen(ListBench *bench, const QString &today, int rows);
// Its total, by the aggregate statement the screen runs after the first rows.
qint64 arrearsTotal(const QString &today);

// 13. What the reports screen's print and then the preview's PDF export do for the arrears list
// of `filter`: the rows and total read (ArrearsListStore::pageData), the letterhead read, the page
// filled from its template, laid out and written to `pdfPath`.
struct PrintedList {
    int rows = 0;       // rows the page data holds
    int sheets = 0;     // sheets the layout made (the export's progress)
    bool written = false;
    QString error;
};
PrintedList arrearsListToPdf(const ArrearsFilter &filter, const QString &caption, const QString &pdfPath);
// The pages a PDF file holds (its page objects counted); -1 when it cannot be read.
int pdfPageCount(const QString &pdfPath);

// 9. The invoices list as its screen shows it: the list opened (its first block read) and the texts
// of the first `rows` rows' visible columns, row by row (cells joined by '|', the number first).
QStringList invoiceListFirstScreen(ListBench *bench, int rows);
// 10. What the payment dialog does for one payment of the invoice's earliest unpaid installment:
// the proposal worked out on opening, then the payment of the amount payable stored. Answers the
// row paid; -1 when none was left or the payment was refused.
int payNextInstallment(qint64 invoiceNo, const QString &customerCode, const QString &payDate);

// Stock.
// 11. The warehouse screen's stock-on-hand list as it shows it: the list opened (its first block
// read by key) and the first `rows` rows' cells read. Answers article code, name, quantity (plain
// digits) and unit of each row, cells joined by '|'.
QStringList stockOnHandFirstScreen(ListBench *bench, int rows);
// 11. The record picker's stock-on-hand list as it shows it: the list opened (its first block read
// by key) and the first `rows` rows' cells read. Answers article code, name, serial, comment,
// quantity (plain digits) and unit of each row, cells joined by '|'.
QStringList pickerStockFirstScreen(ListBench *bench, int rows);

} // namespace ProgramSide
