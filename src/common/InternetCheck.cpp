#include "InternetCheck.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

bool IsInternetReachable(const QString &address, int timeoutMs)
{
    QString target = address.trimmed();
    if (!target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        target.prepend(QStringLiteral("http://"));
    const QUrl url(target);
    if (!url.isValid())
        return false;

    // The system's proxy settings, as a browser on this machine would use them.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("InetURL:/1.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The status code itself is the answer: 302 must not be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    bool reachable = false;
    if (reply->isFinished()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reachable = status == 200 || status == 302;
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return reachable;
}
