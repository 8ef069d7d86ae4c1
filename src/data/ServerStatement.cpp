#include "ServerStatement.h"
#include "DbError.h"
#include "Sql.h"
#include "SqlDialect.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>

namespace {
// Prepared queries by connection and text, as SqliteStatement keeps its compiled statements. A
// kept query is taken out while a statement uses it and put back after, so that it is lent to
// one statement at a time; a statement that finds none prepares its own.
struct KeptQueries {
    static constexpr int MaxKept = 64;
    QHash<QString, QSqlQuery> queries;
};
thread_local KeptQueries kept;
} // namespace

ServerStatement::ServerStatement(const QSqlDatabase &db, const QString &statement, bool keep)
    : m_statement(statement)
{
    if (!db.isOpen())
        throw DbError(Sql::failureMessage(), QStringLiteral("no open connection [") + statement + QLatin1Char(']'));
    if (keep) {
        m_key = db.connectionName() + QLatin1Char('\n') + statement;
        auto it = kept.queries.find(m_key);
        if (it != kept.queries.end()) {
            QSqlQuery found = std::move(*it);
            kept.queries.erase(it);
            if (found.driver() == db.driver()) {
                m_query = std::move(found);
                return;
            }
        }
    }
    // Not forward-only: the driver would then read the rows off the connection one by one, and a
    // statement run inside the loop over them would discard the rest.
    m_query = QSqlQuery(db);
    // NUMERIC as its text, read exactly (amounts beyond a double's 53 bits stay whole rials).
    m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_query.prepare(statement))
        fail(m_query);
}

void ServerStatement::forgetConnection(const QString &connectionName)
{
    const QString prefix = connectionName + QLatin1Char('\n');
    kept.queries.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
}

ServerStatement::~ServerStatement()
{
    m_query.finish();
    if (m_key.isEmpty() || kept.queries.contains(m_key))
        return;
    // A handful of texts per list and store: a full cache is emptied rather than tracked by use.
    if (kept.queries.size() >= KeptQueries::MaxKept)
        kept.queries.clear();
    kept.queries.insert(m_key, std::move(m_query));
}

void ServerStatement::fail(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    throw DbError(Sql::isUniqueViolation(error) ? Sql::duplicateMessage() : Sql::failureMessage(),
                  error.text() + QStringLiteral(" [") + m_statement + QLatin1Char(']'),
                  SqlDialect(SqlDialect::Engine::PostgreSql).isRetryable(error));
}

void ServerStatement::bind(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            m_query.bindValue(i, v);
            continue;
        }
        switch (v.typeId()) {
        // Flags and counts go into NUMERIC columns as numbers, as SQLite stores them.
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: m_query.bindValue(i, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::QByteArray: m_query.bindValue(i, v); break;
        default: m_query.bindValue(i, Sql::withoutLoneSurrogates(v.toString()));
        }
    }
}

bool ServerStatement::next()
{
    if (!m_executed) {
        if (!m_query.exec())
            fail(m_query);
        m_executed = true;
        m_changes = m_query.numRowsAffected();
        const QSqlRecord record = m_query.record();
        m_numeric.resize(record.count());
        for (int i = 0; i < record.count(); ++i)
            m_numeric[i] = record.field(i).metaType().id() == QMetaType::Double;
    }
    return m_query.next();
}

void ServerStatement::reset()
{
    m_query.finish();
    m_executed = false;
}

QVariant ServerStatement::value(int column) const
{
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // NUMERIC comes as its exact text: a whole number is given as SQLite gives an INTEGER, a
    // fraction as a double.
    if (column < m_numeric.size() && m_numeric.at(column) && v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        if (const qsizetype point = t.indexOf(QLatin1Char('.')); point >= 0) {
            qsizetype end = t.size();
            while (end > point + 1 && t.at(end - 1) == QLatin1Char('0'))
                --end;
            t.truncate(end == point + 1 ? point : end);
        }
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(t.toDouble());
    }
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QVariant(qint64(d));
    }
    return v;
}
