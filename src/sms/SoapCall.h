#pragma once
#include "SmsPanelConfig.h"
#include "SoapEnvelope.h"
#include "SoapOutcome.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

// One SOAP request to the SMS panel, posted without waiting: finished() reports the outcome once,
// on the caller's thread. The call gives up after the configured time-out. Destroying the object
// (or abort()) drops a call in flight without a report.
//
// Each call has a connection of its own ("Connection: close") and writes its request exactly
// once: Qt's own HTTP stack re-posts a request by itself when a kept-alive connection closes
// before the answer, and the panel would then send the message twice. The answer is read up to
// kMaxAnswerBytes; a longer one is refused without being read further.
class SoapCall : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

    SoapCall(const SmsPanelConfig &config, const QString &path, QObject *parent = nullptr);
    ~SoapCall() override;

    // POSTs the operation with its parameters; does nothing while a call is in flight.
    void start(const QString &operation, const QList<SoapEnvelope::Parameter> &parameters);
    bool isRunning() const { return m_socket != nullptr; }
    void abort();

signals:
    void finished(const SoapOutcome &outcome);

private:
    void connected();
    void readAnswer();
    void closed();
    void socketError(QAbstractSocket::SocketError error);
    // Whether the answer read so far is whole (nullopt: not yet); a refusal ends the call itself.
    std::optional<bool> answerComplete(bool connectionClosed);
    void end(SoapOutcome outcome);
    void drop();

    SmsPanelConfig m_config;
    QString m_path;
    QString m_operation;
    QByteArray m_request;
    QByteArray m_answer;
    QByteArray m_body;
    int m_httpStatus = 0;
    bool m_written = false;
    QPointer<QAbstractSocket> m_socket;
    QTimer m_timer;
};
