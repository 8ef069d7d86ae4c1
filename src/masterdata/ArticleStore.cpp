/*
 * Stores articles, each with an optional picture and group code, and serves them as a keyset list.
 * Writes follow the group store's pattern: add and update check text bounds and the group code,
 * then CodedTable parses the code, refuses duplicates and calls insert inside its transaction. A
 * picture counts only while its file name is non-empty after trimming. insert stores bytes and
 * name only in that case, and find and thumbnail ignore stored bytes that have no name. The list
 * joins each article to its group's name, formats the fee as an amount, and loads row pictures on
 * demand through thumbnail and decodePicture.
 */
#include "ArticleStore.h"
#include "common/MoneyBounds.h"
#include "lists/ListSql.h"
#include "MasterCodes.h"
#include "data/Sql.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// Columns of the list, by ArticleStore::Field.
const QStringList &listFields()
{
    // The order must match ArticleStore::Field, because keyset and search index this list by those
    // values; the g. column only resolves with kGroupJoin.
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
    // ORDER BY rowid LIMIT 1 picks the earliest stored row when the same code appears more than
    // once.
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
    // The trimmed file name decides whether a picture exists. If it is empty, stored bytes are not
    // read, and image stays empty as ArticleRecord documents.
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
    // A blank group code means no group and is accepted; any other text must pass
    // MasterCodes::isWholeNumber, otherwise add and update return InvalidCode before any
    // transaction opens.
    return article.groupCode.trimmed().isEmpty() || MasterCodes::isWholeNumber(article.groupCode);
}

void ArticleStore::insert(qint64 code, const ArticleRecord &a)
{
    const QString fileName = a.imageFileName.trimmed();
    // hasImage gates both picture columns together, so a record with bytes but no file name is
    // written without either.
    const bool hasImage = !fileName.isEmpty();
    const auto group = MasterCodes::parse(a.groupCode);
    // The name's column is declared a picture's: a server keeps it as bytes, SQLite as the text.
    const QVariant name = SqlDialect::of(m_db).isServer() ? QVariant(fileName.toUtf8()) : QVariant(fileName);
    // Without a picture, ART_Image gets a null typed as bytes and the file name an empty string; a
    // group code that does not parse is written as an empty string instead of a number.
    Sql::run(m_db,
             QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image, "
                            "ART_Image_FileName, ART_ARTG_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, a.name.trimmed(), a.description.trimmed(), a.scale.trimmed(), a.fee,
              hasImage ? QVariant(a.image) : QVariant(QMetaType(QMetaType::QByteArray)),
              hasImage ? name : QVariant(QString()),
              group ? QVariant(*group) : QVariant(QString())});
}

// Bounded so that no list or print of articles can grow without end.
static bool textsWithinBounds(const ArticleRecord &a)
{
    // Lengths are measured after trimming because insert writes trimmed texts; name and scale
    // share the name bound, and the description has the longer text bound.
    return a.name.trimmed().size() <= MoneyBounds::kMaxNameLength &&
           a.scale.trimmed().size() <= MoneyBounds::kMaxNameLength &&
           a.description.trimmed().size() <= MoneyBounds::kMaxTextLength;
}

SaveOutcome ArticleStore::add(const ArticleRecord &article)
{
    if (!textsWithinBounds(article))
        return SaveOutcome::TextTooLong;
    // The group check comes after the text bounds, so a record failing both is reported as
    // TextTooLong.
    if (!hasValidGroup(article))
        return SaveOutcome::InvalidCode;
    return table().add(article.code, [&](qint64 code) { insert(code, article); });
}

SaveOutcome ArticleStore::update(const QString &oldCode, const ArticleRecord &article)
{
    if (!textsWithinBounds(article))
        return SaveOutcome::TextTooLong;
    if (!hasValidGroup(article))
        return SaveOutcome::InvalidCode;
    // Checks run in the same order as in add; CodedTable then deletes the rows under oldCode and
    // inserts under the new code in one transaction.
    return table().replace(oldCode, article.code, [&](qint64 code) { insert(code, article); });
}

bool ArticleStore::isUsedInInvoices(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    // An unparsable code short-circuits to false without querying InvoiceData.
    return number &&
           Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM InvoiceData WHERE INVD_ART_Code = ? LIMIT 1"), {*number}).isValid();
}

void ArticleStore::remove(const QString &code) { table().remove(code); }

KeysetList ArticleStore::keyset()
{
    KeysetList list;
    // The alias a is required by kGroupJoin and by the a.-qualified columns of listFields.
    list.base = QStringLiteral("Articles a");
    list.joins = kGroupJoin;
    list.sortColumn = QStringLiteral("a.ART_Code");
    // The keys KeyedTableModel hands to thumbnail are these a.rowid values, which is why thumbnail
    // looks rows up by rowid.
    list.keyColumn = QStringLiteral("a.rowid");
    list.columns = listFields();
    list.texts = [](const QSqlQuery &q, int first) {
        QStringList texts;
        for (int f = 0; f < FieldCount; ++f)
            texts << (f == Fee ? MasterCodes::amountText(q.value(first + f).toDouble()) : Sql::text(q.value(first + f)));
        return texts;
    };
    return list;
}

KeyedTableModel::Source ArticleStore::listSource()
{
    KeyedTableModel::Source source;
    source.list = keyset();
    source.picture = &ArticleStore::thumbnail;
    source.search = &ArticleStore::search;
    return source;
}

QImage ArticleStore::thumbnail(const QSqlDatabase &db, qint64 key, const QSize &size)
{
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT ART_Image, ART_Image_FileName FROM Articles WHERE rowid = ?"), {key});
    // No row, or a blank file name, yields a null QImage, which matches find's rule that a picture
    // exists only together with a name.
    if (!q.next() || Sql::text(q.value(1)).trimmed().isEmpty())
        return {};
    return decodePicture(q.value(0).toByteArray(), size);
}

QImage ArticleStore::decodePicture(const QByteArray &bytes, const QSize &box)
{
    // QBuffer takes a non-const QByteArray pointer, so a local copy of the bytes is handed to it;
    // the buffer is only read.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Large pictures are decoded straight at the smaller size.
    const QSize full = reader.size();
    // For example, a 4000x3000 picture with a 200x200 box is decoded at 200x150. A picture already
    // inside the box is read at full size, and an invalid reported size skips this step.
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // This second pass catches readers that ignore setScaledSize or report no size up front, so
    // the result never exceeds box.
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<ListPosition> ArticleStore::lastWithCode(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    if (!number)
        return std::nullopt;
    // The code is bound as a number; passing true and taking the first returned position gives the
    // last article stored under that code in list order.
    const QList<ListPosition> last = keyset().matching(m_db, QStringLiteral("a.ART_Code = ?"), {*number}, true);
    return last.isEmpty() ? std::nullopt : std::optional<ListPosition>(last.first());
}

QList<ListPosition> ArticleStore::search(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields)
{
    QStringList names;
    for (int f : fields)
        if (f >= 0 && f < FieldCount)
            names << listFields().at(f);
    QVariantList values;
    const QString where = ListSql::containsClause(names, text, matchCase, values, SqlDialect::of(db));
    return keyset().matching(db, where, values);
}

KeyedTableModel *ArticleStore::createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const
{
    return new KeyedTableModel(columns, listSource(), m_db, parent);
}
