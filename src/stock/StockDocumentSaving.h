#pragma once
#include "StockDocumentDraft.h"
#include "StockDocumentStore.h"

#include <QSqlDatabase>
#include <functional>

// The save of a stock document as one user action: the draft's checks, the stored checks, the
// question before a delivery takes more than is on hand, then the store's one transaction. The
// question is asked before the transaction begins, so no write lock is held while the user thinks;
// the store checks again inside it.
class StockDocumentSaving
{
public:
    // Asks a yes/no question in Persian; true for yes.
    using Ask = std::function<bool(const QString &question)>;

    struct Outcome {
        StockSaveResult result; // refused, or saved under result.number
        bool declined = false;  // the user said no to the question; nothing was written
        QString notice;         // Persian, when the proposed number moved on to another one
    };

    static Outcome save(const QSqlDatabase &db, const StockDocumentDraft &draft, const Ask &ask);
};
