#include "RowStamp.h"
#include "Sql.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QSqlRecord>

RowStamp &RowStamp::add(const QString &statement, std::initializer_list<QVariant> values, const QStringList &skipped)
{
    // Each statement and each row is marked, so rows moved between statements change the digest.
    m_hash.addData(QByteArrayView("S"));
    if (!SqlDialect::of(m_db).isServer()) {
        // Kept compiled: an editor's save takes the stamp twice, inside its transaction.
        SqliteStatement q(m_db, statement, SqliteStatement::Reuse::Kept);
        q.bind(values);
        QList<int> columns;
        for (int i = 0; i < q.columnCount(); ++i)
            if (!skipped.contains(q.columnName(i), Qt::CaseInsensitive))
                columns << i;
        while (q.next()) {
            m_hash.addData(QByteArrayView("R"));
            for (int i : columns)
                addValue(q.value(i));
        }
        return *this;
    }
    QSqlQuery q = Sql::run(m_db, statement, values);
    QList<int> columns;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        if (!skipped.contains(record.fieldName(i), Qt::CaseInsensitive))
            columns << i;
    while (q.next()) {
        m_hash.addData(QByteArrayView("R"));
        for (int i : columns)
            addValue(q.value(i));
    }
    return *this;
}

void RowStamp::addValue(const QVariant &value)
{
    // Type and length ahead of the bytes: ("ab", "c") and ("a", "bc") differ, NULL differs from "".
    QByteArray bytes;
    char kind = 'N';
    if (!value.isNull()) {
        if (value.typeId() == QMetaType::QByteArray) {
            kind = 'B';
            bytes = value.toByteArray();
        } else {
            kind = 'T';
            bytes = Sql::text(value).toUtf8();
        }
    }
    m_hash.addData(QByteArrayView(&kind, 1));
    m_hash.addData(QByteArray::number(bytes.size()) + ':');
    m_hash.addData(bytes);
}

QString RowStamp::result() const { return QString::fromLatin1(m_hash.result().toHex()); }
