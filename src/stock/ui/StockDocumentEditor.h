#pragma once
#include "common/ui/ScreenFrame.h"
#include "common/ui/OpenRequest.h"
#include "stock/StockDocumentDraft.h"

class DbError;
class JalaliDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class DraftLinesView;
class StockLineTableModel;
class TvxButton;

// The one editor of stock documents: opening stock, purchases and returns ("frmStock", opened with
// the request's StockDocKind, its mode and SelectedStockDocNo) and deliveries to a customer
// ("frmDelivery", opened with its mode and SelectedStockDocNo, or DeliveryInvoiceNo for a new
// delivery of an invoice's goods; with the customer's fields and the goods picked from the stock on hand). What the user types is taken into a StockDocumentDraft,
// which the core checks and saves; the editor only shows it.
class StockDocumentEditor : public ScreenFrame
{
    Q_OBJECT
public:
    // The screen's entry: a delivery, or the document kind the stock lists asked for.
    enum class Entry { StockDocument, Delivery };
    StockDocumentEditor(Entry entry, const OpenRequest &request, QWidget *parent = nullptr);
    ~StockDocumentEditor() override;

    TEditMode mode() const { return m_mode; }
    StockKind kind() const { return m_draft.kind(); }
    // What the user typed so far, as it would be handed to the store.
    StockDocumentDraft draft() const;

    // A new delivery of an invoice's goods: its customer, and each article with a serial in stock.
    void LoadInvoice(const QString &invoiceNo);
    void LoadCustomer(const QString &code);
    // Takes the article into the row: its code and unit; the serial is typed next.
    void LoadArticleIntoRow(int row, const QString &code);
    // Fills the row from the serial of the article that is in stock: the given serial, or the
    // article's first serial with stock when none is given. Nothing changes when there is none.
    void LoadStockItemIntoRow(int row, const QString &articleCode, const QString &serial = QString());

    QLabel *lblCaption;
    QLineEdit *edtSTOK_DOC_No;
    JalaliDateEdit *dtpckrSTOK_DOC_Date; // "dtpSTOK_DOC_Date" on the delivery screen
    DraftLinesView *sgStockData;         // "sgDeliveryData" on the delivery screen
    TvxButton *btnSave;
    // The delivery's customer; null on the other kinds.
    QLineEdit *edtSTOK_CUST_Code = nullptr, *edtCUST_Name = nullptr, *edtCUST_Tel1 = nullptr, *edtCUST_Mobile1 = nullptr;
    TvxButton *btnSTOK_CUST_Code_Select = nullptr;

public slots:
    void SaveDocument();
    void pickCustomer();
    // The picker for the row's article: the articles, or for a delivery the stock on hand.
    void pickLine(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildCustomerFields(QGridLayout *header);
    void start();
    // Shows m_draft as it now is: its number, date, customer and lines (one empty line at least).
    void showDraft();
    void refuse(const StockSaveResult &result);
    void afterLoadFailure(const DbError &e);

    TEditMode m_mode = emNew;
    StockDocumentDraft m_draft;
    StockLineTableModel *m_lines = nullptr;
    const OpenRequest m_request;
    bool m_focused = false;
};
