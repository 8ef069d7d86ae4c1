/*
 * Exposes the draft's acquaintance list directly as rows, plus one empty row under it. Edits
 * arrive through take, which validates the text and turns typing in the empty row into a new list
 * entry. After every change renumber sets each entry's Owner to its position, or clears it for a
 * blank entry.
 */
#include "AcquaintanceTableModel.h"
#include "masterdata/CustomerDraft.h"

namespace {
// Indexed by column; column 0 has no field because its number is computed, and cellText returns
// before reading it.
QString AcquaintanceData::*const kFields[] = {nullptr, &AcquaintanceData::Name, &AcquaintanceData::Family,
                                             &AcquaintanceData::Relation, &AcquaintanceData::Tel, &AcquaintanceData::Mobile};
}

AcquaintanceTableModel::AcquaintanceTableModel(QList<AcquaintanceData> &list, QObject *parent)
    : DraftLinesModel({{QStringLiteral("ردیف"), 50, false, false},
                       {QStringLiteral("نام"), 130, true, false},
                       {QStringLiteral("نام خانوادگی"), 160, true, false},
                       {QStringLiteral("نسبت"), 100, true, false},
                       {QStringLiteral("تلفن ثابت"), 118, true, false},
                       {QStringLiteral("تلفن همراه"), 118, true, false}},
                      parent),
      m_list(list)
{
}

int AcquaintanceTableModel::rowCount(const QModelIndex &parent) const
{
    // One row past the list is the empty row to type into.
    return parent.isValid() ? 0 : int(m_list.size()) + 1;
}

QString AcquaintanceTableModel::cellText(int row, int column) const
{
    if (row >= m_list.size())
        return {};
    const AcquaintanceData &a = m_list[row];
    if (column == ColRow)
        return CustomerDraft::isBlank(a) ? QString() : QString::number(row + 1);
    return a.*kFields[column];
}

QString AcquaintanceTableModel::take(int row, int column, const QString &typed)
{
    const QString text = typed.trimmed();
    if (const QString problem = CustomerDraft::acquaintanceTextProblem(text); !problem.isEmpty())
        return problem;
    // Typing into the empty row (row equal to the list size) appends an entry; empty text there
    // adds nothing.
    if (row >= m_list.size()) {
        if (text.isEmpty())
            return {};
        // The row typed into joins the list, and a new empty row comes under it.
        beginInsertRows({}, row + 1, row + 1);
        m_list.append(AcquaintanceData{});
        endInsertRows();
    }
    m_list[row].*kFields[column] = text;
    renumber();
    return {};
}

bool AcquaintanceTableModel::canRemoveLine(int row) const
{
    return row >= 0 && row < m_list.size();
}

void AcquaintanceTableModel::insertLine(int row)
{
    // Past the list (Enter on the empty row) the empty row joins the list as it is.
    m_list.insert(std::min<qsizetype>(row, m_list.size()), AcquaintanceData{});
    renumber();
}

void AcquaintanceTableModel::removeLine(int row)
{
    m_list.removeAt(row);
    renumber();
}

void AcquaintanceTableModel::renumber()
{
    for (int r = 0; r < m_list.size(); ++r)
        m_list[r].Owner = CustomerDraft::isBlank(m_list[r]) ? QString() : QString::number(r + 1);
}
