/*
 * Implements a lazy table model. reload fetches only the ordered key list through the Source
 * callbacks, and data and text pull row texts through rowTexts, which reads a whole block of
 * BlockSize rows in one rows() call and caches each row under its key. Pictures are fetched one
 * key at a time and cached at a cost equal to their size in KiB. A DbError from rows, picture or
 * search is only logged and the cell or search comes back empty, while reload lets a failing
 * keys() throw. With an empty key list the model still reports one row, which every accessor
 * treats as out of range.
 */
#include "KeyedTableModel.h"
#include "data/DbError.h"

#include <QDebug>
#include <QSet>

// Each row costs 1, so the text cache holds 4000 rows, or forty blocks of 100; each picture costs
// its KiB, so thumbnails take about 32 MiB.
KeyedTableModel::KeyedTableModel(QList<Column> columns, Source source, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_source(std::move(source))
{
    // About forty blocks of texts and a few hundred thumbnails at most.
    m_rows.setMaxCost(40 * BlockSize);
    m_pictures.setMaxCost(32 * 1024); // KiB
}

void KeyedTableModel::reload()
{
    // The keys are read before beginResetModel, so a DbError thrown by keys() leaves the model and
    // its views untouched rather than stuck inside a reset.
    QList<qint64> keys = m_source.keys ? m_source.keys() : QList<qint64>();
    beginResetModel();
    m_keys = std::move(keys);
    // Cached texts and pictures belong to the old keys and may be stale, so both caches are
    // emptied together with the key swap.
    m_rows.clear();
    m_pictures.clear();
    endResetModel();
}

int KeyedTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // An empty list reports one row so the view shows a blank line; keyAt gives -1 and text gives
    // an empty string for it.
    return m_keys.isEmpty() ? 1 : int(m_keys.size());
}

int KeyedTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const QStringList *KeyedTableModel::rowTexts(int row) const
{
    if (row < 0 || row >= m_keys.size())
        return nullptr;
    const qint64 key = m_keys.at(row);
    if (const QStringList *cached = m_rows.object(key))
        return cached;
    // Read the block around the row in one statement.
    const int first = row - row % BlockSize;
    const int last = qMin<int>(first + BlockSize, m_keys.size());
    QList<qint64> wanted;
    for (int i = first; i < last; ++i)
        if (!m_rows.contains(m_keys.at(i)))
            wanted << m_keys.at(i);
    // A failed read is only logged; the asked row then gets an empty entry below, which stays
    // cached until it is evicted or reload runs.
    try {
        const QHash<qint64, QStringList> texts = m_source.rows(wanted);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            m_rows.insert(it.key(), new QStringList(it.value()), 1);
    } catch (const DbError &e) {
        qWarning().noquote() << "list rows could not be read:" << e.detail();
    }
    // This also covers a key that the source left out of its answer.
    if (!m_rows.contains(key))
        m_rows.insert(key, new QStringList, 1); // a row that vanished meanwhile shows empty
    // The pointer belongs to the cache, and a later insert may evict and delete it, so callers
    // read it at once.
    return m_rows.object(key);
}

QString KeyedTableModel::text(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const int field = m_columns.at(column).field;
    // A negative field means the picture column or a column with no text.
    if (field < 0)
        return QString();
    const QStringList *texts = rowTexts(row);
    return texts && field < texts->size() ? texts->at(field) : QString();
}

QVariant KeyedTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const Column &col = m_columns.at(index.column());
    // The picture column answers only DecorationRole; its other roles and the empty row give an
    // empty variant.
    if (col.field == PictureField) {
        if (role != Qt::DecorationRole || !m_source.picture || index.row() >= m_keys.size())
            return {};
        const qint64 key = m_keys.at(index.row());
        if (const QImage *cached = m_pictures.object(key))
            return cached->isNull() ? QVariant() : QVariant(*cached);
        QImage image;
        try {
            image = m_source.picture(key, m_pictureSize);
        } catch (const DbError &e) {
            qWarning().noquote() << "picture could not be read:" << e.detail();
        }
        // Decoded once: an empty picture is remembered as well.
        m_pictures.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        return image.isNull() ? QVariant() : QVariant(image);
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeading);
    return {};
}

QVariant KeyedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

qint64 KeyedTableModel::keyAt(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : -1;
}

int KeyedTableModel::rowOfKey(qint64 key) const { return int(m_keys.indexOf(key)); }

void KeyedTableModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_keys.size())
        return;
    const qint64 key = m_keys.at(row);
    m_rows.remove(key);
    m_pictures.remove(key);
    // The model must keep its one empty row, so the count stays 1 and only dataChanged is emitted
    // to repaint that row blank.
    if (m_keys.size() == 1) {
        m_keys.clear();
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_keys.removeAt(row);
    endRemoveRows();
}

QList<int> KeyedTableModel::findRows(const QString &text, bool matchCase) const
{
    QList<int> rows;
    if (text.isEmpty() || m_keys.isEmpty())
        return rows;
    // Only fields of visible text columns are searched; hidden columns and the picture column are
    // left out.
    QList<int> fields;
    for (const Column &c : m_columns)
        if (!c.hidden && c.field >= 0)
            fields << c.field;
    if (m_source.search) {
        QList<qint64> found;
        try {
            found = m_source.search(text, matchCase, fields);
        } catch (const DbError &e) {
            qWarning().noquote() << "search failed:" << e.detail();
            return rows;
        }
        // Hits are mapped back by walking m_keys, so rows come out in list order whatever order
        // search returns, and keys outside the list are ignored.
        const QSet<qint64> hits(found.cbegin(), found.cend());
        for (int i = 0; i < m_keys.size(); ++i)
            if (hits.contains(m_keys.at(i)))
                rows << i;
        return rows;
    }
    // Without a search callback every row is read through text(), which loads every block through
    // the cache. The break stops at the first matching column so each row is listed once.
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = 0; r < m_keys.size(); ++r)
        for (int c = 0; c < m_columns.size(); ++c)
            if (!m_columns.at(c).hidden && this->text(r, c).contains(text, cs)) {
                rows << r;
                break;
            }
    return rows;
}
