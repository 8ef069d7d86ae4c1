#pragma once
#include "SmsPanelConfig.h"
#include "SoapEnvelope.h"
#include "SoapOutcome.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

// One SOAP request to the SMS panel, posted without waiting: finished() reports the outcome once,
// on the caller's thread. The call gives up after the configured time-out. Destroying the object
// (or abort()) drops a call in flight without a report.
class SoapCall : public QObject
{
    Q_OBJECT
public:
    SoapCall(const SmsPanelConfig &config, const QString &path, QObject *parent = nullptr);
    ~SoapCall() override;

    // POSTs the operation with its parameters; does nothing while a call is in flight.
    void start(const QString &operation, const QList<SoapEnvelope::Parameter> &parameters);
    bool isRunning() const { return m_reply != nullptr; }
    void abort();

signals:
    void finished(const SoapOutcome &outcome);

private:
    void replyFinished();
    void drop();

    SmsPanelConfig m_config;
    QString m_path;
    QString m_operation;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_timedOut = false;
};
