#pragma once
#include "common/EditMode.h"

#include <QString>

// What a screen is opened with: the editor mode and the record it shows. The opener fills the
// fields its screen reads and leaves the others empty; the screen reads them once, when it is made.
struct OpenRequest {
    // The mode the editor opens in (CustomerEditMode, InvoiceEditMode, StockEditMode, DeliveryEditMode).
    TEditMode EditMode = emNew;
    // The customer edited or shown (customer editor, customer statement).
    QString SelectedCustomerCode;
    // The invoice edited or shown, and whether it already has its schedule.
    QString SelectedInvoiceNo;
    bool SelectedInvoiceInstallmented = false;
    // The stock document or delivery edited or shown.
    QString SelectedStockDocNo;
    // Kind of stock document: 0 opening stock, 1 purchase, 2 return.
    int StockDocKind = 0;
    // The invoice a new delivery starts from (its customer and goods).
    QString DeliveryInvoiceNo;

    static OpenRequest customer(TEditMode mode, const QString &code = QString())
    {
        OpenRequest r;
        r.EditMode = mode;
        r.SelectedCustomerCode = code;
        return r;
    }
    static OpenRequest invoice(TEditMode mode, const QString &number = QString(), bool installmented = false)
    {
        OpenRequest r;
        r.EditMode = mode;
        r.SelectedInvoiceNo = number;
        r.SelectedInvoiceInstallmented = installmented;
        return r;
    }
    static OpenRequest stockDocument(TEditMode mode, int kind, const QString &number = QString())
    {
        OpenRequest r;
        r.EditMode = mode;
        r.StockDocKind = kind;
        r.SelectedStockDocNo = number;
        return r;
    }
    static OpenRequest delivery(TEditMode mode, const QString &number = QString(), const QString &fromInvoice = QString())
    {
        OpenRequest r;
        r.EditMode = mode;
        r.SelectedStockDocNo = number;
        r.DeliveryInvoiceNo = fromInvoice;
        return r;
    }
};
