/*
 * Shared write logic for tables keyed by a user-typed whole-number code. Each method first parses
 * the code with MasterCodes, and a code that fails to parse ends the call before any SQL runs.
 * Checks and writes then run inside one SqlTransaction, which is committed only after every step
 * has returned. Table and column names are placed into the SQL text, and codes are always bound as
 * parameters.
 */
#include "CodedTable.h"
#include "MasterCodes.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"

bool CodedTable::exists(const QString &code) const
{
    const auto number = MasterCodes::parse(code);
    return number && Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(m_table, m_codeColumn),
                                 {*number})
                         .isValid();
}

qint64 CodedTable::nextCode() const { return Sql::nextNumber(m_db, m_table, m_codeColumn); }

SaveOutcome CodedTable::add(const QString &code, const Insert &insert)
{
    const auto number = MasterCodes::parse(code);
    if (!number)
        return SaveOutcome::InvalidCode;
    SqlTransaction transaction(m_db);
    // The duplicate check runs inside the same transaction as insert, so the check and the write
    // are done together.
    if (exists(code))
        return SaveOutcome::DuplicateCode;
    insert(*number);
    transaction.commit();
    return SaveOutcome::Saved;
}

SaveOutcome CodedTable::replace(const QString &oldCode, const QString &code, const Insert &insert)
{
    const auto number = MasterCodes::parse(code);
    const auto old = MasterCodes::parse(oldCode);
    if (!number || !old)
        return SaveOutcome::InvalidCode;
    SqlTransaction transaction(m_db);
    // An unchanged code skips the duplicate check, because the row found would be the one being
    // replaced; for example, oldCode "7" with code "7" deletes and reinserts under 7.
    if (*number != *old && exists(code))
        return SaveOutcome::DuplicateCode;
    // Every row under the old code is deleted before insert writes the new record.
    removeNumber(*old);
    insert(*number);
    transaction.commit();
    return SaveOutcome::Saved;
}

void CodedTable::remove(const QString &code)
{
    const auto number = MasterCodes::parse(code);
    // A code that does not parse is ignored, and no transaction is opened.
    if (!number)
        return;
    SqlTransaction transaction(m_db);
    removeNumber(*number);
    transaction.commit();
}

void CodedTable::removeNumber(qint64 code)
{
    Sql::run(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_codeColumn), {code});
}
