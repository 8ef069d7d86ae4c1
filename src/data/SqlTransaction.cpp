#include "SqlTransaction.h"
#include "DbError.h"
#include "Sql.h"

#include <QSqlError>

SqlTransaction::SqlTransaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.transaction())
        throw DbError(Sql::failureMessage(), m_db.lastError().text());
}

SqlTransaction::~SqlTransaction()
{
    if (!m_done)
        m_db.rollback();
}

void SqlTransaction::commit()
{
    if (!m_db.commit()) {
        const QString detail = m_db.lastError().text();
        m_db.rollback();
        m_done = true;
        throw DbError(Sql::failureMessage(), detail);
    }
    m_done = true;
}
