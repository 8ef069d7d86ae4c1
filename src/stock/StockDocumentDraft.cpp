/*
 * Keeps the editor's fields as text and turns them into a StockDocument only in document(). It
 * checks the delivery's customer, then the number, then each line's quantity, then
 * StockDocumentStore::check. proposed sets m_proposedNumber for a new document and opened sets
 * m_openedNumber for a loaded one. numbering() reads these to decide whether the number may move
 * to a free one when saved.
 */
#include "StockDocumentDraft.h"

StockDocumentDraft StockDocumentDraft::proposed(StockKind kind, qint64 number, const QString &date)
{
    StockDocumentDraft draft(kind);
    draft.m_proposedNumber = number;
    // numberText starts as the proposal; numbering() later compares what the user left there with
    // it.
    draft.numberText = QString::number(number);
    draft.date = date;
    return draft;
}

StockDocumentDraft StockDocumentDraft::opened(const StockDocument &document,
                                              const std::function<QString(const QString &)> &scaleOf)
{
    StockDocumentDraft draft(document.kind);
    draft.m_openedNumber = document.number;
    draft.numberText = QString::number(document.number);
    draft.date = document.date;
    draft.customerCode = document.customerCode;
    for (const StockLine &line : document.lines)
        draft.lines.append({line.articleCode, line.serial, line.comment, QString::number(line.quantity),
                            scaleOf ? scaleOf(line.articleCode) : QString()});
    return draft;
}

StockNumbering StockDocumentDraft::numbering() const
{
    // A loaded document, or one with no positive proposal, keeps the number as typed.
    if (m_openedNumber || m_proposedNumber <= 0)
        return StockNumbering::AsTyped;
    const std::optional<qint64> typed = StockDocumentStore::parseNumber(numberText, nullptr);
    // The typed text is parsed, so Persian digits or leading zeros for the proposed 12 still count
    // as Proposed; unparseable text gives nullopt, which is AsTyped.
    return typed == m_proposedNumber ? StockNumbering::Proposed : StockNumbering::AsTyped;
}

std::optional<StockDocument> StockDocumentDraft::document(StockSaveResult *problem) const
{
    // Fills problem only when the caller passed one; it always yields nullopt.
    auto refuse = [problem](StockSaveOutcome outcome, const QString &message, int line = -1) {
        if (problem)
            *problem = {outcome, message, line};
        return std::nullopt;
    };
    // A delivery without a customer is refused before the number is even parsed.
    if (isDelivery() && customerCode.trimmed().isEmpty())
        return refuse(StockSaveOutcome::MissingCustomer, StockDocumentStore::message(StockSaveOutcome::MissingCustomer));
    QString message;
    const std::optional<qint64> number = StockDocumentStore::parseNumber(numberText, &message);
    if (!number)
        return refuse(StockSaveOutcome::InvalidNumber, message);

    StockDocument doc;
    doc.kind = m_kind;
    doc.number = *number;
    doc.date = date.trimmed();
    // The customer code is carried only for deliveries.
    if (isDelivery())
        doc.customerCode = customerCode.trimmed();
    for (int i = 0; i < lines.size(); ++i) {
        const StockDraftLine &line = lines.at(i);
        const std::optional<qint64> quantity = StockDocumentStore::parseQuantity(line.quantity, i, &message);
        if (!quantity)
            return refuse(StockSaveOutcome::InvalidQuantity, message, i);
        doc.lines.append({line.articleCode.trimmed(), line.serial.trimmed(), line.comment.trimmed(), *quantity});
    }
    // The built document goes through the store's text checks: number, date, customer form, and
    // article and serial on every nonzero line.
    const StockSaveResult checked = StockDocumentStore::check(doc);
    if (!checked.saved()) {
        if (problem)
            *problem = checked;
        return std::nullopt;
    }
    return doc;
}

QString StockDocumentDraft::takeQuantity(int row, const QString &typed)
{
    QString message;
    // A negative row or a refused quantity returns the message and leaves lines untouched.
    if (row < 0 || !StockDocumentStore::parseQuantity(typed, row, &message))
        return message;
    // Pads with empty lines: row 3 on a one-line draft appends three lines.
    while (lines.size() <= row)
        lines.append(StockDraftLine{});
    // Keeps the trimmed text rather than the parsed number, so Persian digits stay as the user
    // typed them.
    lines[row].quantity = typed.trimmed();
    return {};
}
