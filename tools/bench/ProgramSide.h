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

// The stored columns the customer lists show: names of CustomerListStore::fields(). The two
// balances after them are worked out per row (RawSide adds its own).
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
    double typedResultMs = 0;    // from the last key until the answer shows (the first match made current)
    double countedMs = 0;        // from the last key until the matches' count shows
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
// The first match from the list's first row (or from its middle row) as the worker finds it ahead
// of the count; answers the row it lands on, -1 when none.
qint64 nearestOnce(SearchBench *bench, const QString &word, bool fromMiddle);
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
// cells read (days late and the delay fee still owed worked out per row by the shop's formula).
// Answers "invoice|due date|days late|fee owed" of each row.
QStringList arrearsFirstScreen(ListBench *bench, const QString &today, int rows);
// Waits (from the event loop) until every list opened so far has its rows counted on its worker,
// so that one opening's count does not run into the next opening measured.
void settleCounts(ListBench *bench);
// Its total, by the aggregate statement the screen runs after the first rows.
qint64 arrearsTotal(const QString &today);

// 14. The longest stall of the window's thread from the click that opens a screen until it is
// complete (its first rows, its row count and its totals), and from a save announced elsewhere while
// it is open until it is complete again (none for the picker, which no save reloads).
enum class Screen { Customers, Invoices, Arrears, Picker };
struct ScreenStall {
    double openMs = 0;
    double afterSaveMs = -1;
    QString error;
};
// `preselection`: the customer (code or name) the picker opens at.
ScreenStall screenStall(Screen screen, const QString &preselection = QString());

// 15. A start on a file of the oldest schema as the program makes it: the time until the upgrade's
// window shows, until the file is upgraded and the login can read it, and the longest stall of the
// window's thread meanwhile.
struct UpgradeStart {
    double firstWindowMs = -1;
    double readyMs = 0;
    double longestStallMs = 0;
    bool ok = false;
    QString error; // the message the start showed (answered at once), if any
};
UpgradeStart startOnOldFile(const QString &programFolder);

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
// 13. What a print of the arrears list does until the preview's first sheet is painted: the page's
// data read, the page filled, the layout started on the preview's worker and its first sheet
// painted at a screen's size (ReportRenderer, as the preview runs it). Whether it came; `rows` the list's.
bool arrearsListFirstSheet(const ArrearsFilter &filter, const QString &caption, int *rows);
// The pages a PDF file holds (its page objects counted); -1 when it cannot be read.
int pdfPageCount(const QString &pdfPath);

// 9. The invoices list as its screen shows it: the list opened (its first block read) and the texts
// of the first `rows` rows' visible columns, row by row (cells joined by '|', the number first).
QStringList invoiceListFirstScreen(ListBench *bench, int rows);
// 10. The payment's fixed data: the way, tracking code, time and user both sides store.
QString payMode();
// What a payment or reversal stored: its receipt (0 when refused, with the reason) and the rows it
// paid (or took back).
struct LedgerOutcome {
    qint64 receiptNo = 0;
    QList<int> rows;
    qint64 amount = 0;
    QString refusal;
};
// 10. The earliest open row of the invoice paid in full, as the invoices list's "پرداخت قسط" does
// it (PaymentLedger::payEarliestRow); used to prepare a schedule, not measured.
LedgerOutcome payEarliestRow(qint64 invoiceNo, const QString &customerCode, const QDate &payDate);
// 10. What the payment dialog does for one payment covering the invoice's `rows` earliest open
// rows: the invoice's account read on the pay date (the dialog shows it), then the payment of what
// those rows owe stored against the account's stamp (PaymentLedger::pay).
LedgerOutcome payRows(qint64 invoiceNo, const QString &customerCode, const QDate &payDate, int rows);
// 10. What the payment history does to reverse a receipt: PaymentLedger::reverse with a reason,
// by a user of role 0.
LedgerOutcome reversePayment(qint64 receiptNo, const QDate &date);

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
