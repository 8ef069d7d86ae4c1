#include "Sql.h"
#include "DbError.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>

namespace Sql {

QString failureMessage()
{
    return QStringLiteral("خطا در خواندن یا ثبت اطلاعات در پایگاه داده رخ داد. عملیات انجام نشد.");
}

QString duplicateMessage()
{
    return QStringLiteral("این شماره هم زمان در دستگاه دیگری ثبت شد و اطلاعات دوباره ثبت نشد. لطفاً دوباره ذخیره نمایید.");
}

// SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY; a trigger's RAISE(ABORT) is a
// constraint failure too, but of its own extended code.
constexpr int kUnique = 2067, kPrimaryKey = 1555, kConstraint = 19;

bool isUniqueViolation(int sqliteCode) { return sqliteCode == kUnique || sqliteCode == kPrimaryKey; }

bool isUniqueViolation(const QSqlError &error)
{
    // PostgreSQL's unique_violation, as its driver reports the SQLSTATE.
    if (error.nativeErrorCode() == QLatin1String("23505"))
        return true;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return false;
    // Without extended codes only SQLite's own text tells a unique key apart.
    return isUniqueViolation(code) ||
           (code == kConstraint && error.databaseText().startsWith(QLatin1String("UNIQUE constraint failed")));
}

static void fail(const QSqlQuery &q)
{
    const QSqlError error = q.lastError();
    const bool server = q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    throw DbError(isUniqueViolation(error) ? duplicateMessage() : failureMessage(),
                  error.text() + QStringLiteral(" [") + q.lastQuery() + QLatin1Char(']'),
                  SqlDialect(server ? SqlDialect::Engine::PostgreSql : SqlDialect::Engine::Sqlite).isRetryable(error));
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values)
{
    QSqlQuery q(db);
    // PostgreSQL's driver reads a forward-only result row by row off the connection, and the next
    // statement run meanwhile (a look-up inside a loop over rows) discards what was not read yet:
    // there the whole result is fetched at once.
    q.setForwardOnly(db.driverName() != QLatin1String("QPSQL"));
    if (!q.prepare(statement))
        fail(q);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q;
}

QString withoutLoneSurrogates(const QString &s)
{
    if (QStringView(s).isValidUtf16())
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

// Every bound text goes to the database as valid UTF-16.
static void cleanBoundTexts(QSqlQuery &query)
{
    const QVariantList values = query.boundValues();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        if (!QStringView(text).isValidUtf16())
            query.bindValue(i, withoutLoneSurrogates(text));
    }
}

void exec(QSqlQuery &query)
{
    cleanBoundTexts(query);
    if (!query.exec())
        fail(query);
}

QSqlQuery run(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values)
{
    QSqlQuery q = prepare(db, statement, values);
    exec(q);
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values)
{
    QSqlQuery q = run(db, statement, values);
    if (q.next())
        return q.value(0);
    return {};
}

static void requireIdentifier(const QString &name)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!id.match(name).hasMatch())
        throw DbError(failureMessage(), QStringLiteral("not an identifier: ") + name);
}

qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column, const QString &whereColumn,
                  const QVariant &whereValue)
{
    requireIdentifier(table);
    requireIdentifier(column);
    // Kept compiled per connection: every new record asks for its number.
    QString statement = QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table);
    QVariantList values;
    if (!whereColumn.isEmpty()) {
        requireIdentifier(whereColumn);
        statement += QStringLiteral(" WHERE %1 = ?").arg(whereColumn);
        values << whereValue;
    }
    SqliteStatement max(db, statement, SqliteStatement::Reuse::Kept);
    max.bind(values);
    if (!max.next() || max.isNull(0))
        return 1;
    return static_cast<qint64>(std::floor(max.value(0).toDouble())) + 1;
}

QString text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // Every decimal that is stored, so that what is shown is what a save writes back.
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QString text(const QSqlQuery &query, const QString &column) { return text(query.record().value(column)); }

} // namespace Sql
