/*
 * Runs the account test as a chain of answers. start() checks the typed number and the endpoint,
 * then sends through one SendSoap client. sent() turns the outcome into text and, after a
 * message-id success, reuses the same client for GetCredit, which creditAnswered() reports. Paths
 * past the two early refusals leave through end(). m_client doubles as the running flag.
 */
#include "SmsAccountTest.h"
#include "MobileNumber.h"
#include "SendSoap.h"

SmsAccountTest::SmsAccountTest(QObject *parent) : QObject(parent) {}

QString SmsAccountTest::testMessageText()
{
    return QStringLiteral("این یک پیامک آزمایشی است که توسط نرم افزار فروش اقساطی وانتور ارسال شده است.");
}

QString SmsAccountTest::wrongMobileMessage()
{
    return QStringLiteral("لطفا شماره موبایل خود را به صورت صحیح درج نمایید.");
}

QString SmsAccountTest::sendingMessage() { return QStringLiteral("در حال ارسال پیامک آزمایشی..."); }

QString SmsAccountTest::unreadableResultMessage()
{
    return QStringLiteral("پاسخ سامانه پیامکی قابل خواندن نیست.");
}

void SmsAccountTest::start(const Account &account, const QString &mobile)
{
    // A test already in flight makes this call do nothing: it is not queued, and m_client is
    // cleared only in end().
    if (m_client)
        return;
    const QString to = mobile.trimmed();
    if (!MobileNumber::looksLikeMobile(to)) {
        emit resultShown(wrongMobileMessage());
        emit finished();
        return;
    }
    // Without setConfig the endpoint is reread from the INI file on each start, so an edit made
    // since the last test applies.
    if (!m_configSet)
        m_config = SmsPanelConfig::current();
    if (!m_config.hasAddress()) {
        emit resultShown(SmsPanelConfig::missingAddressMessage());
        emit finished();
        return;
    }
    // Kept for the credit request and for password masking after the send answers.
    m_account = account;
    emit resultShown(sendingMessage());
    m_client = new SendSoap(m_config, this);
    connect(m_client, &SendSoap::finished, this, &SmsAccountTest::sent);
    m_client->SendSimpleSMS2(account.user, account.password, to, account.sender, testMessageText(), false);
}

void SmsAccountTest::sent(const SoapOutcome &outcome)
{
    if (!outcome.ok()) {
        emit resultShown(withoutPassword(outcome.message()));
        end();
        return;
    }
    const std::optional<QString> text = SendSoap::SendResultText(outcome.result);
    if (!text) {
        emit resultShown(unreadableResultMessage());
        end();
        return;
    }
    emit resultShown(*text);
    // Any other shown text, such as a service code or the empty text for a meaningless number,
    // ends the test without asking for the credit.
    if (*text != SendSoap::sentWithIdText()) {
        end();
        return;
    }
    // A second call on the same client: the first one has finished.
    disconnect(m_client, &SendSoap::finished, this, &SmsAccountTest::sent);
    connect(m_client, &SendSoap::finished, this, &SmsAccountTest::creditAnswered);
    m_client->GetCredit(m_account.user, m_account.password);
}

void SmsAccountTest::creditAnswered(const SoapOutcome &outcome)
{
    if (!outcome.ok()) {
        emit creditShown(withoutPassword(outcome.message()));
    } else if (const std::optional<double> credit = SendSoap::parseCredit(outcome.result)) {
        emit creditShown(SendSoap::CreditText(*credit));
    } else {
        emit creditShown(unreadableResultMessage());
    }
    end();
}

void SmsAccountTest::end()
{
    if (m_client) {
        m_client->deleteLater();
        m_client = nullptr;
    }
    // The password is not kept past the test, so withoutPassword masks nothing afterwards.
    m_account.password.clear();
    emit finished();
}

QString SmsAccountTest::withoutPassword(const QString &text) const
{
    QString out = text;
    // Short passwords are not masked: a password "12" would otherwise turn every "12" in an error
    // text into stars.
    if (m_account.password.size() >= 4)
        out.replace(m_account.password, QStringLiteral("****"));
    return out;
}
