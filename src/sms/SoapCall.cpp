/*
 * Sends one SOAP POST over a plain TCP or TLS socket and puts the HTTP answer together by hand.
 * start() builds the whole request up front and opens the socket. connected() writes the request,
 * and readAnswer() and closed() add incoming bytes to m_answer. After each step, answerComplete()
 * decides whether the body is whole: by Content-Length, by chunks, or by the connection closing.
 * Every way out goes through end(), which folds the HTTP status into the outcome, records whether
 * the request was written, drops the socket and emits finished(). A null m_socket marks a call
 * that is over, so late socket signals and the timer return early.
 */
#include "SoapCall.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

namespace {
// Room for the status line and the headers on top of the answer's body.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// bodyStart indexes m_answer just past the blank line that ends the headers.
struct Head {
    int status = 0;
    qint64 contentLength = -1; // -1: not given
    bool chunked = false;
    qsizetype bodyStart = 0;
};

// The status line and headers of the answer, once all of them have arrived.
std::optional<Head> readHead(const QByteArray &answer)
{
    // Nothing is parsed until the blank line has arrived, and the head is parsed again from the
    // start on each read.
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    Head h;
    h.bodyStart = end + 4;
    // Lines are split on LF only; the CR left at the end of each line is removed by the trimmed()
    // calls below.
    const QList<QByteArray> lines = answer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (!first.value(0).startsWith("HTTP/"))
        return Head{}; // status 0: not HTTP
    // For "HTTP/1.1 200 OK" this is 200; a missing or non-numeric code gives 0, which
    // answerComplete() refuses as unreadable.
    h.status = first.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Skips lines without a colon and lines whose name would be empty.
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A negative or malformed length counts as absent, so an unchunked body is then read
            // until the connection closes.
            h.contentLength = ok && n >= 0 ? n : -1;
        } else if (name == "transfer-encoding") {
            h.chunked = value.toLower().contains("chunked");
        }
    }
    return h;
}

// The body of a chunked answer once its last chunk has arrived; nullopt while more is to come,
// an empty optional-with-error through `broken` when the framing is not HTTP's.
std::optional<QByteArray> unchunk(const QByteArray &data, bool *broken)
{
    // Decodes again from the first chunk each time more data arrives; nothing is kept between
    // calls.
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The size is hexadecimal with any extension after ';' ignored: "1a;x=y" gives 26.
        const qint64 size = data.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > SoapCall::kMaxAnswerBytes) {
            *broken = true;
            return std::nullopt;
        }
        at = lineEnd + 2;
        // Returns as soon as the zero-size chunk's line is read, without waiting for trailers or
        // the final CRLF.
        if (size == 0)
            return body;
        // The chunk's data and its trailing CRLF must both be there before the chunk is taken.
        if (data.size() < at + size + 2)
            return std::nullopt;
        body += data.mid(at, size);
        at += size + 2;
    }
}
} // namespace

SoapCall::SoapCall(const SmsPanelConfig &config, const QString &path, QObject *parent)
    : QObject(parent), m_config(config), m_path(path)
{
    // Started by start(); the timeout ends the call only while one is in flight.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_socket)
            return;
        SoapOutcome o = SoapOutcome::failed(SoapOutcome::Timeout);
        end(o);
    });
}

SoapCall::~SoapCall() { drop(); }

void SoapCall::start(const QString &operation, const QList<SoapEnvelope::Parameter> &parameters)
{
    if (m_socket)
        return;
    if (!m_config.hasAddress()) {
        // Reported like any failed call, after the caller has connected to finished().
        QMetaObject::invokeMethod(
            this, [this] { emit finished(SoapOutcome::failed(SoapOutcome::NoAddress)); }, Qt::QueuedConnection);
        return;
    }
    // Per-call state is reset here, so one SoapCall can run several calls one after another.
    m_operation = operation;
    m_answer.clear();
    m_body.clear();
    m_httpStatus = 0;
    m_written = false;

    const QUrl url = m_config.url(m_path);
    const bool tls = url.scheme() == QLatin1String("https");
    // Falls back to 443 or 80 when the URL names no port.
    const int port = url.port(tls ? 443 : 80);
    const QByteArray body = SoapEnvelope::request(m_config.nameSpace, operation, parameters);
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // Host carries the port only when the URL gives one explicitly, e.g. "host:8443".
    if (url.port() > 0)
        host += ':' + QByteArray::number(url.port());
    // Content-Length counts the body's bytes; connected() only has to write this buffer.
    m_request = "POST " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\n"
                "Host: " + host + "\r\n"
                "Content-Type: text/xml; charset=utf-8\r\n"
                "SOAPAction: \"" + m_config.soapAction(operation).toUtf8() + "\"\r\n"
                "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                "Connection: close\r\n\r\n" + body;

    QAbstractSocket *socket = nullptr;
    if (tls) {
        // A TLS socket is ready for the request once encrypted() fires, not connected().
        auto *ssl = new QSslSocket(this);
        connect(ssl, &QSslSocket::encrypted, this, &SoapCall::connected);
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &SoapCall::connected);
    }
    m_socket = socket;
    // The socket itself never holds more than the answer may be.
    socket->setReadBufferSize(kMaxAnswerBytes + kMaxHeaderBytes + 64);
    connect(socket, &QAbstractSocket::readyRead, this, &SoapCall::readAnswer);
    connect(socket, &QAbstractSocket::disconnected, this, &SoapCall::closed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &SoapCall::socketError);
    // One time-out covers the whole call, from connecting to the last byte of the answer.
    m_timer.start(m_config.timeoutMs);
    if (tls)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), quint16(port));
    else
        socket->connectToHost(url.host(), quint16(port));
}

void SoapCall::connected()
{
    if (!m_socket || m_written)
        return;
    // Written once; nothing here ever writes it again on this or another connection.
    m_written = true;
    m_socket->write(m_request);
}

void SoapCall::readAnswer()
{
    if (!m_socket)
        return;
    // Reads at most one byte more than the room left, so going past the limit is seen after
    // reading a single extra byte: with room 10, up to 11 bytes come in and the size ends one over
    // the limit.
    const qint64 room = kMaxAnswerBytes + kMaxHeaderBytes + 64 - m_answer.size();
    m_answer += m_socket->read(qMax<qint64>(room, 0) + 1);
    if (m_answer.size() > kMaxAnswerBytes + kMaxHeaderBytes + 64) {
        end(SoapOutcome::failed(SoapOutcome::TooLarge));
        return;
    }
    // nullopt means answerComplete() has already ended the call; false means more is to come.
    if (const std::optional<bool> done = answerComplete(false); done && *done)
        end(SoapEnvelope::response(m_body, m_operation));
}

std::optional<bool> SoapCall::answerComplete(bool connectionClosed)
{
    const std::optional<Head> head = readHead(m_answer);
    if (!head) {
        // Without a whole head after 64 KiB, the answer is refused as unreadable.
        if (m_answer.size() > kMaxHeaderBytes) {
            end(SoapOutcome::failed(SoapOutcome::Unreadable));
            return std::nullopt;
        }
        return false;
    }
    if (head->status == 0) {
        end(SoapOutcome::failed(SoapOutcome::Unreadable));
        return std::nullopt;
    }
    m_httpStatus = head->status;
    const QByteArray rest = m_answer.mid(head->bodyStart);
    if (head->chunked) {
        bool broken = false;
        const std::optional<QByteArray> body = unchunk(rest, &broken);
        if (broken) {
            // A bad chunk size line counts as TooLarge when the undecoded rest is already past the
            // limit, otherwise as Unreadable.
            end(SoapOutcome::failed(rest.size() > kMaxAnswerBytes ? SoapOutcome::TooLarge : SoapOutcome::Unreadable));
            return std::nullopt;
        }
        if (body && body->size() > kMaxAnswerBytes) {
            end(SoapOutcome::failed(SoapOutcome::TooLarge));
            return std::nullopt;
        }
        // While chunks are still arriving, the raw rest may exceed the body limit by 64 bytes of
        // framing before it is refused.
        if (!body && rest.size() > kMaxAnswerBytes + 64) {
            end(SoapOutcome::failed(SoapOutcome::TooLarge));
            return std::nullopt;
        }
        if (!body)
            return false;
        m_body = *body;
        return true;
    }
    if (head->contentLength >= 0) {
        // Refused as soon as the announced size is known, before the body arrives.
        if (head->contentLength > kMaxAnswerBytes) {
            end(SoapOutcome::failed(SoapOutcome::TooLarge));
            return std::nullopt;
        }
        if (rest.size() < head->contentLength)
            return false;
        m_body = rest.left(head->contentLength);
        return true;
    }
    // Neither length nor chunks: the body ends with the connection.
    if (rest.size() > kMaxAnswerBytes) {
        end(SoapOutcome::failed(SoapOutcome::TooLarge));
        return std::nullopt;
    }
    if (!connectionClosed)
        return false;
    m_body = rest;
    return true;
}

void SoapCall::closed()
{
    if (!m_socket)
        return;
    // Bytes still buffered are read first; passing true lets a body with neither length nor chunks
    // end here.
    m_answer += m_socket->readAll().left(kMaxAnswerBytes + kMaxHeaderBytes);
    const std::optional<bool> done = answerComplete(true);
    if (!m_socket)
        return; // refused inside
    if (done && *done) {
        end(SoapEnvelope::response(m_body, m_operation));
        return;
    }
    // The connection closed while the answer was still incomplete, so this is reported as a
    // transport failure.
    SoapOutcome o = SoapOutcome::failed(SoapOutcome::Transport);
    o.detail = QStringLiteral("connection closed before the whole answer");
    end(o);
}

void SoapCall::socketError(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    // The peer closing the connection goes the same way as disconnected(), since the answer may
    // already be whole.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        closed();
        return;
    }
    SoapOutcome o = SoapOutcome::failed(SoapOutcome::Transport);
    o.detail = m_socket->errorString();
    end(o);
}

void SoapCall::end(SoapOutcome outcome)
{
    // Only the first outcome of a call is reported; later ones find the socket gone.
    if (!m_socket)
        return;
    // Only outcomes built from a received answer carry the HTTP status; timeouts and transport
    // failures are left as they are.
    if (outcome.status == SoapOutcome::Ok || outcome.status == SoapOutcome::Fault || outcome.status == SoapOutcome::Unreadable) {
        outcome.httpStatus = m_httpStatus;
        // A fault travels with status 500; any other status without a fault is an error page.
        if (outcome.status != SoapOutcome::Fault && m_httpStatus / 100 != 2) {
            // A 404 page that parsed as Unreadable becomes HttpError as well.
            outcome.status = SoapOutcome::HttpError;
            outcome.result.clear();
        }
    }
    // Once a byte of the request has left, the panel may have taken it, whatever came back.
    outcome.requestSent = m_written;
    // drop() runs before the signal, so a slot that starts a new call on this object finds no call
    // in flight.
    drop();
    emit finished(outcome);
}

void SoapCall::abort() { drop(); }

void SoapCall::drop()
{
    m_timer.stop();
    if (QAbstractSocket *socket = m_socket) {
        // Cleared first, so any handler reached during the abort sees the call as over.
        m_socket = nullptr;
        // Disconnecting before abort() keeps the abort's own signals from reaching this object's
        // slots.
        socket->disconnect(this);
        socket->abort();
        // deleteLater, because drop() may run from inside one of this socket's own signals.
        socket->deleteLater();
    }
}
