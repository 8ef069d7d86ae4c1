#include "SqlTransaction.h"
#include "DbError.h"
#include "Sql.h"

#include <QSqlError>
#include <QSqlQuery>

SqlTransaction::SqlTransaction(const QSqlDatabase &db, Mode mode) : m_db(db)
{
    if (mode == Mode::Immediate) {
        // Qt's driver ends any transaction with a plain COMMIT or ROLLBACK, so beginning it here is enough.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw DbError(Sql::failureMessage(), q.lastError().text());
        return;
    }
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
