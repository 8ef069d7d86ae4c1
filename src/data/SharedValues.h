#pragma once
#include <QImage>
#include <QString>

// How an editor screen opens.
enum TEditMode { emNew = 0, emEdit = 1, emView = 3 };

// Roles of users (USER_Roll).
enum UserRole { RoleAdmin = 0, RoleSalesManager = 1, RoleViewer = 2 };

// Process-wide values handed between screens and the session of the logged-in user.
// Screens set them before opening another screen; the opened screen reads them.
// Results that a waiting screen needs at once travel as signals of HandOver instead.
namespace Shared {

// Session (valid after a successful login).
inline QString CurrentUserID;
inline QString CurrentUserName;
inline int CurrentUserRole = RoleSalesManager;
inline QImage SessionPhoto;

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

// The picker had a pick; the waiting screen clears it.
inline bool CustomerPicked = false;
inline bool ArticlePicked = false;
inline bool StockPicked = false;

// Keys chosen in a list or the picker, read by the screen that opens next.
inline QString SelectedCustomerCode;
inline QString SelectedArticleCode;
inline QString SelectedStockArticleCode;
inline QString SelectedInvoiceNo;
inline QString SelectedStockDocNo;

// An editor saved; the list behind it reloads.
inline bool CustomersChanged = false;
inline bool InvoicesChanged = false;
inline bool StocksChanged = false;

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

// The SMS account used by a send run.
inline QString SMSUserName;
inline QString SMSPassword;
inline QString SMSSenderNumber;

} // namespace Shared
