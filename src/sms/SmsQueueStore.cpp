/*
 * Keeps each SMSList row's state in its SMS_Sended text and moves rows between states with UPDATE
 * statements keyed by rowid or by a run's mark. claim(), endRun() and decideUnsure() run in
 * transactions. A send run uses claim, then markHandingOver, then one of markSent, release or
 * markUnsure, then endRun. runsHoldingRows and unsureRows serve recovery and the user's decision.
 * SQLite and a server share the same SQL, except for how a claim mark is matched and how NULL ids
 * sort.
 */
#include "SmsQueueStore.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/SqlTransaction.h"

#include <QRegularExpression>
#include <QSqlQuery>

const QString SmsQueueStore::kUnsure = QStringLiteral("UNSURE");

namespace {
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
// A claim mark: C or P, then a run code. SQLite matches it by GLOB, a server by a regular expression.
const QString kMarkGlob = QStringLiteral("[CP][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z]");
const QString kMarkRegex = QStringLiteral("^[CP][0-9A-Z]{5}$");

// "column is a claim mark" (or, with `negated`, is not), and the pattern to bind for its "?".
QString isMark(const QSqlDatabase &db, const QString &column, bool negated, QVariant *pattern)
{
    const bool server = SqlDialect::of(db).isServer();
    *pattern = server ? kMarkRegex : kMarkGlob;
    if (server)
        return column + (negated ? QStringLiteral(" !~ ?") : QStringLiteral(" ~ ?"));
    return column + (negated ? QStringLiteral(" NOT GLOB ?") : QStringLiteral(" GLOB ?"));
}

// The queue's order: by SMS_ID, NULL first as SQLite orders it, then as stored.
QString queueOrder(const QSqlDatabase &db)
{
    // rowid breaks ties among equal SMS_IDs, which old files may hold, so both lists come out in
    // the same order each time.
    return QStringLiteral(" ORDER BY ") + SqlDialect::of(db).upNullsFirst(QStringLiteral("SMS_ID")) + QStringLiteral(", rowid");
}

// With a five-character code, each mark is six characters, the column's width.
QString claimed(const QString &code) { return QLatin1Char('C') + code; }
QString handingOver(const QString &code) { return QLatin1Char('P') + code; }
} // namespace

bool SmsQueueStore::isRunCode(const QString &code)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Z]{5}$"));
    // The code must be exactly five of 0-9 and A-Z: "A1B2C" passes, while "a1b2c" and "A1B2" do
    // not.
    return re.match(code).hasMatch();
}

qint64 SmsQueueStore::countUnsent() const
{
    // Claimed and UNSURE rows count as unsent. A NULL flag makes the comparison unknown, so such a
    // row is not counted.
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM SMSList WHERE SMS_Sended <> ?"), {kTrue}).toLongLong();
}

QList<SmsQueueStore::Row> SmsQueueStore::claim(const QString &runCode)
{
    Q_ASSERT(isRunCode(runCode));
    QList<Row> rows;
    SqlTransaction tx(m_db);
    QVariant pattern;
    const QString notMark = isMark(m_db, QStringLiteral("SMS_Sended"), true, &pattern);
    // One UPDATE moves every queued row to this run's C mark. TRUE, UNSURE and any other run's C
    // or P mark are left alone, so runs claiming at the same time take different rows.
    Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE SMS_Sended <> ? AND SMS_Sended <> ? AND ") + notMark,
             {claimed(runCode), kTrue, kUnsure, pattern});
    // The rows are read back inside the same transaction, by this run's mark, so the list holds
    // what carries that mark at commit.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT rowid, SMS_ID, SMS_To, SMS_Message, SMS_Date FROM SMSList "
                                          "WHERE SMS_Sended = ?") + queueOrder(m_db),
                           {claimed(runCode)});
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()});
    tx.commit();
    return rows;
}

bool SmsQueueStore::markHandingOver(qint64 rowid, const QString &runCode)
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE rowid = ? AND SMS_Sended = ?"),
                           {handingOver(runCode), rowid, claimed(runCode)});
    // The update is conditioned on the C mark. If endRun or recovery has moved the row, no row
    // changes and the caller sends nothing.
    return q.numRowsAffected() == 1;
}

void SmsQueueStore::markSent(qint64 rowid)
{
    Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE rowid = ?"), {kTrue, rowid});
}

void SmsQueueStore::release(qint64 rowid)
{
    Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE rowid = ?"), {kFalse, rowid});
}

void SmsQueueStore::markUnsure(qint64 rowid)
{
    Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE rowid = ?"), {kUnsure, rowid});
}

void SmsQueueStore::endRun(const QString &runCode)
{
    SqlTransaction tx(m_db);
    // Both updates commit together, so no reader sees a run with only part of its rows returned.
    Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE SMS_Sended = ?"), {kFalse, claimed(runCode)});
    Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE SMS_Sended = ?"), {kUnsure, handingOver(runCode)});
    tx.commit();
}

QStringList SmsQueueStore::runsHoldingRows() const
{
    QStringList codes;
    QVariant pattern;
    const QString mark = isMark(m_db, QStringLiteral("SMS_Sended"), false, &pattern);
    // substr from the second character strips the C or P, so a run holding both marks yields one
    // code.
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT DISTINCT substr(SMS_Sended, 2) FROM SMSList WHERE ") + mark, {pattern});
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QList<SmsQueueStore::Row> SmsQueueStore::unsureRows() const
{
    QList<Row> rows;
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT rowid, SMS_ID, SMS_To, SMS_Message, SMS_Date FROM SMSList "
                                          "WHERE SMS_Sended = ?") + queueOrder(m_db),
                           {kUnsure});
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()});
    return rows;
}

void SmsQueueStore::decideUnsure(const QList<qint64> &rowids, bool resend)
{
    SqlTransaction tx(m_db);
    for (qint64 rowid : rowids)
        Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE rowid = ? AND SMS_Sended = ?"),
                 {resend ? kFalse : kTrue, rowid, kUnsure});
    tx.commit();
}

void SmsQueueStore::deleteSent()
{
    // Every TRUE row goes, whichever run marked it.
    Sql::run(m_db, QStringLiteral("DELETE FROM SMSList WHERE SMS_Sended = ?"), {kTrue});
}
