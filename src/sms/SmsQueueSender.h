#pragma once
#include "ScheduleSoap.h"
#include "SmsPanelConfig.h"
#include "SoapOutcome.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

// A send run over the SMS queue: every unsent row of SMSList, in SMS_ID order, handed to the SMS
// panel as a message scheduled for its moment, one call at a time and without waiting. A row is
// marked "TRUE" in its own statement as soon as the panel has taken it, so a failure or a killed
// program never loses a row and never sends a handled row again. When every row was handled the
// handled rows are deleted; a failure stops the run there and leaves the rest queued.
class SmsQueueSender : public QObject
{
    Q_OBJECT
public:
    struct Row {
        qint64 rowid = 0;
        qint64 id = 0;
        QString to, message, moment;
    };

    explicit SmsQueueSender(const QSqlDatabase &db, QObject *parent = nullptr);

    // The panel's endpoint; SmsPanelConfig::current() when the run starts unless set.
    void setConfig(const SmsPanelConfig &config) { m_config = config; m_configSet = true; }

    // Reads the settings and the queue and sends the first row. Without a settings row nothing is
    // sent; with the SMS switch off nothing is sent and the queue is kept.
    void start();
    // Drops the call in flight (its row stays queued); no finished() follows.
    void abort();
    bool isRunning() const { return m_running; }

    static QString switchedOffMessage();
    static QString passwordUnreadableMessage();
    static QString skippedMessage(int count);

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
    void deleteSentRows();
    QList<Row> unsentRows() const;

    QSqlDatabase m_db;
    SmsPanelConfig m_config;
    bool m_configSet = false;
    bool m_running = false;
    QList<Row> m_rows;
    int m_next = 0;
    int m_skipped = 0;
    QString m_user, m_password, m_sender;
    QPointer<ScheduleSoap> m_client;
};
