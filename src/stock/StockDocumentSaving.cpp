/*
 * Saves a draft in order. The draft's own checks run first. For a delivery, the stored checks and
 * the shortfall question follow, outside any transaction. Finally StockDocumentStore::save checks
 * everything again inside its transaction.
 */
#include "StockDocumentSaving.h"

StockDocumentSaving::Outcome StockDocumentSaving::save(const QSqlDatabase &db, const StockDocumentDraft &draft, const Ask &ask)
{
    Outcome out;
    const std::optional<StockDocument> doc = draft.document(&out.result);
    if (!doc)
        return out;
    StockDocumentStore store(db);
    const StockNumbering numbering = draft.numbering();
    if (draft.isDelivery()) {
        // Only deliveries are checked against the database here; other kinds rely on the store's
        // checks inside save.
        out.result = store.checkStored(*doc, draft.openedNumber(), numbering);
        if (!out.result.saved())
            return out;
        // Negative stock only by the user's decision.
        const QList<StockShortfall> shortfalls = store.shortfalls(*doc, draft.openedNumber());
        // A missing ask function counts as a no.
        if (!shortfalls.isEmpty() && !(ask && ask(StockDocumentStore::shortfallQuestion(shortfalls)))) {
            out.declined = true;
            return out;
        }
    }
    out.result = store.save(*doc, draft.openedNumber(), numbering);
    if (out.result.saved())
        out.notice = StockDocumentStore::movedNumberNotice(doc->number, out.result.number);
    return out;
}
