#pragma once
#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <functional>

// A read-only list over a long table. It holds only the ordered keys of the rows (SQLite row ids);
// the texts of a row are read in blocks around the rows the view asks for and kept in a bounded
// cache, so memory stays flat however far the user scrolls. With no rows it shows one empty row.
class KeyedTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString header;
        int field = -1;      // index into the texts of a row; PictureField for the picture column
        bool hidden = false; // kept for lookups, not searched
    };
    static constexpr int PictureField = -1;

    struct Source {
        std::function<QList<qint64>()> keys;                                     // every key, in list order
        std::function<QHash<qint64, QStringList>(const QList<qint64> &)> rows;   // texts of those keys
        std::function<QImage(qint64 key, const QSize &size)> picture;            // optional, already scaled
        std::function<QList<qint64>(const QString &, bool, const QList<int> &)> search; // keys whose fields match
    };

    KeyedTableModel(QList<Column> columns, Source source, QObject *parent = nullptr);

    // Reads the keys again; throws DbError.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool isEmptyList() const { return m_keys.isEmpty(); }
    int recordCount() const { return int(m_keys.size()); }
    // Text of a cell; empty for the empty row.
    QString text(int row, int column) const;
    qint64 keyAt(int row) const; // -1 for the empty row
    int rowOfKey(qint64 key) const;
    // Drops one row without reading the list again; the last row left is emptied instead.
    void removeRowAt(int row);
    // Rows whose visible columns contain the text, in list order.
    QList<int> findRows(const QString &text, bool matchCase) const;

    void setPictureSize(const QSize &size) { m_pictureSize = size; }
    // How many rows' texts are held in memory at the moment.
    int cachedRows() const { return m_rows.size(); }
    static constexpr int BlockSize = 100;

private:
    const QStringList *rowTexts(int row) const;
    QList<Column> m_columns;
    Source m_source;
    QList<qint64> m_keys;
    mutable QCache<qint64, QStringList> m_rows;
    mutable QCache<qint64, QImage> m_pictures;
    QSize m_pictureSize{96, 86};
};
