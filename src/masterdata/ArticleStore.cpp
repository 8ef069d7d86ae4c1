#include "ArticleStore.h"
#include "ListSql.h"
#include "MasterCodes.h"
#include "data/Sql.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// Columns of the list, by ArticleStore::Field.
const QStringList &listFields()
{
    static const QStringList fields = {
        QStringLiteral("a.ART_Code"),  QStringLiteral("a.ART_Name"),          QStringLiteral("a.ART_Description"),
        QStringLiteral("a.ART_Scale"), QStringLiteral("a.ART_Fee"),           QStringLiteral("a.ART_Image_FileName"),
        QStringLiteral("a.ART_ARTG_Code"), QStringLiteral("g.ARTG_Name"),
    };
    return fields;
}

// The group of an article: the first group stored with its code (codes are meant to be unique).
const QString kGroupJoin = QStringLiteral(
    " LEFT JOIN ArticleGroups g ON g.rowid = (SELECT MIN(rowid) FROM ArticleGroups WHERE ARTG_Code = a.ART_ARTG_Code)");
} // namespace

std::optional<ArticleRecord> ArticleStore::find(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    if (!number)
        return std::nullopt;
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image, "
                                          "ART_Image_FileName, ART_ARTG_Code FROM Articles WHERE ART_Code = ? "
                                          "ORDER BY rowid LIMIT 1"),
                           {*number});
    if (!q.next())
        return std::nullopt;
    ArticleRecord a;
    a.code = Sql::text(q.value(0));
    a.name = Sql::text(q.value(1));
    a.description = Sql::text(q.value(2));
    a.scale = Sql::text(q.value(3));
    a.fee = q.value(4).toDouble();
    a.imageFileName = Sql::text(q.value(6)).trimmed();
    if (!a.imageFileName.isEmpty())
        a.image = q.value(5).toByteArray();
    a.groupCode = Sql::text(q.value(7));
    return a;
}

bool ArticleStore::exists(const QString &code) const { return table().exists(code); }

qint64 ArticleStore::nextCode() const { return table().nextCode(); }

CodedTable ArticleStore::table() const { return CodedTable(m_db, QStringLiteral("Articles"), QStringLiteral("ART_Code")); }

bool ArticleStore::hasValidGroup(const ArticleRecord &article)
{
    return article.groupCode.trimmed().isEmpty() || MasterCodes::isWholeNumber(article.groupCode);
}

void ArticleStore::insert(qint64 code, const ArticleRecord &a)
{
    const QString fileName = a.imageFileName.trimmed();
    const bool hasImage = !fileName.isEmpty();
    const auto group = MasterCodes::parse(a.groupCode);
    Sql::run(m_db,
             QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image, "
                            "ART_Image_FileName, ART_ARTG_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, a.name.trimmed(), a.description.trimmed(), a.scale.trimmed(), a.fee,
              hasImage ? QVariant(a.image) : QVariant(QMetaType(QMetaType::QByteArray)),
              hasImage ? QVariant(fileName) : QVariant(QString()),
              group ? QVariant(*group) : QVariant(QString())});
}

SaveOutcome ArticleStore::add(const ArticleRecord &article)
{
    if (!hasValidGroup(article))
        return SaveOutcome::InvalidCode;
    return table().add(article.code, [&](qint64 code) { insert(code, article); });
}

SaveOutcome ArticleStore::update(const QString &oldCode, const ArticleRecord &article)
{
    if (!hasValidGroup(article))
        return SaveOutcome::InvalidCode;
    return table().replace(oldCode, article.code, [&](qint64 code) { insert(code, article); });
}

bool ArticleStore::isUsedInInvoices(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    return number &&
           Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM InvoiceData WHERE INVD_ART_Code = ? LIMIT 1"), {*number}).isValid();
}

void ArticleStore::remove(const QString &code) { table().remove(code); }

QList<qint64> ArticleStore::listKeys() const
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT rowid FROM Articles ORDER BY ART_Code, rowid"));
    return ListSql::keys(q);
}

QHash<qint64, QStringList> ArticleStore::listRows(const QList<qint64> &keys) const
{
    QHash<qint64, QStringList> rows;
    if (keys.isEmpty())
        return rows;
    const QString select = QStringLiteral("SELECT a.rowid, ") + listFields().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM Articles a") + kGroupJoin + QStringLiteral(" WHERE a.rowid IN (%1)");
    QSqlQuery q = ListSql::runForKeys(m_db, select, keys);
    while (q.next()) {
        QStringList texts;
        for (int f = 0; f < FieldCount; ++f)
            texts << (f == Fee ? MasterCodes::amountText(q.value(1 + f).toDouble()) : Sql::text(q.value(1 + f)));
        rows.insert(q.value(0).toLongLong(), texts);
    }
    return rows;
}

QImage ArticleStore::thumbnail(qint64 key, const QSize &size) const
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT ART_Image, ART_Image_FileName FROM Articles WHERE rowid = ?"), {key});
    if (!q.next() || Sql::text(q.value(1)).trimmed().isEmpty())
        return {};
    return decodePicture(q.value(0).toByteArray(), size);
}

QImage ArticleStore::decodePicture(const QByteArray &bytes, const QSize &box)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Large pictures are decoded straight at the smaller size.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QList<qint64> ArticleStore::keysWithCode(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    if (!number)
        return {};
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT rowid FROM Articles WHERE ART_Code = ? ORDER BY rowid"), {*number});
    return ListSql::keys(q);
}

QList<qint64> ArticleStore::search(const QString &text, bool matchCase, const QList<int> &fields) const
{
    QStringList names;
    for (int f : fields)
        if (f >= 0 && f < FieldCount)
            names << listFields().at(f);
    QVariantList values;
    const QString where = ListSql::containsClause(names, text, matchCase, values);
    QSqlQuery q = ListSql::run(m_db, QStringLiteral("SELECT a.rowid FROM Articles a%1 WHERE %2").arg(kGroupJoin, where), values);
    return ListSql::keys(q);
}

KeyedTableModel *ArticleStore::createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const
{
    const ArticleStore store(m_db);
    KeyedTableModel::Source source;
    source.keys = [store] { return store.listKeys(); };
    source.rows = [store](const QList<qint64> &keys) { return store.listRows(keys); };
    source.picture = [store](qint64 key, const QSize &size) { return store.thumbnail(key, size); };
    source.search = [store](const QString &t, bool cs, const QList<int> &f) { return store.search(t, cs, f); };
    return new KeyedTableModel(columns, source, parent);
}
