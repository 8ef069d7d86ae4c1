#pragma once
#include "ScheduleSoap.h"
#include "SmsPanelConfig.h"
#include "SmsQueueStore.h"
#include "SmsRunLock.h"
#include "SoapOutcome.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// A send run over the SMS queue: the run claims every queued row of SMSList in one transaction
// (so a second desk sending at the same time takes none of them), then hands them to the SMS panel
// in SMS_ID order, one call at a time and without waiting, each as a message scheduled for its
// moment. Before a request leaves, its row is marked as being handed over in its own commit; when
// the panel has taken it, the row is marked "TRUE". A row whose run died in between is never sent
// again by itself: the next run finds it "UNSURE" and the user decides. When every row was handled
// the handled rows are deleted; a failure stops the run there and gives the rest back to the queue.
class SmsQueueSender : public QObject
{
    Q_OBJECT
public:
    using Row = SmsQueueStore::Row;

    explicit SmsQueueSender(const QSqlDatabase &db, QObject *parent = nullptr);
    ~SmsQueueSender() override;

    // The panel's endpoint; SmsPanelConfig::current() when the run starts unless set.
    void setConfig(const SmsPanelConfig &config) { m_config = config; m_configSet = true; }

    // Takes back the rows of runs that are over (their program ended or died): claimed rows return
    // to the queue, a row that was being handed over becomes "UNSURE". Returns the unsure rows.
    static QList<Row> recoverAbandonedRuns(const QSqlDatabase &db);

    // Reads the settings, claims the queue and sends the first row. Without a settings row nothing
    // is sent; with the SMS switch off nothing is sent and the queue is kept.
    void start();
    // Drops the call in flight (its row becomes unsure: it may have reached the panel); the rest
    // goes back to the queue. No finished() follows.
    void abort();
    bool isRunning() const { return m_running; }

    static QString switchedOffMessage();
    static QString passwordUnreadableMessage();
    static QString skippedMessage(int count);
    static QString unsureMessage(const QList<Row> &rows);

signals:
    void progress(int handled, int total);
    // Empty message: the run went through and nothing needs telling; otherwise what the user
    // should know (why the run stopped, or which rows were kept back).
    void finished(const QString &message);

private:
    void sendNext();
    void rowAnswered(const SoapOutcome &outcome);
    void stopAt(const QString &reason);
    void finish(const QString &message);
    void endRun();

    QSqlDatabase m_db;
    SmsPanelConfig m_config;
    bool m_configSet = false;
    bool m_running = false;
    QList<Row> m_rows;
    int m_next = 0;
    int m_skipped = 0;
    QString m_user, m_password, m_sender;
    QPointer<ScheduleSoap> m_client;
    std::unique_ptr<SmsRunLock> m_lock;
};
