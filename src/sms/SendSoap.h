#pragma once
#include "SmsPanelConfig.h"
#include "SoapOutcome.h"

#include <QObject>
#include <optional>

class SoapCall;

// The SMS panel's sending service (path /post/Send.asmx): immediate messages and account queries.
// One client serves one call at a time; finished() carries the outcome with the result text.
class SendSoap : public QObject
{
    Q_OBJECT
public:
    // The default endpoint: SmsPanelConfig::current().
    explicit SendSoap(QObject *parent = nullptr);
    SendSoap(const SmsPanelConfig &config, QObject *parent);

    // Result: a text, read with SendResultText.
    void SendSimpleSMS2(const QString &username, const QString &password, const QString &to, const QString &from,
                        const QString &text, bool isflash);
    // Result: the account's remaining credit, read with parseCredit.
    void GetCredit(const QString &username, const QString &password);
    void abort();

    // The text shown for a result of SendSimpleSMS2 (trimmed first): a result of 19 characters or
    // more is a message id (success, with a full stop); otherwise the service's code. Empty for a
    // whole number without meaning; no value when the result is neither (a conversion error).
    static std::optional<QString> SendResultText(const QString &result);
    // The success text of a message id: the only one after which the credit is asked.
    static QString sentWithIdText();
    // GetCredit's result as a number; no value for anything else.
    static std::optional<double> parseCredit(const QString &result);
    // "اعتبار سامانه شما: " and the credit rounded to whole units, thousands grouped.
    static QString CreditText(double credit);

signals:
    void finished(const SoapOutcome &outcome);

private:
    SoapCall *m_call;
};
