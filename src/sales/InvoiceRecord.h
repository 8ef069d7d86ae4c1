#pragma once
#include <QList>
#include <QString>
#include <optional>

// An invoice as the editor holds it: header and terms (InvoiceList), item lines (InvoiceData),
// guarantee cheques (Cheques) and attached cheque files (Files rows of kind "INVOICE").
// Money is whole rials.

// One item line. row is the line's place in the editor's grid (1, 2, ...); it is stored as typed,
// so stored rows may have gaps where empty lines were dropped.
struct InvoiceItem {
    int row = 0;
    QString articleCode;
    double quantity = 0; // may have a fraction (metres, kilograms)
    qint64 unitPrice = 0;

    // quantity x unit price in whole rials (exact for whole quantities, rounded to the nearest
    // rial otherwise); nullopt when it does not fit in 64 bits.
    std::optional<qint64> lineTotal() const;
    bool operator==(const InvoiceItem &) const = default;
};

// One guarantee cheque; row is its place in the cheque grid.
struct InvoiceCheque {
    int row = 0;
    QString bank, branch, accountNo, chequeNo;
    qint64 amount = 0;
    bool operator==(const InvoiceCheque &) const = default;
};

// One attached cheque file: only where the file was when it was chosen, never its bytes.
struct InvoiceFile {
    int id = 0;        // place in the files grid (1, 2, ...)
    QString name;      // file name without folder
    QString path;      // full path
    bool operator==(const InvoiceFile &) const = default;
};

// How the prepayment (schedule row 0) was received, when it has been.
struct PrepaymentReceipt {
    QString payDate;  // Jalali "YYYY/MM/DD"
    QString payTime;  // "HH:mm:ss"
    QString trackingCode;
    QString payMode;
    bool operator==(const PrepaymentReceipt &) const = default;
};

struct InvoiceRecord {
    qint64 number = 0;
    QString date;           // Jalali "YYYY/MM/DD"
    QString customerCode;   // national code as typed (leading zeros kept on reading)
    qint64 total = 0;       // as on screen: the items' sum unless the user typed over it
    qint64 prepayment = 0;
    qint64 remaining = 0;   // carried through unchanged; stored only when not 0
    int installmentCount = 0;
    qint64 installmentFee = 0;
    int payDay = 0;
    QString startDate;      // Jalali "YYYY/MM/DD"
    bool printCheques = false;
    bool installmented = false; // read only: a save always stores "FALSE"

    QList<InvoiceItem> items;
    QList<InvoiceCheque> cheques;
    QList<InvoiceFile> files;

    // Filled by loading only.
    std::optional<PrepaymentReceipt> prepaymentReceipt;
    // The stored invoice's stamp when loaded (InvoiceStore::stamp); a save of the edit is refused
    // when another desk changed the invoice since. Empty: not checked (a new invoice).
    QString stamp{};
    // Set by the editor when the prepayment is received at the sale: a schedule made by the save
    // records it as the schedule's first payment.
    std::optional<PrepaymentReceipt> prepaymentAtSale;

    // Sum of the line totals; nullopt when it does not fit in 64 bits.
    std::optional<qint64> itemsTotal() const;
};
