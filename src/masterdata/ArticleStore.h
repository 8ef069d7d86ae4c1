#pragma once
#include "CodedTable.h"
#include "lists/KeyedTableModel.h"
#include "SaveOutcome.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct ArticleRecord {
    QString code;        // ART_Code as text
    QString name;
    QString description;
    QString scale;
    double fee = 0;      // rials
    QByteArray image;    // bytes of the picture file; empty with no picture
    QString imageFileName; // the picture file's name without folder; empty with no picture
    QString groupCode;   // ART_ARTG_Code as text; empty when no group was chosen
};

// Reads and writes table Articles on the connection it is given. Throws DbError on failure.
class ArticleStore
{
public:
    explicit ArticleStore(const QSqlDatabase &db) : m_db(db) {}

    std::optional<ArticleRecord> find(const QString &code) const;
    bool exists(const QString &code) const;
    qint64 nextCode() const;

    // A new article. Refuses a code that is not a whole number or that another article has.
    SaveOutcome add(const ArticleRecord &article);
    // Replaces the article stored under oldCode wholly (one transaction: delete, then insert).
    // A changed code that another article has is refused.
    SaveOutcome update(const QString &oldCode, const ArticleRecord &article);

    // True when an invoice line sells the article (stock documents do not count).
    bool isUsedInInvoices(const QString &code) const;
    void remove(const QString &code);

    // The texts of a list row, by these indexes.
    enum Field { Code, Name, Description, Scale, Fee, ImageFileName, GroupCode, GroupName, FieldCount };
    // The list in (ART_Code, rowid) order, read through the index on ART_Code.
    static KeysetList keyset();
    static KeyedTableModel::Source listSource();
    // The article's picture, decoded and scaled to fit `size`; null without one.
    static QImage thumbnail(const QSqlDatabase &db, qint64 key, const QSize &size);
    // Picture bytes decoded to fit `box` (never larger); null when they are no picture.
    static QImage decodePicture(const QByteArray &bytes, const QSize &box);
    // The last article in list order stored under that code.
    std::optional<ListPosition> lastWithCode(const QString &code) const;
    // Positions of the articles whose fields (of Field) contain the text, in list order.
    static QList<ListPosition> search(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields);
    // A list model over every article with these columns (fields of Field); reload() reads it.
    KeyedTableModel *createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const;

private:
    CodedTable table() const;
    // An article's group is either none or a whole-number code.
    static bool hasValidGroup(const ArticleRecord &article);
    void insert(qint64 code, const ArticleRecord &article);
    QSqlDatabase m_db;
};
