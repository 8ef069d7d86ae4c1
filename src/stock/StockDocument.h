#pragma once
#include <QList>
#include <QString>
#include <optional>

// A stock document as its editor holds it: the rows of Stocks that share a number and a kind.
// Quantities are whole pieces, positive as the user types them; the sign a kind stores them with
// (returns and deliveries lower the stock) is applied only when they are written.
enum class StockKind {
    Opening = 0,  // "FIRST": opening stock
    Purchase = 1, // "BUY"
    Return = 2,   // "BACK": goods returned to the supplier
    Delivery = 3, // "DELIVERY": goods handed to a customer
};

struct StockLine {
    QString articleCode;
    QString serial;
    QString comment;
    qint64 quantity = 0; // as typed: 0 for a line left empty
    bool operator==(const StockLine &) const = default;
};

struct StockDocument {
    StockKind kind = StockKind::Purchase;
    qint64 number = 0;
    QString date;         // Jalali "YYYY/MM/DD"
    QString customerCode; // deliveries only
    QList<StockLine> lines;

    // STOK_DOC_Type of a kind, and back; nullopt for a type no kind writes.
    static QString typeOf(StockKind kind);
    static std::optional<StockKind> kindOfType(const QString &type);
    // The kind of an editor's StockDocKind (0 opening, 1 purchase, 2 return); nullopt otherwise.
    static std::optional<StockKind> kindOfEditor(int stockDocKind);
    // How the kind is named in the stock lists ("خرید", "تحویل به مشتری", ...).
    static QString displayName(const QString &type);
    // +1 for the kinds that add to the stock, -1 for those that take from it.
    static int sign(StockKind kind);
};
