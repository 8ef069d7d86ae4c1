#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The queue of SMS messages waiting for the SMS panel (table SMSList).
//
// SMS_Sended tells where a row is; every value fits the column's six characters:
//   "FALSE"            queued (any other text but the ones below counts as queued too)
//   "C" + run code     claimed by a send run, not yet handed to the panel
//   "P" + run code     being handed to the panel by that run: the request may have reached it
//   "UNSURE"           was being handed over when its run died: the user decides (resend or sent)
//   "TRUE"             taken by the panel
// A run code is five characters of 0-9 and A-Z. A run claims all queued rows in one statement,
// so two desks sending at the same time never send the same row.
class SmsQueueStore
{
public:
    struct Row {
        qint64 rowid = 0; // SMS_ID is not unique in old files; rowid names exactly one row
        qint64 id = 0;
        QString to, message, moment;
    };

    static const QString kUnsure;
    // Whether `code` can be a run code.
    static bool isRunCode(const QString &code);

    explicit SmsQueueStore(const QSqlDatabase &db) : m_db(db) {}
    // Rows not yet taken by the panel (queued, claimed or unsure); rows whose flag is empty are not counted.
    qint64 countUnsent() const;

    // Marks every queued row as claimed by the run and returns them in SMS_ID order.
    QList<Row> claim(const QString &runCode);
    // Claimed -> being handed over, committed before the request leaves; false when the row is no
    // longer this run's (nothing is sent then).
    bool markHandingOver(qint64 rowid, const QString &runCode);
    void markSent(qint64 rowid);
    // Back to the queue: the panel surely did not take it.
    void release(qint64 rowid);
    void markUnsure(qint64 rowid);
    // Ends a run: its claimed rows go back to the queue, a row it was handing over becomes unsure.
    void endRun(const QString &runCode);
    // The run codes that hold rows (claimed or being handed over).
    QStringList runsHoldingRows() const;

    QList<Row> unsureRows() const;
    // The user's decision on unsure rows: resend puts them back in the queue, otherwise they count as sent.
    void decideUnsure(const QList<qint64> &rowids, bool resend);

    // Removes the rows taken by the panel.
    void deleteSent();

private:
    QSqlDatabase m_db;
};
