#pragma once
#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// A read-only table whose texts are made only for the rows a view shows: a report of tens of
// thousands of lines appears at once instead of being turned into items on the window's thread.
class RowTextModel : public QAbstractTableModel
{
public:
    using RowTexts = std::function<QStringList(int row)>;

    explicit RowTextModel(QObject *parent = nullptr);

    // Replaces the whole content: `rows` lines whose texts `texts` makes on demand.
    void reset(const QStringList &headers, int rows, RowTexts texts);
    // Columns from `column` on are centred (amounts and figures).
    void setCenteredFrom(int column) { m_centeredFrom = column; }
    // The line shown in bold (a totals line); -1 for none.
    void setBoldRow(int row) { m_boldRow = row; }

    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    int m_rows = 0;
    RowTexts m_texts;
    int m_centeredFrom = -1;
    int m_boldRow = -1;
    // A view asks for every cell of a line in turn: the line's texts are made once for all of them.
    mutable int m_cachedRow = -1;
    mutable QStringList m_cached;
};
