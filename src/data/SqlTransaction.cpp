#include "SqlTransaction.h"
#include "DbError.h"
#include "Sql.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QRandomGenerator>
#include <QThread>

#include <QSqlError>
#include <QSqlQuery>

SqlTransaction::SqlTransaction(const QSqlDatabase &db, Mode mode) : m_db(db)
{
    const SqlDialect dialect = SqlDialect::of(m_db);
    if (mode == Mode::Immediate && !dialect.isServer()) {
        // Qt's driver ends any transaction with a plain COMMIT or ROLLBACK, so beginning it here is enough.
        QSqlQuery q(m_db);
        if (!q.exec(dialect.beginWrite()))
            throw DbError(Sql::failureMessage(), q.lastError().text(), dialect.isRetryable(q.lastError()));
        return;
    }
    if (!m_db.transaction())
        throw DbError(Sql::failureMessage(), m_db.lastError().text(), dialect.isRetryable(m_db.lastError()));
    if (mode == Mode::Immediate && dialect.isServer()) {
        try {
            // Kept on the connection: every write takes the lock, and preparing it afresh would
            // cost two more round trips to the server each time.
            SqliteStatement lock(m_db, dialect.writeLock(), SqliteStatement::Reuse::Kept);
            lock.bind({SqlDialect::writeLockKey()});
            lock.next();
        } catch (const DbError &) {
            m_db.rollback();
            m_done = true;
            throw;
        }
    }
}

void SqlTransaction::run(const QSqlDatabase &db, const std::function<void()> &work, int attempts)
{
    const bool retries = SqlDialect::of(db).isServer();
    for (int attempt = 1;; ++attempt) {
        try {
            SqlTransaction transaction(db);
            work();
            transaction.commit();
            return;
        } catch (const DbError &e) {
            if (!retries || !e.retryable() || attempt >= attempts)
                throw;
        }
        // Desks that collided wait apart, so that they do not collide again at once.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 20 * attempt + 5));
    }
}

SqlTransaction::~SqlTransaction()
{
    if (!m_done)
        m_db.rollback();
}

void SqlTransaction::commit()
{
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        m_done = true;
        throw DbError(Sql::failureMessage(), error.text(), SqlDialect::of(m_db).isRetryable(error));
    }
    m_done = true;
}
