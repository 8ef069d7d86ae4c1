/*
 * Writes and reads the SMS panel's SOAP 1.1 envelopes with Qt's XML stream classes. request()
 * builds the envelope and cleans each parameter's text with xmlSafe(). response() walks the
 * answer's start elements in a fixed order: Envelope, optional headers, Body, then either a Fault
 * or the operation's Response and Result. It stops at the first element that does not fit.
 * dateTime() and boolean() give parameter texts in XML Schema form.
 */
#include "SoapEnvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
}

QByteArray SoapEnvelope::request(const QString &nameSpace, const QString &operation,
                                 const QList<Parameter> &parameters)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(kEnvelopeNs, QStringLiteral("soap"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeStartElement(operation);
    // The default namespace declared on the operation element puts it and its unprefixed children
    // in the service's namespace.
    w.writeDefaultNamespace(nameSpace);
    for (const Parameter &p : parameters)
        w.writeTextElement(p.first, xmlSafe(p.second));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

SoapOutcome SoapEnvelope::response(const QByteArray &body, const QString &operation)
{
    SoapOutcome outcome;
    // Starts as Unreadable, so every early return and a walk that ends without a Result report
    // that.
    outcome.status = SoapOutcome::Unreadable;
    const QString responseName = operation + QLatin1String("Response");
    const QString resultName = operation + QLatin1String("Result");

    QXmlStreamReader r(body);
    bool inBody = false, inResponse = false, sawEnvelope = false;
    // Only start elements steer the walk; text, comments and end tags are passed over, and a parse
    // error ends the loop.
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto name = r.name();
        if (!sawEnvelope) {
            if (name != QLatin1String("Envelope") || r.namespaceUri() != kEnvelopeNs)
                return outcome; // an error page, or some other document
            sawEnvelope = true;
        } else if (!inBody) {
            // Elements before Body, such as a header, are skipped whole.
            if (name == QLatin1String("Body") && r.namespaceUri() == kEnvelopeNs)
                inBody = true;
            else
                r.skipCurrentElement(); // a header
        } else if (name == QLatin1String("Fault") && r.namespaceUri() == kEnvelopeNs) {
            outcome.status = SoapOutcome::Fault;
            // Only faultstring is read, nested text included; faultcode and detail are skipped.
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("faultstring"))
                    outcome.detail = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else
                    r.skipCurrentElement();
            }
            // A parse error inside the fault gives Unreadable rather than Fault.
            return r.hasError() ? SoapOutcome::failed(SoapOutcome::Unreadable) : outcome;
        } else if (!inResponse) {
            // The first element inside Body must be the operation's Response, compared by local
            // name only; any other element gives Unreadable.
            if (name != responseName)
                return outcome;
            inResponse = true;
        } else if (name == resultName) {
            const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            if (r.hasError())
                return outcome;
            outcome.status = SoapOutcome::Ok;
            outcome.result = text;
            return outcome;
        } else {
            // Children of the Response other than the Result are skipped whole.
            r.skipCurrentElement();
        }
    }
    return outcome;
}

QString SoapEnvelope::dateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    // Fixed to its own offset, so that the text carries "+03:30" rather than a zone name or "Z".
    const QDateTime fixed = moment.toOffsetFromUtc(moment.offsetFromUtc());
    return fixed.toString(Qt::ISODate);
}

QString SoapEnvelope::xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a single character above U+FFFF and is kept as
        // both halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // A surrogate that is not part of such a pair is dropped.
        if (c.isSurrogate())
            continue;
        const char16_t u = c.unicode();
        // Drops C0 control characters such as NUL or U+0007, but keeps tab, LF and CR.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        // U+FFFE and U+FFFF are not XML characters either.
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}
