#pragma once
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;

// The reachability check of IsInternetReachable without waiting: answered() tells, once per
// start(), whether the address answered 200 or 302 within the time allowed. A check in flight is
// dropped without an answer when the probe is destroyed.
class InternetProbe : public QObject
{
    Q_OBJECT
public:
    explicit InternetProbe(QObject *parent = nullptr);
    ~InternetProbe() override;

    // Does nothing while a check is in flight.
    void start(const QString &address, int timeoutMs = 10000);
    bool isRunning() const { return m_reply != nullptr; }

    // The request both checks send (an address without http:// or https:// is asked over plain
    // HTTP); an invalid URL when the address cannot be one.
    static QNetworkRequest request(const QString &address);
    static bool reachableStatus(int httpStatus) { return httpStatus == 200 || httpStatus == 302; }

signals:
    void answered(bool reachable);

private:
    void finish();

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
};
