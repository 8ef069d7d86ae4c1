/*
 * Sends one request built by InternetProbe and waits in a local event loop until the reply
 * finishes or the timer fires, whichever comes first. The answer follows the same status rule
 * InternetProbe uses.
 */
#include "InternetCheck.h"
#include "InternetProbe.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

bool IsInternetReachable(const QString &address, int timeoutMs)
{
    const QNetworkRequest request = InternetProbe::request(address);
    if (!request.url().isValid())
        return false;

    // The system's proxy settings, as a browser on this machine would use them.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished will not signal again, and waiting for it would last the
    // whole timeout. User input is held back while the loop runs.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    bool reachable = false;
    if (reply->isFinished()) {
        reachable = InternetProbe::reachableStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    } else {
        // A reply that is still running means the timer ended the wait, so the request is aborted
        // and counts as unreachable.
        reply->abort();
    }
    reply->deleteLater();
    return reachable;
}
