/*
 * Tests the blocking IsInternetReachable call and the asynchronous InternetProbe against a local
 * server that answers with a chosen status. Both must treat 200 and 302 as reachable and treat
 * 301, 404 and 500 as not. Silence, a closed port and an address with nothing after the scheme
 * must also count as not reachable. Each request must be a GET carrying the text InetURL:/1.0.
 */
#include "common/InternetCheck.h"
#include "common/InternetProbe.h"

#include <QSignalSpy>

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A one-line HTTP server that answers every request with a fixed status and records the request.
class FixedStatusServer : public QTcpServer
{
public:
    explicit FixedStatusServer(int status) : m_status(status)
    {
        // Each connection's bytes pile up in request until the blank line that ends the headers
        // arrives; then one reply with no body is written and the connection is closed.
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                request += s->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                // Redirect statuses carry a Location header, so the reply looks like a real
                // redirect.
                const QByteArray location = (m_status / 100 == 3) ? "Location: http://127.0.0.1:1/elsewhere\r\n" : "";
                s->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\n" + location +
                         "Content-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        });
        // Listens on any free local port; the tests read it back with serverPort.
        listen(QHostAddress::LocalHost);
    }
    // All bytes received so far, from every connection.
    QByteArray request;

private:
    int m_status;
};

class InternetCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void statusDecides_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("302") << 302 << true;
        QTest::newRow("301") << 301 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }
    void statusDecides()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        FixedStatusServer server(status);
        QVERIFY(server.isListening());
        // Without a scheme the plain HTTP prefix is put in front.
        const QString address = QStringLiteral("127.0.0.1:%1/check").arg(server.serverPort());
        QCOMPARE(IsInternetReachable(address, 5000), reachable);
        // The path in the address reaches the server unchanged.
        QVERIFY(server.request.startsWith("GET /check HTTP/1.1"));
        QVERIFY(server.request.contains("InetURL:/1.0"));
    }

    // The check that does not wait answers by the same rules.
    void probeAnswersAlike_data() { statusDecides_data(); }
    void probeAnswersAlike()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        FixedStatusServer server(status);
        InternetProbe probe;
        QSignalSpy answered(&probe, &InternetProbe::answered);
        probe.start(QStringLiteral("127.0.0.1:%1/check").arg(server.serverPort()), 5000);
        // start returns at once with the probe still running, and the answer comes later through
        // the answered signal.
        QVERIFY(probe.isRunning());
        QVERIFY(answered.wait(5000));
        // The first argument of the first emission is the verdict.
        QCOMPARE(answered.constFirst().constFirst().toBool(), reachable);
        QVERIFY(server.request.contains("InetURL:/1.0"));
        QVERIFY(!probe.isRunning());
    }

    // A server that never answers is out of reach once the time allowed has passed.
    void probeGivesUpOnSilence()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        InternetProbe probe;
        QSignalSpy answered(&probe, &InternetProbe::answered);
        // The silent server accepts the connection but never replies, so only the 200 ms limit
        // ends the wait.
        probe.start(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), 200);
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.constFirst().constFirst().toBool(), false);

        probe.start(QStringLiteral("http://"), 200); // no address at all
        QVERIFY(answered.wait(5000));
        // constLast reads the second emission, the one from the second start.
        QCOMPARE(answered.constLast().constFirst().toBool(), false);
    }

    void capitalSchemeIsKept()
    {
        FixedStatusServer server(200);
        QVERIFY(IsInternetReachable(QStringLiteral("HTTP://127.0.0.1:%1/").arg(server.serverPort()), 5000));
    }

    void noServerIsNotReachable()
    {
        // Takes the port of a server that closes again when the block ends, so nothing listens
        // there afterwards.
        quint16 port;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        QVERIFY(!IsInternetReachable(QStringLiteral("http://127.0.0.1:%1/").arg(port), 3000));
        QVERIFY(!IsInternetReachable(QStringLiteral("http://"), 3000));
    }
};

QTEST_GUILESS_MAIN(InternetCheckTest)
#include "tst_internet.moc"
