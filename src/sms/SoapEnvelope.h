#pragma once
#include "SoapOutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

// The SOAP 1.1 messages of the SMS panel, document style with literal parts: the request's body
// holds one element named after the operation, in the service's namespace, with one child per
// parameter in the declared order; the answer holds <operation>Response/<operation>Result.
class SoapEnvelope
{
public:
    using Parameter = std::pair<QString, QString>; // name on the wire, text as sent

    static QByteArray request(const QString &nameSpace, const QString &operation, const QList<Parameter> &parameters);
    // Reads an answer: Ok with the result text, Fault with the fault string, or Unreadable.
    static SoapOutcome response(const QByteArray &body, const QString &operation);

    static QString boolean(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    // XML Schema dateTime with the offset from UTC: 2026-12-13T09:30:00+03:30.
    static QString dateTime(const QDateTime &moment);
    // The text without characters XML 1.0 cannot carry (control characters other than tab and
    // line breaks, lone surrogates): the writer would otherwise produce a request the service refuses.
    static QString xmlSafe(const QString &text);
};
