/*
 * Installs a row trigger named fail that aborts matching writes with 'disk', and drops it again in
 * remove() or the destructor; runSchema turns any failed statement into a DbError that names the
 * statement.
 */
#include "FailingWrite.h"
#include "data/Sql.h"
#include "data/DbError.h"
#include "data/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Schema statements run unprepared: PostgreSQL prepares only queries and data changes.
void runSchema(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw DbError(Sql::failureMessage(), q.lastError().text() + QStringLiteral(" [") + statement + QLatin1Char(']'));
}
} // namespace

FailingWrite::FailingWrite(const QSqlDatabase &db, const QString &when, const QString &table, const QString &condition)
    : m_db(db), m_table(table)
{
    // A PostgreSQL trigger must call a function: vx_fail raises when the condition holds,
    // otherwise returns OLD for deletes and NEW for the rest so the write goes through; an empty
    // condition becomes TRUE.
    if (SqlDialect::of(db).isServer()) {
        runSchema(db, QStringLiteral("CREATE OR REPLACE FUNCTION vx_fail() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                    "IF %1 THEN RAISE EXCEPTION 'disk'; END IF; "
                                    "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$")
                         .arg(condition.isEmpty() ? QStringLiteral("TRUE") : condition));
        runSchema(db, QStringLiteral("CREATE TRIGGER fail %1 ON %2 FOR EACH ROW EXECUTE FUNCTION vx_fail()").arg(when, table));
    } else {
        // SQLite takes the condition as a WHEN clause, left out when the condition is empty so
        // that every row fails.
        runSchema(db, QStringLiteral("CREATE TRIGGER fail %1 ON %2 %3 BEGIN SELECT RAISE(ABORT, 'disk'); END")
                         .arg(when, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition));
    }
    m_installed = true;
}

FailingWrite::~FailingWrite()
{
    try {
        remove();
    } catch (...) {
    }
}

void FailingWrite::remove()
{
    if (!m_installed)
        return;
    // Cleared before the drop, so a drop that fails is not tried again by the destructor.
    m_installed = false;
    runSchema(m_db, SqlDialect::of(m_db).isServer() ? QStringLiteral("DROP TRIGGER fail ON %1").arg(m_table)
                                                   : QStringLiteral("DROP TRIGGER fail"));
}
