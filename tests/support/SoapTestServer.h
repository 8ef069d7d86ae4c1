#pragma once
#include "sms/SmsPanelConfig.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

// A small SMS panel on 127.0.0.1 for tests: records every HTTP request and answers SOAP posts
// through a handler (by default the panel's success answers), GET requests with getStatus.
class SoapTestServer : public QTcpServer
{
public:
    struct Request {
        QByteArray method, path;
        QMap<QByteArray, QByteArray> headers; // names in small letters
        QByteArray body;
        // The operation named by the body's first element inside soap:Body.
        QString operation() const;
        // The text of the operation's parameter `name`; a null string when it is missing.
        QString parameter(const QString &name) const;
        // The parameter names in the order they were sent.
        QStringList parameterNames() const;
    };
    struct Reply {
        int status = 200;
        QByteArray contentType = "text/xml; charset=utf-8";
        QByteArray body;
        bool silent = false; // never answer: the client's time-out must end the call
        bool hangUp = false; // close the connection after reading the request, without a word
        qint64 padding = 0;  // blanks added after the body (a panel answering megabytes)
        bool withLength = true; // false: no Content-Length, the body ends with the connection
    };
    using Handler = std::function<Reply(const Request &)>;

    SoapTestServer();

    // The client settings that reach this server over plain HTTP, with a short time-out.
    SmsPanelConfig config(int timeoutMs = 5000) const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The panel's answer to each call: AddSchedule a schedule number, SendSimpleSMS2 a 20-digit
    // message id, GetCredit 125000.6.
    static Reply defaultReply(const Request &request);
    static Reply result(const QString &operation, const QString &value);
    static Reply fault(const QString &faultString);
    static Reply htmlPage(int status);
    static Reply silence();
    static Reply hangUp();

    int getStatus = 200;
    QList<Request> requests;   // every request, in arrival order
    QList<Request> posts() const;

private:
    void serve(QTcpSocket *socket);
    Handler m_handler;
};
