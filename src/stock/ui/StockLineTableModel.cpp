/*
 * Shows a StockDocumentDraft's lines in a DraftLinesModel grid without copying them. The model
 * holds a reference to the draft, so the draft must outlive it. Each cell is read straight from
 * draft.lines, and typed or picked values are written back into the same line. Typed quantities
 * pass through the draft's takeQuantity, and the text it returns goes back to the base model.
 * Picked values come in through setArticle and setStockItem, which end with rowChanged.
 */
#include "StockLineTableModel.h"
#include "common/ui/AmountFieldFormat.h"

StockLineTableModel::StockLineTableModel(StockDocumentDraft &draft, QObject *parent)
    : DraftLinesModel({{QStringLiteral("ردیف"), 60, false, false},
                       {QStringLiteral("کد کالا"), 120, true, false},
                       {QStringLiteral("سریال کالا"), 150, true, false},
                       {QStringLiteral("شرح کالا"), 250, true, false},
                       {QStringLiteral("تعداد"), 80, true, true},
                       {QStringLiteral("واحد"), 120, false, false}},
                      parent),
      m_draft(draft)
{
}

StockDraftLine StockLineTableModel::emptyLine()
{
    // Only the quantity gets a value, the text "0". Every other field keeps its default.
    StockDraftLine line;
    line.quantity = QStringLiteral("0");
    return line;
}

int StockLineTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root index has rows.
    return parent.isValid() ? 0 : int(m_draft.lines.size());
}

QString StockLineTableModel::cellText(int row, int column) const
{
    const StockDraftLine &line = m_draft.lines[row];
    switch (column) {
    case ColRow: return QString::number(row + 1);
    case ColArticle: return line.articleCode;
    case ColSerial: return line.serial;
    case ColComment: return line.comment;
    case ColQuantity: return line.quantity;
    case ColScale: return line.scale;
    default: return {};
    }
}

QString StockLineTableModel::take(int row, int column, const QString &typed)
{
    // Text fields are stored trimmed and return empty text. ColRow and ColScale fall to the
    // default case, so typing into them changes nothing.
    StockDraftLine &line = m_draft.lines[row];
    switch (column) {
    case ColArticle: line.articleCode = typed.trimmed(); return {};
    case ColSerial: line.serial = typed.trimmed(); return {};
    case ColComment: line.comment = typed.trimmed(); return {};
    // The quantity is not stored here. The draft's takeQuantity decides what is kept, and its
    // returned text is what this method returns.
    case ColQuantity: return m_draft.takeQuantity(row, AmountFieldFormat::plain(typed));
    default: return {};
    }
}

void StockLineTableModel::setArticle(int row, const QString &code, const QString &scale)
{
    // A negative or out-of-range row is ignored silently, with no rowChanged.
    if (row < 0 || row >= m_draft.lines.size())
        return;
    m_draft.lines[row].articleCode = code;
    m_draft.lines[row].scale = scale;
    rowChanged(row);
}

void StockLineTableModel::setStockItem(int row, const QString &code, const QString &serial, const QString &comment,
                                       const QString &scale)
{
    if (row < 0 || row >= m_draft.lines.size())
        return;
    StockDraftLine &line = m_draft.lines[row];
    line.articleCode = code;
    line.serial = serial;
    line.comment = comment;
    line.scale = scale;
    rowChanged(row);
}

void StockLineTableModel::insertLine(int row)
{
    // Only the draft's list changes. The row must lie in 0..size for QList::insert.
    m_draft.lines.insert(row, emptyLine());
}

void StockLineTableModel::removeLine(int row)
{
    // The row must lie in 0..size-1 for QList::removeAt.
    m_draft.lines.removeAt(row);
}
