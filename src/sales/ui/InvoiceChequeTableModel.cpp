/*
 * Shows and edits the guarantee cheques of an invoice draft as the rows of a DraftLinesModel,
 * working on the draft's cheques list in place. cellText turns a cheque field into display text.
 * take stores what the user typed and answers the draft's message. insertLine and removeLine keep
 * the list in step with the rows.
 */
#include "InvoiceChequeTableModel.h"
#include "common/ui/AmountFieldFormat.h"

InvoiceChequeTableModel::InvoiceChequeTableModel(InvoiceDraft &draft, QObject *parent)
    : DraftLinesModel({{QStringLiteral("نام بانک"), 150, true, false},
                       {QStringLiteral("شعبه بانک"), 100, true, false},
                       {QStringLiteral("شماره حساب"), 150, true, false},
                       {QStringLiteral("شماره چک"), 150, true, false},
                       {QStringLiteral("مبلغ چک (ریال)"), 120, true, true}},
                      parent),
      m_draft(draft)
{
}

int InvoiceChequeTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_draft.cheques.size());
}

QString InvoiceChequeTableModel::cellText(int row, int column) const
{
    const InvoiceDraft::Cheque &c = m_draft.cheques[row];
    switch (column) {
    case ColBank: return c.bank;
    case ColBranch: return c.branch;
    case ColAccount: return c.accountNo;
    case ColNumber: return c.chequeNo;
    // A cheque without an amount shows none; it is not stored.
    case ColAmount: return c.amount && *c.amount != 0 ? QString::number(*c.amount) : QString();
    default: return {};
    }
}

QString InvoiceChequeTableModel::take(int row, int column, const QString &typed)
{
    InvoiceDraft::Cheque &c = m_draft.cheques[row];
    switch (column) {
    case ColBank: c.bank = typed.trimmed(); return {};
    case ColBranch: c.branch = typed.trimmed(); return {};
    case ColAccount: c.accountNo = typed.trimmed(); return {};
    case ColNumber: c.chequeNo = typed.trimmed(); return {};
    // Grouping separators are stripped before the draft parses the amount, and the draft's message
    // becomes take's answer; the four text columns always answer an empty message.
    case ColAmount: return m_draft.takeChequeAmount(row, AmountFieldFormat::plain(typed)).message;
    default: return {};
    }
}

void InvoiceChequeTableModel::insertLine(int row)
{
    // The row must lie between 0 and the list's size; the new cheque is a default-constructed
    // Cheque.
    m_draft.cheques.insert(row, InvoiceDraft::Cheque{});
}

void InvoiceChequeTableModel::removeLine(int row)
{
    m_draft.cheques.removeAt(row);
}
