/*
 * Wraps a SoapCall on the panel's schedule path. AddSchedule packs its arguments into a named SOAP
 * call, with isflash and the moment formatted by SoapEnvelope. The call's finished signal is
 * forwarded unchanged as this object's finished. The SoapCall is a child of this object, so it is
 * destroyed with it, and abort passes straight through to it.
 */
#include "ScheduleSoap.h"
#include "SoapCall.h"

ScheduleSoap::ScheduleSoap(QObject *parent) : ScheduleSoap(SmsPanelConfig::current(), parent) {}

ScheduleSoap::ScheduleSoap(const SmsPanelConfig &config, QObject *parent)
    : QObject(parent), m_call(new SoapCall(config, QLatin1String(SmsPanelConfig::SchedulePath), this))
{
    // A signal-to-signal connection: the outcome reaches listeners of ScheduleSoap without any
    // handling here.
    connect(m_call, &SoapCall::finished, this, &ScheduleSoap::finished);
}

void ScheduleSoap::AddSchedule(const QString &username, const QString &password, const QString &to,
                               const QString &from, const QString &text, bool isflash,
                               const QDateTime &scheduleDateTime, const QString &period)
{
    m_call->start(QStringLiteral("AddSchedule"), {
                                                     {QStringLiteral("username"), username},
                                                     {QStringLiteral("password"), password},
                                                     {QStringLiteral("to"), to},
                                                     {QStringLiteral("from"), from},
                                                     {QStringLiteral("text"), text},
                                                     {QStringLiteral("isflash"), SoapEnvelope::boolean(isflash)},
                                                     {QStringLiteral("scheduleDateTime"), SoapEnvelope::dateTime(scheduleDateTime)},
                                                     {QStringLiteral("period"), period},
                                                 });
}

void ScheduleSoap::abort() { m_call->abort(); }
