#pragma once
#include "SmsPanelConfig.h"
#include "SoapOutcome.h"

#include <QDateTime>
#include <QObject>

class SoapCall;

// The SMS panel's scheduling service (path /post/Schedule.asmx): messages the panel delivers at a
// later moment. One client serves one call; finished() carries the outcome, whose result is the
// service's whole number.
class ScheduleSoap : public QObject
{
    Q_OBJECT
public:
    // The default endpoint: SmsPanelConfig::current().
    explicit ScheduleSoap(QObject *parent = nullptr);
    ScheduleSoap(const SmsPanelConfig &config, QObject *parent);

    // Schedules `text` from line `from` to `to` for `scheduleDateTime`, sent as given (the caller
    // trims); `period` is a PeriodType name ("Once", "Daily", "Weekly", "Monthly", "Yearly", "Custom").
    void AddSchedule(const QString &username, const QString &password, const QString &to, const QString &from,
                     const QString &text, bool isflash, const QDateTime &scheduleDateTime,
                     const QString &period = QStringLiteral("Once"));
    void abort();

signals:
    void finished(const SoapOutcome &outcome);

private:
    SoapCall *m_call;
};
