/*
 * A plain HTTP server on localhost that gathers each connection's bytes until the headers and
 * Content-Length body have arrived, records the request, and answers it. POST requests are
 * answered by the handler, all others with getStatus and an HTML content type; the connection is
 * then closed unless the reply is silent. Request's accessors parse the SOAP body afresh on each
 * call.
 */
#include "SoapTestServer.h"

#include <QTcpSocket>
#include <memory>
#include <QXmlStreamReader>

namespace {
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The operation element's name and each parameter's name and text, in the order sent.
void readBody(const QByteArray &body, QString *operation, QList<std::pair<QString, QString>> *parameters)
{
    QXmlStreamReader r(body);
    // Envelope and Body are matched by local name whatever their prefix, and reading goes on into
    // their children; the first other element is the operation, its child elements are the
    // parameters, and reading stops there.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Envelope") || r.name() == QLatin1String("Body"))
            continue;
        *operation = r.name().toString();
        while (r.readNextStartElement())
            parameters->append({r.name().toString(), r.readElementText()});
        return;
    }
}
} // namespace

QString SoapTestServer::Request::operation() const
{
    QString op;
    QList<std::pair<QString, QString>> params;
    readBody(body, &op, &params);
    return op;
}

QString SoapTestServer::Request::parameter(const QString &name) const
{
    QString op;
    QList<std::pair<QString, QString>> params;
    readBody(body, &op, &params);
    for (const auto &p : params)
        if (p.first == name)
            return p.second.isNull() ? QStringLiteral("") : p.second;
    return QString();
}

QStringList SoapTestServer::Request::parameterNames() const
{
    QString op;
    QList<std::pair<QString, QString>> params;
    readBody(body, &op, &params);
    QStringList names;
    for (const auto &p : params)
        names << p.first;
    return names;
}

SoapTestServer::SoapTestServer() : m_handler(&SoapTestServer::defaultReply)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Each connection gets its own buffer, shared with its readyRead handler so it lives as
        // long as that handler.
        while (QTcpSocket *s = nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                *buffer += s->readAll();
                // Nothing is parsed until the blank line ending the headers has arrived; a later
                // readyRead tries again with more bytes.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                // Without a Content-Length the body length is 0. Otherwise it waits for the whole
                // body: headers ending at 100 with length 42 need 146 bytes.
                if (buffer->size() < end + 4 + length)
                    return;
                request.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                // Every request is recorded before it is answered, so silent and hung-up calls
                // still show in `requests`.
                requests.append(request);

                Reply reply;
                if (request.method == "POST") {
                    reply = m_handler(request);
                } else {
                    reply.status = getStatus;
                    reply.contentType = "text/html";
                }
                if (reply.silent)
                    return;
                if (reply.hangUp) {
                    s->disconnectFromHost();
                    return;
                }
                // Padding adds `padding` blanks after the body, and the Content-Length counts
                // them.
                const QByteArray body = reply.padding > 0 ? reply.body + QByteArray(reply.padding, ' ') : reply.body;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType;
                if (reply.withLength)
                    head += "\r\nContent-Length: " + QByteArray::number(body.size());
                head += "\r\nConnection: close\r\n\r\n";
                s->write(head + body);
                s->disconnectFromHost();
            });
        }
    });
    // Listening without a port takes a free one; config() reads it back through serverPort().
    listen(QHostAddress::LocalHost);
}

SmsPanelConfig SoapTestServer::config(int timeoutMs) const
{
    SmsPanelConfig c;
    c.scheme = QStringLiteral("http");
    c.host = QStringLiteral("127.0.0.1");
    c.port = serverPort();
    c.timeoutMs = timeoutMs;
    return c;
}

QList<SoapTestServer::Request> SoapTestServer::posts() const
{
    QList<Request> out;
    for (const Request &r : requests)
        if (r.method == "POST")
            out << r;
    return out;
}

SoapTestServer::Reply SoapTestServer::defaultReply(const Request &request)
{
    const QString op = request.operation();
    if (op == QLatin1String("SendSimpleSMS2"))
        return result(op, QStringLiteral("12345678901234567890"));
    if (op == QLatin1String("GetCredit"))
        return result(op, QStringLiteral("125000.6"));
    // Every operation other than the two named above gets "7001" as its result.
    return result(op, QStringLiteral("7001"));
}

// The value is placed between the result tags as given, without escaping.
SoapTestServer::Reply SoapTestServer::result(const QString &operation, const QString &value)
{
    Reply r;
    r.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                            "<soap:Body><%1Response xmlns=\"http://tempuri.org/\"><%1Result>%2</%1Result></%1Response>"
                            "</soap:Body></soap:Envelope>")
                 .arg(operation, value)
                 .toUtf8();
    return r;
}

// The fault text is HTML-escaped before it goes into the XML, so characters such as < and & cannot
// break the envelope.
SoapTestServer::Reply SoapTestServer::fault(const QString &faultString)
{
    Reply r;
    r.status = 500;
    r.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>%1</faultstring><detail/></soap:Fault>"
                            "</soap:Body></soap:Envelope>")
                 .arg(faultString.toHtmlEscaped())
                 .toUtf8();
    return r;
}

// An HTML error page with the given status, sent in place of a SOAP envelope.
SoapTestServer::Reply SoapTestServer::htmlPage(int status)
{
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!DOCTYPE html><html><head><title>Runtime Error</title></head><body><h1>Server Error in '/' Application."
             "</h1></body></html>";
    return r;
}

SoapTestServer::Reply SoapTestServer::silence()
{
    Reply r;
    r.silent = true;
    return r;
}

SoapTestServer::Reply SoapTestServer::hangUp()
{
    Reply r;
    r.hangUp = true;
    return r;
}
