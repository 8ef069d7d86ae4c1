#pragma once
#include <QImage>
#include <QString>

// How an editor screen opens.
enum TEditMode { emNew = 0, emEdit = 1, emView = 3 };

// Process-wide values handed between screens (the logged-in user is the Session's).
// Screens set them before opening another screen; the opened screen reads them.
// Results that a waiting screen needs at once travel as signals of HandOver instead.
namespace Shared {

// Set when this run created the database; the login dialog reads and clears it.
inline bool NewDatabaseCreated = false;

// Editor modes of the next editor to open.
inline TEditMode BaseEditMode = emNew;
inline TEditMode CustomerEditMode = emNew;
inline TEditMode InvoiceEditMode = emNew;
inline TEditMode DeliveryEditMode = emNew;
inline TEditMode StockEditMode = emNew;
// The invoice a new delivery starts from (its customer and goods); the delivery screen takes and clears it.
inline QString DeliveryInvoiceNo;

// Kind of stock document being edited: 0 opening stock, 1 purchase, 2 return.
inline int StockDocKind = 0;

// Which list the record picker shows.
inline int PickerListKind = 0;

// Keys chosen in a list or the picker, read by the screen that opens next.
inline QString SelectedCustomerCode;
inline QString SelectedArticleCode;
inline QString SelectedInvoiceNo;
inline QString SelectedStockDocNo;

// The invoice being opened already has its schedule.
inline bool SelectedInvoiceInstallmented = false;

// Figures handed to the invoice details dialog and its answer.
inline QString InvoiceSummary;
inline bool InvoiceDetailsConfirmed = false;

// How the calculator opens (3: stand-alone from the home screen).
inline int CalculatorMode = 0;
// The invoice total the calculator starts from (invoice mode), and what it hands back.
inline double CalculatorInvoiceTotal = 0;
inline bool CalculatorApplied = false;
inline double CalculatorPrepayment = 0;
inline int CalculatorInstallmentCount = 0;
inline double CalculatorInstallmentFee = 0;

// Formulas handed between the settings screen and the formula designer.
inline QString PrepaymentFormulaText;
inline QString InstallmentFormulaText;
inline QString ChequeFormulaText;
inline QString DelayFormulaText;
inline bool FormulasApplied = false;

// The payment dialog stored a payment.
inline bool InstallmentPaid = false;

} // namespace Shared
