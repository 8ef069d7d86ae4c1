#pragma once
#include <QUrl>
#include "common/ui/ScreenFrame.h"
#include "reports/ArrearsFilter.h"
#include "reports/ArrearsSpreadsheet.h"
#include "reports/InvoiceStateListStore.h"

#include <functional>

class ArrearsExportJob;
class GridFindBar;
class KeyedTableModel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class TvxButton;
class AgeingTab;
class RefreshWhenShown;
class CallListTab;

// The reports screen: installments in arrears by period and customer, with their total, the
// payment of the installment due and the export to a spreadsheet; and the invoices in progress,
// not installmented and closed, each of which opens read-only in the invoice editor.
class TfrmReports : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmReports(QWidget *parent = nullptr);

    QTabWidget *pgcReports;
    QWidget *tsDeferred, *tsDuringInvoice, *tsOpenInvoices, *tsFinishedInvoice;
    AgeingTab *tsAgeing;
    CallListTab *tsCallList;

    // Arrears.
    TvxButton *btnDeferred_Search, *btnDeferred_Payed, *btnDeferred_Print, *btnDeferred_Excel;
    // Shown while the spreadsheet is written (on a worker): its progress and a way to stop it.
    QProgressBar *pbExport;
    TvxButton *btnDeferred_ExportCancel;
    QLineEdit *edtCUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1;
    TvxButton *btnCUST_Select;
    QComboBox *cbbDate_Filter;
    QLineEdit *edtTotal, *edtTotalWords;
    QTableView *sgDeferred;
    GridFindBar *findBar;

    // Invoices by state.
    TvxButton *btnDuring_View, *btnDuring_Print, *btnOpen_View, *btnOpen_Print, *btnFinished_View, *btnFinished_Print;
    QTableView *sgDuringInvoice, *sgOpenInvoices, *sgFinishedInvoice;

    KeyedTableModel *arrearsModel() const { return m_arrears; }
    KeyedTableModel *invoiceModel(InvoiceStateListStore::State state) const { return m_invoices[state]; }
    // The filter of the arrears list as the panels stand.
    ArrearsFilter currentFilter() const;
    // Opens a file or a folder with the program the system associates with it; false when none
    // took it (no spreadsheet program installed). Tests put their own in its place.
    std::function<bool(const QUrl &url)> openUrl;
    // What the screen says when the written spreadsheet has no program to open it.
    static QString noSpreadsheetProgramMessage(const QString &path);
    bool exporting() const;
    // Whether the arrears total is still being summed.
    bool totalPending() const { return m_totalPending; }

public slots:
    // The arrears tab as it is shown: first period, no customer, the list read.
    void showArrearsTab();
    // Reads the arrears list again for the period and customer in the panels; its total comes from a
    // worker ("…" meanwhile).
    void loadArrears();
    // Shows the customer's name and phones and narrows the list to them.
    void takeCustomer(const QString &code);
    void pickCustomer();
    void payClick();
    void printArrearsClick();
    // Writes the arrears list as the panels stand to the spreadsheet, on a worker.
    void exportClick();
    void cancelExport();
    void loadInvoices(InvoiceStateListStore::State state);
    void viewInvoiceClick(InvoiceStateListStore::State state);
    void printInvoicesClick(InvoiceStateListStore::State state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildArrearsTab();
    QWidget *buildInvoicesTab(InvoiceStateListStore::State state, TvxButton **view, TvxButton **print,
                              QTableView **grid, const char *prefix, const char *gridName);
    void tabShown(int index);
    QTableView *invoiceGrid(InvoiceStateListStore::State state) const;
    void exportFinished(ArrearsSpreadsheet::Result result, const QString &error);
    void setExporting(bool exporting);
    // Text of a column of the grid's current line; empty when there is none.
    static QString currentText(QTableView *grid, KeyedTableModel *model, int column);

    KeyedTableModel *m_arrears = nullptr;
    KeyedTableModel *m_invoices[3] = {nullptr, nullptr, nullptr};
    ArrearsExportJob *m_export = nullptr;
    RefreshWhenShown *m_refresh = nullptr;
    quint64 m_totalTicket = 0; // the latest total asked for; older ones are dropped
    bool m_totalPending = false;
};
