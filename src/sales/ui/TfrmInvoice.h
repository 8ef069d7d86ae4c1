#pragma once
#include "common/ui/ScreenFrame.h"
#include "common/ui/OpenRequest.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "sales/InvoiceDraft.h"
#include "sales/InvoiceRecord.h"

#include <optional>

class DraftLinesView;
class InvoiceChequeTableModel;
class InvoiceLineTableModel;
class JalaliDateEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;
class QTimeEdit;
class TvxButton;

// The invoice editor: header, goods, terms of payment, guarantee cheques and scanned cheque files of
// one sale on installments. It opens as its request says (new, edit, view) and stores the
// invoice through InvoiceStore in one transaction after the details dialog has been confirmed; then,
// for an invoice without its schedule, it offers the installment schedule.
class TfrmInvoice : public ScreenFrame
{
    Q_OBJECT
public:
    // Opened with InvoiceEditMode and, to edit or show, SelectedInvoiceNo and SelectedInvoiceInstallmented.
    explicit TfrmInvoice(const OpenRequest &request = {}, QWidget *parent = nullptr);
    ~TfrmInvoice() override;

    TEditMode mode() const { return m_mode; }

    // Items grid columns.
    enum ItemColumn { ItemRow, ItemCode, ItemName, ItemQuantity, ItemScale, ItemPrice, ItemTotal };
    enum ChequeColumn { ChequeBank, ChequeBranch, ChequeAccount, ChequeNumber, ChequeAmount };
    // The amount column's width: a cheque of up to 99,999,999,999 rials shows whole.
    static int chequeAmountWidth(const QTableView *grid);
    // Files grid columns.
    enum FileColumn { FileId, FileType, FileName, FilePath, FileOwner };

    void ProposeInvoiceNo();
    void LoadInvoice();
    // `tellLate`: a customer chosen for a sale; late rows are told in a message too.
    void LoadCustomerIntoHeader(const QString &code, bool tellLate = false);
    // Takes the article over into line `row` of the draft (code, name, unit, price).
    void LoadArticleIntoRow(int row, const QString &code);
    void RecalcInvoiceTotal();

    // What the screen holds, as the store takes it; nullopt (after telling the user) when a quantity,
    // price or amount is not a number.
    std::optional<InvoiceRecord> collect();
    // The goods, cheques and files as typed or picked: what the grids show and the save takes.
    const InvoiceDraft &draft() const { return m_draft; }
    // The thirteen values the details dialog shows.
    QStringList summary() const;

    // Header.
    QLineEdit *edtINVL_No, *edtINVL_CUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1;
    JalaliDateEdit *dtpINVL_Date;
    TvxButton *btnCustomerSelect;
    QLabel *lblCustomerBalance;
    // Goods and total.
    DraftLinesView *sgInvoiceData;
    QLineEdit *edtINVL_Total_Price, *edtTotalWords;
    // Terms.
    QLineEdit *edtINVL_Pay_Fee, *edtINVL_INSM_Num, *edtINVL_INSM_Fee, *edtINVL_Pay_Day;
    JalaliDateEdit *dtpINVL_Start_Date;
    QCheckBox *chkINVL_Cheque_Print;
    TvxButton *btnFormulaCalculate;
    // Cheques and their files.
    DraftLinesView *sgCheques;
    QTableWidget *sgFiles;
    TvxButton *btnFiles_Add, *btnFiles_Delete, *btnFiles_View;
    // How the prepayment was received.
    JalaliDateEdit *dtpINSM_Pay_Date;
    QTimeEdit *tmeINSM_Pay_Time;
    QLineEdit *edtINSM_Tracking_Code;
    QComboBox *cbbINSM_Pay_Mode;
    TvxButton *btnInvoice_Save;

    // Chooses the file to attach; tests replace it. Empty: nothing chosen.
    std::function<QString(QWidget *)> chooseFile;

public slots:
    void SaveInvoice();
    void pickCustomer();
    void pickArticle(int row);
    void openCalculator();
    void applyCalculator(const CalculatorResult &figures);
    void addFile(const QString &path);
    void btnFiles_AddClick();
    void btnFiles_DeleteClick();
    void btnFiles_ViewClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildScreen();
    // A whole number typed into a field (separators and Persian digits allowed; empty is 0);
    // nullopt when it is not one.
    static std::optional<qint64> wholeNumber(const QString &shown);
    void setViewOnly(bool viewOnly);
    void itemCommitted(int row, int column);
    void resetFiles();
    int appendFileRow();
    void setFileCell(int row, int column, const QString &text);
    void finish();

    TEditMode m_mode = emNew;
    QString m_selectedInvoiceNo;  // the stored invoice to open (edit, view)
    bool m_installmented = false; // it has its schedule: saving does not offer one
    QString m_today;                      // Jalali date the editor was opened
    std::optional<qint64> m_openedNumber; // the stored invoice this editor shows
    std::optional<qint64> m_proposedNumber; // the number proposed for a new invoice
    QString m_loadedStamp; // of the stored invoice as loaded or last saved (InvoiceStore::stamp)
    qint64 m_remaining = 0;               // INVL_Remaining as loaded, carried through
    bool m_focused = false;
    InvoiceDraft m_draft;
    InvoiceLineTableModel *m_lines = nullptr;
    InvoiceChequeTableModel *m_cheques = nullptr;
};
