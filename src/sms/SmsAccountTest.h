#pragma once
#include "SendSoap.h"
#include "SmsPanelConfig.h"
#include "SoapOutcome.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The test of an SMS panel account from the settings screen: a test message to the user's own
// mobile through SendSimpleSMS2, its result as text, then, when the panel gave a message id, the
// account's credit through GetCredit. Runs without waiting; reports through the signals below
// and always ends with finished().
class SmsAccountTest : public QObject
{
    Q_OBJECT
public:
    struct Account {
        QString user, password, sender;
    };

    explicit SmsAccountTest(QObject *parent = nullptr);
    void setConfig(const SmsPanelConfig &config) { m_config = config; m_configSet = true; }

    // `mobile` as typed; empty or not a mobile number: the correction message and no call.
    void start(const Account &account, const QString &mobile);
    bool isRunning() const { return m_client != nullptr; }

    static QString testMessageText();
    static QString wrongMobileMessage();
    static QString sendingMessage();
    static QString unreadableResultMessage();

signals:
    void resultShown(const QString &text);
    void creditShown(const QString &text);
    void finished();

private:
    void sent(const SoapOutcome &outcome);
    void creditAnswered(const SoapOutcome &outcome);
    void end();
    QString withoutPassword(const QString &text) const;

    SmsPanelConfig m_config;
    bool m_configSet = false;
    Account m_account;
    QPointer<SendSoap> m_client;
};
