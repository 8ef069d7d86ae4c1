#include "SoapCall.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// One manager for all calls of the program: connections to the panel are kept open between the
// calls of a send run. Owned by the application object, so it goes before the network stack does.
QNetworkAccessManager *manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return shared;
}
} // namespace

SoapCall::SoapCall(const SmsPanelConfig &config, const QString &path, QObject *parent)
    : QObject(parent), m_config(config), m_path(path)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort(); // finishes the reply with OperationCanceledError
    });
}

SoapCall::~SoapCall() { drop(); }

void SoapCall::start(const QString &operation, const QList<SoapEnvelope::Parameter> &parameters)
{
    if (m_reply)
        return;
    m_operation = operation;
    m_timedOut = false;
    QNetworkRequest request(m_config.url(m_path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + m_config.soapAction(operation).toUtf8() + '"');
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirected POST would be replayed as a GET by some servers: an answer of 3xx is an error here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body = SoapEnvelope::request(m_config.nameSpace, operation, parameters);
    m_reply = manager()->post(request, body);
    connect(m_reply, &QNetworkReply::finished, this, &SoapCall::replyFinished);
    m_timer.start(m_config.timeoutMs);
}

void SoapCall::abort() { drop(); }

void SoapCall::drop()
{
    m_timer.stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void SoapCall::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    m_timer.stop();
    reply->deleteLater();

    SoapOutcome outcome;
    outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_timedOut) {
        outcome.status = SoapOutcome::Timeout;
    } else if (outcome.httpStatus == 0) {
        // No HTTP answer at all: the connection, the name or TLS failed.
        outcome.status = SoapOutcome::Transport;
        outcome.detail = reply->errorString();
    } else {
        // A fault travels with status 500; any other status without a fault is an error page.
        outcome = SoapEnvelope::response(reply->readAll(), m_operation);
        outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (outcome.status != SoapOutcome::Fault && outcome.httpStatus / 100 != 2) {
            outcome.status = SoapOutcome::HttpError;
            outcome.result.clear();
        }
    }
    emit finished(outcome);
}
