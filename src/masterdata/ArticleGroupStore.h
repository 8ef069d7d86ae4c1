#pragma once
#include "CodedTable.h"
#include "lists/KeyedTableModel.h"
#include "SaveOutcome.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct ArticleGroupRecord {
    QString code; // ARTG_Code as text
    QString name;
};

// Reads and writes table ArticleGroups on the connection it is given. Throws DbError on failure.
class ArticleGroupStore
{
public:
    explicit ArticleGroupStore(const QSqlDatabase &db) : m_db(db) {}

    QList<ArticleGroupRecord> all() const; // ordered by ARTG_Code
    std::optional<ArticleGroupRecord> find(const QString &code) const;
    bool exists(const QString &code) const;
    qint64 nextCode() const;

    // A new group. Refuses a code that is not a whole number or that another group has.
    SaveOutcome add(const ArticleGroupRecord &group);
    // Replaces the group stored under oldCode (one transaction: delete, then insert).
    // A changed code that another group has is refused.
    SaveOutcome update(const QString &oldCode, const ArticleGroupRecord &group);

    // True when an article refers to the group.
    bool isUsed(const QString &code) const;
    void remove(const QString &code);

    // The list: texts are (ARTG_Code, ARTG_Name), rows in ARTG_Code order.
    enum Field { Code, Name, FieldCount };
    // The list in (ARTG_Code, rowid) order, read through the index on ARTG_Code.
    static KeysetList keyset();
    static KeyedTableModel::Source listSource();
    static QList<ListPosition> search(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields);
    // A list model over every group with these columns (fields of Field); reload() reads it.
    KeyedTableModel *createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const;

private:
    CodedTable table() const;
    void insert(qint64 code, const ArticleGroupRecord &group);
    QSqlDatabase m_db;
};
