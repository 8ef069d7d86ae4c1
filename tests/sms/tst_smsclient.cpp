/*
 * Tests the two SOAP clients, ScheduleSoap and SendSoap, together with SmsPanelConfig, against a
 * local SoapTestServer. Each test starts one call, and outcomeOf then waits for the client's
 * single finished signal and takes the SoapOutcome it carries. The status, result, requestSent and
 * message() of that outcome are compared with what the server recorded, down to the exact request
 * bytes. The tests also cover the pure text helpers (SendResultText, parseCredit, CreditText) and
 * the parsing and saving of the panel address and ini file, which need no server.
 */
#include "SoapTestServer.h"
#include "sms/ScheduleSoap.h"
#include "sms/SendSoap.h"
#include "sms/SmsPanelConfig.h"
#include "sms/SoapCall.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Declaring these types lets QSignalSpy store the outcome argument and lets the data tables hold
// Status columns.
Q_DECLARE_METATYPE(SoapOutcome)
Q_DECLARE_METATYPE(SoapOutcome::Status)

namespace {
// Waits for the one outcome of a client.
template <class Client>
SoapOutcome outcomeOf(Client &client, int timeoutMs = 8000)
{
    // The spy is attached only after the caller has started the call. It can therefore catch only
    // a finished signal that is emitted after control returns to the event loop, and that includes
    // the NoAddress case.
    QSignalSpy spy(&client, &Client::finished);
    // A missing signal is turned into an Aborted outcome, so the test fails on a status comparison
    // instead of reading from an empty spy.
    if (!spy.wait(timeoutMs))
        return SoapOutcome::failed(SoapOutcome::Aborted);
    // The outcome is the first argument of the first emission.
    return spy.constFirst().constFirst().template value<SoapOutcome>();
}

// 09:30 on 1405/09/22 in Tehran's standard time, whatever this machine's zone.
QDateTime tehranMoment() { return QDateTime(QDate(2026, 12, 13), QTime(9, 30), Qt::OffsetFromUTC, 12600); }
} // namespace

class SmsClientTest : public QObject
{
    Q_OBJECT
private slots:
    // Registers the outcome type at run time so the spy can keep it as a QVariant.
    void initTestCase() { qRegisterMetaType<SoapOutcome>(); }

    // The whole request as the panel receives it: path, headers and body to the byte. Texts that
    // are not plain (quotes, markup, a line feed, a control character) must arrive as typed.
    void addScheduleRequestIsExact()
    {
        SoapTestServer server;
        ScheduleSoap client(server.config(), nullptr);
        // The password and text contain every XML-special character, a line feed, and the control
        // character \x01.
        client.AddSchedule(QStringLiteral("shop"), QStringLiteral("p<&>\"'"), QStringLiteral("09121234567"),
                           QStringLiteral("3000123"), QStringLiteral("قسط \"۳\" <فوری> & مهم\nباتشکر\x01"), false,
                           tehranMoment());
        const SoapOutcome outcome = outcomeOf(client);
        QCOMPARE(outcome.status, SoapOutcome::Ok);
        QCOMPARE(outcome.result, QStringLiteral("7001"));

        QCOMPARE(server.requests.size(), 1);
        const SoapTestServer::Request &r = server.requests.constFirst();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/post/Schedule.asmx"));
        // The SOAPAction header is the namespace followed by the operation name, wrapped in double
        // quotes.
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"http://tempuri.org/AddSchedule\""));
        QCOMPARE(r.headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
        // In the expected body, &, <, > and " are escaped, the apostrophe is left as it is, the
        // line feed is kept, and \x01 does not appear at all. The body ends with a newline.
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<soap:Body><AddSchedule xmlns=\"http://tempuri.org/\">"
            "<username>shop</username><password>p&lt;&amp;&gt;&quot;'</password>"
            "<to>09121234567</to><from>3000123</from>"
            "<text>قسط &quot;۳&quot; &lt;فوری&gt; &amp; مهم\nباتشکر</text>"
            "<isflash>false</isflash><scheduleDateTime>2026-12-13T09:30:00+03:30</scheduleDateTime>"
            "<period>Once</period></AddSchedule></soap:Body></soap:Envelope>\n");
        QCOMPARE(QString::fromUtf8(r.body), expected);
        // And read back by an XML reader, the texts are the ones given.
        QCOMPARE(r.parameter("password"), QStringLiteral("p<&>\"'"));
        // The text read back has its line feed but not the control character.
        QCOMPARE(r.parameter("text"), QStringLiteral("قسط \"۳\" <فوری> & مهم\nباتشکر"));
    }

    void emptyReceiverStillGoesOut()
    {
        SoapTestServer server;
        ScheduleSoap client(server.config(), nullptr);
        // An empty receiver is not refused on the client side. It goes out as an empty element.
        client.AddSchedule("u", "p", QString(), "300", "x", false, tehranMoment());
        QVERIFY(outcomeOf(client).ok());
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests[0].body.contains("<to></to>"));
    }

    void sendServiceOperations()
    {
        SoapTestServer server;
        SendSoap client(server.config(), nullptr);
        client.SendSimpleSMS2("shop", "secret", "09121234567", "3000123", "آزمایش", true);
        SoapOutcome outcome = outcomeOf(client);
        QVERIFY(outcome.ok());
        // The server's default reply for the send is a 20-digit message id, and its default reply
        // for the credit is 125000.6.
        QCOMPARE(outcome.result, QStringLiteral("12345678901234567890"));
        client.GetCredit("shop", "secret");
        outcome = outcomeOf(client);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.result, QStringLiteral("125000.6"));

        QCOMPARE(server.requests.size(), 2);
        const SoapTestServer::Request &send = server.requests[0], &credit = server.requests[1];
        QCOMPARE(send.path, QByteArray("/post/Send.asmx"));
        QCOMPARE(send.headers.value("soapaction"), QByteArray("\"http://tempuri.org/SendSimpleSMS2\""));
        QCOMPARE(send.operation(), QStringLiteral("SendSimpleSMS2"));
        // The parameters must appear in this order.
        QCOMPARE(send.parameterNames(), (QStringList{"username", "password", "to", "from", "text", "isflash"}));
        QCOMPARE(send.parameter("isflash"), QStringLiteral("true"));
        QCOMPARE(send.parameter("text"), QStringLiteral("آزمایش"));
        QCOMPARE(credit.path, QByteArray("/post/Send.asmx"));
        QCOMPARE(credit.headers.value("soapaction"), QByteArray("\"http://tempuri.org/GetCredit\""));
        QCOMPARE(credit.parameterNames(), (QStringList{"username", "password"}));
        QCOMPARE(credit.parameter("password"), QStringLiteral("secret"));
    }

    void theNamespaceComesFromTheConfiguration()
    {
        SoapTestServer server;
        SmsPanelConfig config = server.config();
        // The SOAPAction is built as the namespace with the operation name appended, with no
        // separator added, so the namespace keeps its own trailing slash.
        config.nameSpace = QStringLiteral("urn:panel/");
        SendSoap client(config, nullptr);
        client.GetCredit("u", "p");
        // The answer is in another namespace, which the reader does not mind.
        QVERIFY(outcomeOf(client).ok());
        QCOMPARE(server.requests[0].headers.value("soapaction"), QByteArray("\"urn:panel/GetCredit\""));
        QVERIFY(server.requests[0].body.contains("<GetCredit xmlns=\"urn:panel/\">"));
    }

    void failuresReachTheCaller_data()
    {
        // The reply codes mean: 0 a fault, 1 an HTML page with status 500, 2 an HTML page with
        // status 200, 3 plain text, 4 a result for another operation, 5 silence.
        QTest::addColumn<int>("reply"); // 0 fault, 1 HTML 500, 2 HTML 200, 3 no XML, 4 no result, 5 silence
        QTest::addColumn<SoapOutcome::Status>("status");
        QTest::addColumn<QString>("inMessage");
        QTest::newRow("SOAP fault") << 0 << SoapOutcome::Fault << QStringLiteral("Server was unable to process request");
        QTest::newRow("HTML error page") << 1 << SoapOutcome::HttpError << QStringLiteral("کد 500");
        // A 200 status alone does not make a reply good. An HTML body is Unreadable, whereas the
        // same page with 500 is an HttpError.
        QTest::newRow("HTML page with 200") << 2 << SoapOutcome::Unreadable << QStringLiteral("قابل خواندن نیست");
        QTest::newRow("not XML") << 3 << SoapOutcome::Unreadable << QStringLiteral("قابل خواندن نیست");
        // A result element named for a different operation is not taken as the answer.
        QTest::newRow("no result element") << 4 << SoapOutcome::Unreadable << QStringLiteral("قابل خواندن نیست");
        QTest::newRow("no answer in time") << 5 << SoapOutcome::Timeout << QStringLiteral("در زمان مقرر پاسخ نداد");
    }
    void failuresReachTheCaller()
    {
        QFETCH(int, reply);
        QFETCH(SoapOutcome::Status, status);
        QFETCH(QString, inMessage);
        SoapTestServer server;
        server.setHandler([reply](const SoapTestServer::Request &) {
            switch (reply) {
            case 0: return SoapTestServer::fault("Server was unable to process request. ---> bad user");
            case 1: return SoapTestServer::htmlPage(500);
            case 2: return SoapTestServer::htmlPage(200);
            case 3: {
                SoapTestServer::Reply r;
                r.body = "OK 7001";
                return r;
            }
            case 4: return SoapTestServer::result("SomethingElse", "1");
            default: return SoapTestServer::silence();
            }
        });
        // A 300 ms time-out keeps the silence row short.
        ScheduleSoap client(server.config(300), nullptr);
        client.AddSchedule("u", "p", "09121234567", "300", "x", false, tehranMoment());
        const SoapOutcome outcome = outcomeOf(client);
        QCOMPARE(outcome.status, status);
        // No failure carries a partial result.
        QVERIFY(outcome.result.isEmpty());
        QVERIFY2(outcome.message().contains(inMessage), qPrintable(outcome.message()));
    }

    // A panel that hangs up or floods: the request went out exactly once (nothing posts it again
    // by itself), and a flood is refused after at most 1 MB, whether its length is announced or not.
    void hostilePanels_data()
    {
        // The kinds are: 0 the server closes without answering, 1 a 50 MB reply with its length
        // announced, 2 a 50 MB reply that runs until the connection closes.
        QTest::addColumn<int>("kind"); // 0 hang up, 1 50 MB announced, 2 50 MB until the close
        QTest::addColumn<SoapOutcome::Status>("status");
        QTest::newRow("closed without an answer") << 0 << SoapOutcome::Transport;
        QTest::newRow("50 MB with its length") << 1 << SoapOutcome::TooLarge;
        QTest::newRow("50 MB without a length") << 2 << SoapOutcome::TooLarge;
    }
    void hostilePanels()
    {
        QFETCH(int, kind);
        QFETCH(SoapOutcome::Status, status);
        SoapTestServer server;
        server.setHandler([kind](const SoapTestServer::Request &r) {
            if (kind == 0)
                return SoapTestServer::hangUp();
            SoapTestServer::Reply big = SoapTestServer::result(r.operation(), "7001");
            big.padding = 50 * 1024 * 1024;
            // Only kind 1 announces a length, so the size check must hold both with and without
            // one.
            big.withLength = kind == 1;
            return big;
        });
        ScheduleSoap client(server.config(5000), nullptr);
        client.AddSchedule("u", "p", "09121234567", "300", "x", false, tehranMoment());
        const SoapOutcome outcome = outcomeOf(client);
        QCOMPARE(outcome.status, status);
        // In every kind the request reached the server before the failure, so the caller cannot
        // assume that the message was not delivered.
        QVERIFY(outcome.requestSent);
        QVERIFY(outcome.result.isEmpty());
        QVERIFY(!outcome.message().isEmpty());
        QTest::qWait(300); // room for a second post, were one to come
        QCOMPARE(server.posts().size(), 1);
    }

    // An answer exactly at the bound is still read.
    void anAnswerOfOneMegabyteIsRead()
    {
        SoapTestServer server;
        server.setHandler([](const SoapTestServer::Request &r) {
            SoapTestServer::Reply reply = SoapTestServer::result(r.operation(), "7001");
            // The padding makes the reply exactly kMaxAnswerBytes long, for example a 400-byte
            // body plus a padding of the bound minus 400, so only replies longer than the bound
            // are refused.
            reply.padding = SoapCall::kMaxAnswerBytes - reply.body.size();
            return reply;
        });
        ScheduleSoap client(server.config(5000), nullptr);
        client.AddSchedule("u", "p", "09121234567", "300", "x", false, tehranMoment());
        const SoapOutcome outcome = outcomeOf(client);
        QCOMPARE(outcome.status, SoapOutcome::Ok);
        QCOMPARE(outcome.result, QStringLiteral("7001"));
    }

    void noServerIsATransportError()
    {
        quint16 port;
        {
            // The probe takes a free local port and releases it when the scope ends, so nothing
            // should be listening on that port when the client connects.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        SmsPanelConfig config;
        config.scheme = QStringLiteral("http");
        config.host = QStringLiteral("127.0.0.1");
        config.port = port;
        SendSoap client(config, nullptr);
        client.GetCredit("u", "p");
        const SoapOutcome outcome = outcomeOf(client);
        QCOMPARE(outcome.status, SoapOutcome::Transport);
        // When the connection is never made, requestSent stays false.
        QVERIFY(!outcome.requestSent); // nothing left: the message surely did not reach a panel
        QVERIFY(outcome.message().contains(QStringLiteral("ارتباط با سامانه پیامکی برقرار نشد")));
    }

    // Without a chosen panel nothing leaves the computer, and the caller is told why in Persian.
    void noAddressIsToldNotSent()
    {
        // A default configuration has no address, so nothing is posted.
        SendSoap client(SmsPanelConfig(), nullptr);
        client.GetCredit("u", "p");
        const SoapOutcome outcome = outcomeOf(client);
        QCOMPARE(outcome.status, SoapOutcome::NoAddress);
        QVERIFY(!outcome.requestSent);
        QCOMPARE(outcome.message(), SmsPanelConfig::missingAddressMessage());
    }

    void panelAddressAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty expected address with a valid result means no panel is set, and "-" means
        // withAddress returns nullopt.
        QTest::addColumn<QString>("address"); // empty with valid: no panel; "-": refused
        // Surrounding spaces are trimmed and https is added when no scheme is typed.
        QTest::newRow("bare host") << " sms.example.com " << "https://sms.example.com";
        // The trailing slash is dropped and the port is kept.
        QTest::newRow("http with port") << "http://sms.example.com:8080/" << "http://sms.example.com:8080";
        // The scheme and the host are lower-cased.
        QTest::newRow("upper-case scheme") << "HTTPS://Sms.Example.com" << "https://sms.example.com";
        // An empty entry is accepted and clears the address.
        QTest::newRow("empty clears") << "" << "";
        // A path, a non-HTTP scheme, credentials, a query, a port above 65535 and an inner space
        // are each refused.
        QTest::newRow("a path") << "https://sms.example.com/post/Send.asmx" << "-";
        QTest::newRow("other scheme") << "ftp://sms.example.com" << "-";
        QTest::newRow("a password in it") << "https://user:pw@sms.example.com" << "-";
        QTest::newRow("a query") << "sms.example.com?x=1" << "-";
        QTest::newRow("bad port") << "sms.example.com:99999" << "-";
        QTest::newRow("spaces inside") << "sms example.com" << "-";
    }
    void panelAddressAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        SmsPanelConfig base;
        // A field other than the address is set, to show that withAddress keeps the rest of the
        // configuration.
        base.nameSpace = QStringLiteral("urn:kept/");
        const std::optional<SmsPanelConfig> c = SmsPanelConfig::withAddress(base, typed);
        QCOMPARE(c.has_value(), address != QLatin1String("-"));
        if (!c)
            return;
        QCOMPARE(c->address(), address);
        QCOMPARE(c->hasAddress(), !address.isEmpty());
        QCOMPARE(c->nameSpace, QStringLiteral("urn:kept/"));
    }

    // The address written by the settings is read back, and the file's other keys survive.
    void panelAddressIsSaved()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sms-panel.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file has a namespace and a time-out but no address, so the test can check that
        // saving the address leaves those keys alone.
        f.write("[SmsPanel]\nNamespace=urn:x/\nTimeoutSeconds=12\n");
        f.close();
        const std::optional<SmsPanelConfig> c =
            SmsPanelConfig::withAddress(SmsPanelConfig::fromIni(file), QStringLiteral("http://sms.example.com:8080"));
        QVERIFY(c);
        QVERIFY(SmsPanelConfig::saveAddress(file, *c));
        const SmsPanelConfig back = SmsPanelConfig::fromIni(file);
        QCOMPARE(back.url("/post/Send.asmx").toString(), QStringLiteral("http://sms.example.com:8080/post/Send.asmx"));
        QCOMPARE(back.nameSpace, QStringLiteral("urn:x/"));
        // TimeoutSeconds=12 is read as 12000 ms.
        QCOMPARE(back.timeoutMs, 12000);
        // Cleared again: no panel, and no port left behind.
        QVERIFY(SmsPanelConfig::saveAddress(file, *SmsPanelConfig::withAddress(back, QString())));
        QVERIFY(!SmsPanelConfig::fromIni(file).hasAddress());
        QCOMPARE(SmsPanelConfig::fromIni(file).port, -1);
    }

    // A client dropped with its call in flight reports nothing afterwards.
    void abortedCallStaysSilent()
    {
        SoapTestServer server;
        server.setHandler([](const SoapTestServer::Request &) { return SoapTestServer::silence(); });
        // A 200 ms time-out, so the later 400 ms wait outlasts it.
        SendSoap client(server.config(200), nullptr);
        QSignalSpy spy(&client, &SendSoap::finished);
        client.GetCredit("u", "p");
        // Waits until the request has actually reached the server, so that the abort hits a call
        // in flight.
        QTRY_COMPARE(server.requests.size(), 1);
        client.abort();
        QTest::qWait(400); // past the time-out the call would have had
        // After an abort there is no emission at all, not even a Timeout when the time-out would
        // have passed.
        QCOMPARE(spy.size(), 0);
    }

    void sendResultText_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("text");
        const QString withId = QStringLiteral("ارسال با موفقیت انجام شد.");
        QTest::newRow("empty") << "" << true << QStringLiteral("نتیجه ای دریافت نشد");
        QTest::newRow("spaces") << "   " << true << QStringLiteral("نتیجه ای دریافت نشد");
        // Any trimmed result of 19 or more characters counts as a message id, even when it is
        // letters. A number is only looked up below that length.
        QTest::newRow("19 characters") << "1234567890123456789" << true << withId;
        QTest::newRow("20 digits, padded") << " 12345678901234567890 " << true << withId;
        QTest::newRow("19 letters") << "abcdefghijklmnopqrs" << true << withId; // length comes first
        QTest::newRow("-1") << "-1" << true << QStringLiteral("خطا در ارتباط با سرویس دهنده");
        QTest::newRow("0") << "0" << true << QStringLiteral("نام کاربری یا رمز صحیح نمی باشد");
        QTest::newRow("1") << "1" << true << QStringLiteral("ارسال با موفقیت انجام شد");
        QTest::newRow("2") << "2" << true << QStringLiteral("اعتبار کافی نیست");
        QTest::newRow("5 padded") << " 5 " << true << QStringLiteral("شماره فرستنده معتبر نیست");
        QTest::newRow("9") << "9" << true << QStringLiteral("ارسال از خطوط عمومی از طریق وب سرویس امکان پییر نمی باشد");
        QTest::newRow("10") << "10" << true << QStringLiteral("کاربر مسدود شده است");
        // Numbers with no known text are still readable, and each gives an empty text.
        QTest::newRow("11") << "11" << true << QString();
        QTest::newRow("-2") << "-2" << true << QString();
        // With 18 digits the result is below the id length, so it is treated as an unknown code.
        QTest::newRow("18 digits") << "123456789012345678" << true << QString();
        // Anything that is not a whole number and is shorter than an id gives nullopt.
        QTest::newRow("short text") << "error" << false << QString();
        QTest::newRow("decimal") << "1.5" << false << QString();
    }
    void sendResultText()
    {
        QFETCH(QString, result);
        QFETCH(bool, readable);
        QFETCH(QString, text);
        const std::optional<QString> shown = SendSoap::SendResultText(result);
        QCOMPARE(shown.has_value(), readable);
        if (readable)
            QCOMPARE(*shown, text);
    }

    void creditText_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("text");
        // The credit is rounded to the nearest whole unit (125000.6 becomes 125,001 and 999.4
        // becomes 999) and is grouped with commas. The input is trimmed first.
        QTest::newRow("fraction up") << "125000.6" << QStringLiteral("اعتبار سامانه شما: 125,001");
        QTest::newRow("fraction down") << "999.4" << QStringLiteral("اعتبار سامانه شما: 999");
        QTest::newRow("millions") << " 1234567 " << QStringLiteral("اعتبار سامانه شما: 1,234,567");
        QTest::newRow("zero") << "0" << QStringLiteral("اعتبار سامانه شما: 0");
        // Text that is not a number gives no credit, and the caller then shows no credit line.
        QTest::newRow("not a number") << "خطا" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void creditText()
    {
        QFETCH(QString, result);
        QFETCH(QString, text);
        const std::optional<double> credit = SendSoap::parseCredit(result);
        QCOMPARE(credit.has_value(), !text.isEmpty());
        if (credit)
            QCOMPARE(SendSoap::CreditText(*credit), text);
    }

    void configurationFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sms-panel.ini");
        // No file: no panel chosen, HTTPS and the usual namespace once one is.
        SmsPanelConfig c = SmsPanelConfig::fromIni(file);
        QVERIFY(!c.hasAddress());
        QCOMPARE(c.address(), QString());
        QCOMPARE(c.scheme, QStringLiteral("https"));
        // With no namespace in the file, the SOAP action is the default namespace followed by the
        // operation name.
        QCOMPARE(c.soapAction("GetCredit"), QStringLiteral("http://tempuri.org/GetCredit"));

        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An upper-case scheme is accepted and read in lower case.
        f.write("[SmsPanel]\nScheme=HTTP\nHost=sms.example.com\nPort=8080\nNamespace=urn:x/\nTimeoutSeconds=12\n");
        f.close();
        c = SmsPanelConfig::fromIni(file);
        QCOMPARE(c.url("/post/Schedule.asmx").toString(), QStringLiteral("http://sms.example.com:8080/post/Schedule.asmx"));
        QCOMPARE(c.soapAction("AddSchedule"), QStringLiteral("urn:x/AddSchedule"));
        QCOMPARE(c.timeoutMs, 12000);

        // Nonsense keeps the defaults, key by key.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each key falls back on its own: the ftp scheme becomes https, port 99999 becomes -1 (no
        // port), and a time-out of 0 becomes 30000 ms. The valid CheckUrl is still taken.
        f.write("[SmsPanel]\nScheme=ftp\nPort=99999\nTimeoutSeconds=0\nCheckUrl=http://check.example.com/\n");
        f.close();
        c = SmsPanelConfig::fromIni(file);
        QCOMPARE(c.scheme, QStringLiteral("https"));
        QCOMPARE(c.port, -1);
        QCOMPARE(c.timeoutMs, 30000);
        // CheckUrl is read as the reachability address.
        QCOMPARE(c.reachabilityAddress(), QStringLiteral("http://check.example.com/"));
    }
};

// No widgets are created, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(SmsClientTest)
#include "tst_smsclient.moc"
