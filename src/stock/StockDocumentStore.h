#pragma once
#include "StockDocument.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Why a save was refused; Saved when it was stored.
enum class StockSaveOutcome {
    Saved,
    InvalidNumber,   // the document number is not a whole number above 0
    InvalidDate,     // not a Jalali date
    MissingCustomer, // a delivery without a customer code
    UnknownCustomer, // no customer is stored under the code
    NoLines,         // no line with a quantity above 0
    MissingArticle,  // a line with a quantity but no article code
    UnknownArticle,  // no article is stored under a line's code
    MissingSerial,   // a line with a quantity but no serial
    NumberTaken,     // the number belongs to another document of the same kind
    InvalidQuantity, // a line's quantity is not a whole number of 0 or more
};

struct StockSaveResult {
    StockSaveOutcome outcome = StockSaveOutcome::Saved;
    QString message; // Persian, empty when saved
    int line = -1;   // the refused line (0-based), when a line was refused
    qint64 number = 0; // the number stored under, when saved
    bool saved() const { return outcome == StockSaveOutcome::Saved; }
};

// How a new document's number is taken: as the user typed it (a number another document holds is
// refused), or as the editor proposed it (taken meanwhile by another desk, it moves on to the next
// free one inside the saving transaction).
enum class StockNumbering { AsTyped, Proposed };

// A serial of an article that is in stock, as the delivery screen takes it into a line.
struct StockItem {
    QString articleCode;
    QString serial;
    QString comment; // the comment of the serial's first stored row
    QString scale;   // the article's unit
    qint64 onHand = 0;
};

// Where a delivery asks for more of a serial than is on hand.
struct StockShortfall {
    int line = -1; // first line of the serial in the document (0-based)
    QString articleCode;
    QString serial;
    qint64 onHand = 0; // without the rows of the delivery being saved
    qint64 wanted = 0; // all lines of the serial in the document together
};

// Where a sale asks for more of an article than the warehouse holds (all its serials together).
struct SaleShortfall {
    int line = -1; // first line of the article in the invoice (0-based)
    QString articleCode;
    qint64 onHand = 0;
    double wanted = 0; // all lines of the article in the invoice together
};

// Reads, writes and deletes stock documents (opening stock, purchases, returns, deliveries): the
// rows of Stocks that share a number and a type. Each kind is numbered on its own. A save replaces
// the rows stored under the document's number and type in one transaction: the old rows go and
// the new ones come together or not at all. Values are bound; database failures throw DbError.
class StockDocumentStore
{
public:
    explicit StockDocumentStore(const QSqlDatabase &db) : m_db(db) {}

    // One more than the largest number stored for the kind; 1 for none.
    qint64 proposeNumber(StockKind kind) const;
    bool exists(StockKind kind, qint64 number) const;
    // The document's lines in the order they were stored, quantities without their sign;
    // nullopt when no row is stored under the number and kind.
    std::optional<StockDocument> load(StockKind kind, qint64 number) const;

    // Checks that need no database (number, date, customer code present, lines).
    static StockSaveResult check(const StockDocument &document);
    // check() and then what the database decides: a stored customer, stored articles, a number
    // that is not another document's. save() runs the same inside its transaction.
    StockSaveResult checkStored(const StockDocument &document, std::optional<qint64> openedNumber,
                                StockNumbering numbering = StockNumbering::AsTyped) const;
    // Stores the document under its number. openedNumber is the number the editor loaded (nullopt
    // for a new document): a number that belongs to another document of the kind is refused. An
    // edit saved under another number is stored there and leaves the opened document as it was.
    // Lines with quantity 0 are left out. A new document with a Proposed number whose number was
    // taken meanwhile is stored under the next free one; the result tells which.
    StockSaveResult save(const StockDocument &document, std::optional<qint64> openedNumber,
                         StockNumbering numbering = StockNumbering::AsTyped);
    // Deletes every row of the document; answers how many rows went.
    int remove(const QString &type, qint64 number);

    // The quantity on hand of a serial of an article: the sum of its rows of every kind, leaving
    // out the deliveries numbered `excludedDeliveries` (the one being edited).
    qint64 onHand(const QString &articleCode, const QString &serial, const QList<qint64> &excludedDeliveries = {}) const;
    // The serials a delivery asks more of than is on hand, leaving out the stored rows of the
    // delivery opened for editing.
    QList<StockShortfall> shortfalls(const StockDocument &delivery, std::optional<qint64> openedNumber) const;
    // The articles a sale's lines (article code, quantity) ask more of than is on hand; read only,
    // so the question can be asked before anything is written.
    QList<SaleShortfall> saleShortfalls(const QList<QPair<QString, double>> &lines) const;
    // A serial of the article with stock above 0: the given one, or, without one, the first in
    // order of serial. nullopt when there is none or the article is not stored.
    std::optional<StockItem> inStock(const QString &articleCode, const QString &serial = QString()) const;
    // The unit of an article; empty when it is not stored.
    QString articleScale(const QString &articleCode) const;

    // A document number as typed; nullopt (with the Persian reason) unless it is a whole number above 0.
    static std::optional<qint64> parseNumber(const QString &text, QString *message);
    // A quantity as typed in line `line` (0-based): empty is 0; nullopt (with the Persian reason)
    // for text, a fraction or a negative number.
    static std::optional<qint64> parseQuantity(const QString &text, int line, QString *message);

    static QString message(StockSaveOutcome outcome, int line = -1, qint64 number = 0);
    static QString deleteQuestion();
    // Told after a save whose proposed number another desk took meanwhile; empty when it kept it.
    static QString movedNumberNotice(qint64 proposed, qint64 stored);
    // The question asked before a delivery takes more than is on hand.
    static QString shortfallQuestion(const QList<StockShortfall> &shortfalls);
    // The question asked before a sale of more than is on hand.
    static QString saleShortfallQuestion(const QList<SaleShortfall> &shortfalls);

private:
    bool customerExists(const QString &code) const;
    bool articleExists(const QString &code) const;

    QSqlDatabase m_db;
};
