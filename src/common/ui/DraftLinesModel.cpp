/*
 * Lays a subclass's draft out as a table: the rows come from the subclass's rowCount, and data,
 * setData, insertRows and removeRows read and change the draft only through cellText, take,
 * insertLine and removeLine. The model keeps just the column list and the read-only flag, and
 * wraps each change in the begin/end or dataChanged calls that views need.
 */
#include "DraftLinesModel.h"
#include "AmountFieldFormat.h"

DraftLinesModel::DraftLinesModel(const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns)
{
}

int DraftLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DraftLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DraftLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Read-only mode outranks a column's own editable setting.
    if (!m_readOnly && m_columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QString DraftLinesModel::shown(int row, int column) const
{
    const QString text = cellText(row, column);
    return m_columns[column].amount ? AmountFieldFormat::grouped(text) : text;
}

QVariant DraftLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The edit role gives the grouped text too, so an editor opens showing "1,500,000" and setData
    // can compare the typed text against it.
    case Qt::EditRole: return shown(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Figures read from the left whatever the direction of the screen.
        if (m_columns[index.column()].amount)
            return int(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

bool DraftLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Going through flags here also refuses any typing while the model is read-only.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row(), column = index.column();
    const QString typed = value.toString();
    // An editor closed without a change is no entry (a code cell would open its picker again).
    if (typed == shown(row, column))
        return true;
    const QString problem = take(row, column, typed);
    if (!problem.isEmpty()) {
        emit refused(index, problem);
        return false;
    }
    rowChanged(row);
    emit committed(row, column);
    return true;
}

bool DraftLinesModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || !canInsertLine(row))
        return false;
    beginInsertRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        insertLine(row + i);
    endInsertRows();
    return true;
}

bool DraftLinesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0)
        return false;
    // Every row is checked before any is removed, so one refused row leaves them all in place.
    for (int i = 0; i < count; ++i)
        if (!canRemoveLine(row + i))
            return false;
    beginRemoveRows({}, row, row + count - 1);
    // Removes from the last row up, so the rows still to go keep their numbers: rows 2 and 3 go as
    // 3, then 2.
    for (int i = count - 1; i >= 0; --i)
        removeLine(row + i);
    endRemoveRows();
    // Row numbers below the removed lines moved up.
    if (row < rowCount())
        emit dataChanged(index(row, 0), index(rowCount() - 1, columnCount() - 1));
    return true;
}

int DraftLinesModel::appendLine()
{
    const int row = rowCount();
    // Answers -1 when canInsertLine refuses the end.
    return insertRows(row, 1) ? row : -1;
}

void DraftLinesModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // Every cell is reported changed so that views ask flags again.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DraftLinesModel::reload()
{
    // Nothing sits between the two calls: the draft has already changed, and the reset makes views
    // ask for everything again.
    beginResetModel();
    endResetModel();
}

void DraftLinesModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
