#pragma once
#include "StockDocument.h"
#include "StockDocumentStore.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A line of a stock document as the editor holds it while the user types: the quantity as typed
// (checked only when the document is saved) and the article's unit, shown beside it.
struct StockDraftLine {
    QString articleCode;
    QString serial;
    QString comment;
    QString quantity; // as typed; empty counts as 0
    QString scale;
    bool operator==(const StockDraftLine &) const = default;
};

// An opening-stock, purchase, return or delivery document being edited: what the editor shows
// and what it hands to the store. Plain data with its own checks; no database is read here.
class StockDocumentDraft
{
public:
    explicit StockDocumentDraft(StockKind kind = StockKind::Purchase) : m_kind(kind) {}

    // A new document under the number the store proposed.
    static StockDocumentDraft proposed(StockKind kind, qint64 number, const QString &date);
    // A stored document opened for editing; the unit of each line comes from `scaleOf`.
    static StockDocumentDraft opened(const StockDocument &document, const std::function<QString(const QString &)> &scaleOf);

    StockKind kind() const { return m_kind; }
    bool isDelivery() const { return m_kind == StockKind::Delivery; }
    // The number the document was loaded under; nullopt for a new one.
    std::optional<qint64> openedNumber() const { return m_openedNumber; }
    // Proposed while a new document keeps the number the store proposed: taken meanwhile by
    // another desk, it may move on when saved. A number the user typed is taken as typed.
    StockNumbering numbering() const;

    QString numberText;
    QString date; // Jalali "YYYY/MM/DD"
    QString customerCode; // deliveries only
    QList<StockDraftLine> lines;

    // What the user typed as the quantity of line `row`: kept as typed when it is a whole number of 0
    // or more (empty counts as 0), else refused with the save's Persian reason and the line left as
    // it was. Lines up to `row` are added when missing.
    QString takeQuantity(int row, const QString &typed);

    // The document to store; nullopt with the Persian reason (naming the line) when the number
    // is not a whole number above 0, a quantity is not a whole number of 0 or more, or the
    // store's own checks refuse it. A delivery without a customer is refused first.
    std::optional<StockDocument> document(StockSaveResult *problem) const;

private:
    StockKind m_kind;
    std::optional<qint64> m_openedNumber;
    qint64 m_proposedNumber = 0;
};
