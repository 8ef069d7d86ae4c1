/*
 * Serves a read-only flat table whose cell texts come from a per-row callback, called only when a
 * view asks for a cell, with the texts of the last row asked kept for reuse.
 */
#include "RowTextModel.h"

#include <QFont>

RowTextModel::RowTextModel(QObject *parent) : QAbstractTableModel(parent) {}

void RowTextModel::reset(const QStringList &headers, int rows, RowTexts texts)
{
    beginResetModel();
    m_headers = headers;
    // A negative row count is taken as an empty table.
    m_rows = qMax(0, rows);
    m_texts = std::move(texts);
    m_boldRow = -1;
    // The kept row came from the old callback, so it is dropped along with the bold row.
    m_cachedRow = -1;
    m_cached.clear();
    endResetModel();
}

QString RowTextModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || !m_texts)
        return QString();
    // Asking for cells (5,0), (5,1) and (5,2) calls the callback once; asking for row 6 next
    // replaces the kept list.
    if (row != m_cachedRow) {
        m_cached = m_texts(row);
        m_cachedRow = row;
    }
    // A column past the end of the callback's list yields an empty string.
    return m_cached.value(column);
}

int RowTextModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int RowTextModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant RowTextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (m_centeredFrom >= 0 && index.column() >= m_centeredFrom)
            return int(Qt::AlignCenter);
        return QVariant();
    case Qt::FontRole:
        if (index.row() == m_boldRow) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant RowTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
