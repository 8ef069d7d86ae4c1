#pragma once
#include <QSet>
#include <QSqlQueryModel>
#include <QStringList>

// A read-only list over one query that fetches its rows as the view scrolls to them.
// Numbers are shown without ".0", amount columns with thousands separators; with no rows it
// shows one empty row.
class SqlListModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    SqlListModel(QStringList headers, QSet<int> amountColumns, QObject *parent = nullptr);

    // Takes an executed query (not forward-only).
    void load(QSqlQuery &&query);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool isEmptyList() const { return QSqlQueryModel::rowCount() == 0; }
    QString text(int row, int column) const;
    // Fetches rows until `row` is there (or the list ends).
    void fetchUpTo(int row);

private:
    QStringList m_headers;
    QSet<int> m_amounts;
};
