#pragma once
#include "common/ui/ScreenFrame.h"
#include "data/SharedValues.h"

#include <optional>

class JalaliDateEdit;
class QLineEdit;
class StockLinesGrid;
class TvxButton;

// The delivery screen: goods handed over to a customer, serial by serial, stored as a stock
// document of type "DELIVERY" whose quantities lower the stock. Opens as Shared::DeliveryEditMode
// says; for an edit or a view Shared::SelectedStockDocNo names the delivery.
class TfrmDelivery : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmDelivery(QWidget *parent = nullptr);

    TEditMode mode() const { return m_mode; }

    void ProposeDeliveryNo();
    void LoadDelivery();
    // A new delivery of an invoice's goods: its customer, and each article with a serial in stock.
    void LoadInvoice(const QString &invoiceNo);
    void LoadCustomer(const QString &code);
    // Fills the row from the serial of the article that is in stock: the given serial, or the
    // article's first serial with stock when none is given. Nothing changes when there is none.
    void LoadStockItemIntoRow(int row, const QString &articleCode, const QString &serial = QString());

    QLineEdit *edtSTOK_DOC_No, *edtSTOK_CUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1;
    JalaliDateEdit *dtpSTOK_DOC_Date;
    TvxButton *btnSTOK_CUST_Code_Select;
    StockLinesGrid *sgDeliveryData;
    TvxButton *btnSave;

public slots:
    void SaveDelivery();
    void pickCustomer();
    void pickStock(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void itemCommitted(int row, int column);

    TEditMode m_mode = emNew;
    std::optional<qint64> m_openedNumber;
    bool m_focused = false;
};
