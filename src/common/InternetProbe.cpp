/*
 * Runs one check at a time. start() builds the request, sends it and starts the timer. When the
 * time runs out, the timer aborts the reply, which then finishes too. Either way finish() runs
 * once: it clears m_reply, stops the timer and emits answered. m_reply is a QPointer, so it reads
 * null if the reply is deleted elsewhere.
 */
#include "InternetProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QUrl>

InternetProbe::InternetProbe(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // finishes without a status: unreachable
    });
}

InternetProbe::~InternetProbe()
{
    // The reply is disconnected before the abort, so its finished signal never reaches finish()
    // and a probe being destroyed emits no answer.
    if (QNetworkReply *reply = m_reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

QNetworkRequest InternetProbe::request(const QString &address)
{
    QString target = address.trimmed();
    if (!target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        target.prepend(QStringLiteral("http://"));
    const QUrl url(target);
    if (!url.isValid() || url.host().isEmpty())
        return QNetworkRequest(QUrl());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("InetURL:/1.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The status code itself is the answer: 302 must not be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void InternetProbe::start(const QString &address, int timeoutMs)
{
    // Calling start() again while m_reply is set is ignored; the running check keeps its answer.
    if (m_reply)
        return;
    const QNetworkRequest req = request(address);
    if (!req.url().isValid()) {
        // Answered from the event loop, as every other answer is.
        QTimer::singleShot(0, this, [this] { emit answered(false); });
        return;
    }
    // The system's proxy settings, as a browser on this machine would use them.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_reply = m_manager->get(req);
    connect(m_reply, &QNetworkReply::finished, this, &InternetProbe::finish);
    m_timer.start(timeoutMs);
}

void InternetProbe::finish()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // m_reply is cleared first, so isRunning() is already false and a new start() is accepted by
    // the time answered is emitted.
    m_reply = nullptr;
    m_timer.stop();
    // An aborted or failed reply has no status, so toInt() gives 0, which is not a reachable
    // status.
    const bool reachable = reachableStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    reply->deleteLater();
    emit answered(reachable);
}
