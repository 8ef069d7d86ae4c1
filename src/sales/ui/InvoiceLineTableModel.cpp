/*
 * Shows and edits the goods lines of an invoice draft, working on the draft's lines list in place.
 * Display text comes from cellText. Typed text goes through take, which stores the text columns
 * trimmed and hands quantity and price to the draft to parse. setArticle fills a line as a program
 * write. The row number and total are derived on each read, so nothing stores them and take
 * ignores them.
 */
#include "InvoiceLineTableModel.h"
#include "common/ui/AmountFieldFormat.h"

#include <QLocale>

InvoiceLineTableModel::InvoiceLineTableModel(InvoiceDraft &draft, QObject *parent)
    : DraftLinesModel({{QStringLiteral("ردیف"), 60, false, false},
                       {QStringLiteral("کد کالا"), 120, true, false},
                       {QStringLiteral("شرح کالا"), 250, true, false},
                       {QStringLiteral("تعداد / مقدار"), 100, true, false},
                       {QStringLiteral("واحد"), 80, true, false},
                       {QStringLiteral("فی (ریال)"), 120, true, true},
                       {QStringLiteral("مبلغ کل (ریال)"), 120, false, true}},
                      parent),
      m_draft(draft)
{
}

int InvoiceLineTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_draft.lines.size());
}

QString InvoiceLineTableModel::cellText(int row, int column) const
{
    const InvoiceDraft::Line &line = m_draft.lines[row];
    switch (column) {
    // Derived from the index, so the numbers follow insertLine and removeLine: index 0 shows 1.
    case ColRow: return QString::number(row + 1);
    case ColCode: return line.articleCode;
    case ColName: return line.articleName;
    case ColQuantity:
        // A line without a quantity shows none (its price and total show 0).
        return line.quantity && *line.quantity != 0 ? QLocale::c().toString(*line.quantity, 'f', QLocale::FloatingPointShortest)
                                                    : QString();
    case ColScale: return line.scale;
    // Unlike the quantity, a price of 0 still shows as 0; only a missing price shows blank.
    case ColPrice: return line.unitPrice ? QString::number(*line.unitPrice) : QString();
    case ColTotal: {
        // No figure for a line whose product passes 64 bits: the save names it.
        const std::optional<qint64> total = line.total();
        return total ? QString::number(*total) : QString();
    }
    default: return {};
    }
}

QString InvoiceLineTableModel::take(int row, int column, const QString &typed)
{
    InvoiceDraft::Line &line = m_draft.lines[row];
    switch (column) {
    case ColCode: line.articleCode = typed.trimmed(); return {};
    case ColName: line.articleName = typed.trimmed(); return {};
    case ColScale: line.scale = typed.trimmed(); return {};
    // Separators are stripped first, and the draft's message becomes take's answer; the row number
    // and total columns fall to the default and change nothing.
    case ColQuantity: return m_draft.takeQuantity(row, AmountFieldFormat::plain(typed)).message;
    case ColPrice: return m_draft.takePrice(row, AmountFieldFormat::plain(typed)).message;
    default: return {};
    }
}

void InvoiceLineTableModel::setArticle(int row, const QString &code, const QString &name, const QString &scale, qint64 price)
{
    // An index outside the lines list is ignored. The price is stored as given rather than through
    // takePrice, and rowChanged then reports the whole row.
    if (row < 0 || row >= m_draft.lines.size())
        return;
    InvoiceDraft::Line &line = m_draft.lines[row];
    line.articleCode = code;
    line.articleName = name;
    line.scale = scale;
    line.unitPrice = price;
    rowChanged(row);
}

void InvoiceLineTableModel::insertLine(int row)
{
    m_draft.lines.insert(row, InvoiceDraft::Line{});
}

void InvoiceLineTableModel::removeLine(int row)
{
    m_draft.lines.removeAt(row);
}
