/*
 * Wraps a SoapCall on the panel's send path, which sends one message or reads the account credit,
 * and forwards its finished signal. It also turns the service's replies into text for the user.
 * SendResultText maps a send result to a message, parseCredit reads the credit reply as a C-locale
 * number, and CreditText rounds and groups it.
 */
#include "SendSoap.h"
#include "SoapCall.h"

#include <QLocale>
#include <cmath>

SendSoap::SendSoap(QObject *parent) : SendSoap(SmsPanelConfig::current(), parent) {}

SendSoap::SendSoap(const SmsPanelConfig &config, QObject *parent)
    : QObject(parent), m_call(new SoapCall(config, QLatin1String(SmsPanelConfig::SendPath), this))
{
    // Both calls report through this single forwarded signal.
    connect(m_call, &SoapCall::finished, this, &SendSoap::finished);
}

void SendSoap::SendSimpleSMS2(const QString &username, const QString &password, const QString &to,
                              const QString &from, const QString &text, bool isflash)
{
    m_call->start(QStringLiteral("SendSimpleSMS2"), {
                                                        {QStringLiteral("username"), username},
                                                        {QStringLiteral("password"), password},
                                                        {QStringLiteral("to"), to},
                                                        {QStringLiteral("from"), from},
                                                        {QStringLiteral("text"), text},
                                                        {QStringLiteral("isflash"), SoapEnvelope::boolean(isflash)},
                                                    });
}

void SendSoap::GetCredit(const QString &username, const QString &password)
{
    m_call->start(QStringLiteral("GetCredit"), {
                                                   {QStringLiteral("username"), username},
                                                   {QStringLiteral("password"), password},
                                               });
}

void SendSoap::abort() { m_call->abort(); }

QString SendSoap::sentWithIdText() { return QStringLiteral("ارسال با موفقیت انجام شد."); }

std::optional<QString> SendSoap::SendResultText(const QString &result)
{
    const QString r = result.trimmed();
    // An empty or blank reply gets its own text rather than nullopt.
    if (r.isEmpty())
        return QStringLiteral("نتیجه ای دریافت نشد");
    // Any reply of 19 or more characters is reported as sent, before any attempt to read it as a
    // number.
    if (r.size() >= 19)
        return sentWithIdText();
    bool ok = false;
    const qlonglong code = r.toLongLong(&ok);
    // Shorter non-numeric text gives nullopt, which differs from the empty string returned below
    // for an unlisted number.
    if (!ok)
        return std::nullopt;
    switch (code) {
    case -1: return QStringLiteral("خطا در ارتباط با سرویس دهنده");
    case 0: return QStringLiteral("نام کاربری یا رمز صحیح نمی باشد");
    case 1: return QStringLiteral("ارسال با موفقیت انجام شد");
    case 2: return QStringLiteral("اعتبار کافی نیست");
    case 3: return QStringLiteral("محدودیت در ارسال روزانه");
    case 4: return QStringLiteral("محدودیت در حجم ارسال");
    case 5: return QStringLiteral("شماره فرستنده معتبر نیست");
    case 6: return QStringLiteral("سامانه در حال بروزرسانی است");
    case 7: return QStringLiteral("متن پیامک شامل کلمات فیلتر شده است");
    case 8: return QStringLiteral("عدم رسیدن به حداقل ارسال");
    case 9: return QStringLiteral("ارسال از خطوط عمومی از طریق وب سرویس امکان پییر نمی باشد");
    case 10: return QStringLiteral("کاربر مسدود شده است");
    // A number outside -1 to 10 gives an empty string, not nullopt.
    default: return QString();
    }
}

std::optional<double> SendSoap::parseCredit(const QString &result)
{
    bool ok = false;
    const double credit = QLocale::c().toDouble(result.trimmed(), &ok);
    // A reply that parses to infinity or NaN is refused, as well as text that does not parse.
    if (!ok || !std::isfinite(credit))
        return std::nullopt;
    return credit;
}

QString SendSoap::CreditText(double credit)
{
    QLocale grouping = QLocale::c();
    grouping.setNumberOptions(QLocale::DefaultNumberOptions); // C locale omits the group separator by default
    // llround rounds half away from zero, so 1234.5 becomes 1235, shown as "1,235" after the
    // label.
    return QStringLiteral("اعتبار سامانه شما: ") + grouping.toString(static_cast<qlonglong>(std::llround(credit)));
}
