#pragma once
#include "common/ui/ScreenFrame.h"
#include "common/ui/OpenRequest.h"

class GridFindBar;
class KeyedTableModel;
class RefreshWhenShown;
class QLabel;
class QTableView;
class QTableWidget;
class TvxButton;

// The sales screen: every invoice, the way into the invoice editor (new, edit, view), deleting an
// invoice, its printouts, the delivery screen and the goods delivered to the invoice's customer.
// Under the list the schedule of the current invoice is shown row by row; the next unpaid row can
// be paid from there through the payment dialog.
class TfrmInvoices : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmInvoices(QWidget *parent = nullptr);

    QTableView *sgInvoices;
    GridFindBar *findBar;
    TvxButton *btnInvoice_Add, *btnInvoice_Edit, *btnInvoice_View, *btnInvoice_Delete, *btnInvoice_Search,
        *btnInvoice_Print, *btnInstallment_Print, *btnDelivery_Add, *btnDelivery_View;
    QLabel *lblInstallments;
    QTableWidget *sgInstallments;
    TvxButton *btnInstallment_Pay;

    KeyedTableModel *model() const { return m_model; }
    // The grid's column of each field.
    enum Column { colNo = 0, colDate = 1, colCustomerCode = 2, colInstallmented = 10 };

public slots:
    // Reads the list again, keeping the current invoice in view when it is still there; while the
    // screen is out of sight, once it shows.
    void ReloadInvoices();
    void addClick();
    void editClick();
    void viewClick();
    void deleteClick();
    void printInvoiceClick();
    void printBookletClick();
    void deliveryClick();
    void customerGoodsClick();
    void payClick();
    // Shows the schedule of the current invoice.
    void showSchedule();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int currentRow() const;
    // Text of a column of the current row; empty when no invoice is selected.
    QString currentText(int column) const;
    bool hasSelection() const { return !currentText(colNo).isEmpty(); }
    void openEditor(const OpenRequest &request);

    void readInvoices();

    KeyedTableModel *m_model = nullptr;
    RefreshWhenShown *m_refresh = nullptr;
};
