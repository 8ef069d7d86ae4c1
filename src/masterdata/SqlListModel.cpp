/*
 * Wraps QSqlQueryModel for read-only lists: load hands over an executed query, rowCount reports at
 * least one row, and data and text format each cell. The real row count of the base class is used
 * everywhere else, so the extra empty row never reaches a query value; fetchUpTo pulls further
 * batches on demand.
 */
#include "SqlListModel.h"
#include "MasterCodes.h"
#include "data/Sql.h"

#include <QSqlQuery>

SqlListModel::SqlListModel(QStringList headers, QSet<int> amountColumns, QObject *parent)
    : QSqlQueryModel(parent), m_headers(std::move(headers)), m_amounts(std::move(amountColumns))
{
}

void SqlListModel::load(QSqlQuery &&query) { setQuery(std::move(query)); }

int SqlListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int n = QSqlQueryModel::rowCount(parent);
    // The view gets one row even with no results, and text() returns an empty string for it.
    return n == 0 ? 1 : n;
}

QString SqlListModel::text(int row, int column) const
{
    // Rows at or past the fetched count, such as the empty row, read as empty text.
    if (row < 0 || row >= QSqlQueryModel::rowCount())
        return QString();
    const QVariant v = QSqlQueryModel::data(QSqlQueryModel::index(row, column), Qt::DisplayRole);
    // A null amount is left to Sql::text rather than being formatted as 0.
    if (m_amounts.contains(column) && !v.isNull() && v.isValid())
        return MasterCodes::amountText(v.toDouble());
    return Sql::text(v);
}

QVariant SqlListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeading);
    return {};
}

QVariant SqlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QSqlQueryModel::headerData(section, orientation, role);
}

void SqlListModel::fetchUpTo(int row)
{
    // Each fetchMore adds a batch, so row 500 may need several rounds; the loop also stops when
    // the query has no more rows.
    while (QSqlQueryModel::rowCount() <= row && canFetchMore())
        fetchMore();
}
