#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Where the SMS panel's web service lives: scheme, host, port and the namespace of its messages,
// with the time a call may take. Not kept in the database: the defaults below, overridden by the
// INI file "sms-panel.ini" beside the program, section [SmsPanel]:
//   Scheme=https  Host=api.payamak-panel.com  Port=  Namespace=http://tempuri.org/
//   TimeoutSeconds=30  CheckUrl=   (empty: the schedule service's own page)
class SmsPanelConfig
{
public:
    QString scheme = QStringLiteral("https");
    QString host = QStringLiteral("api.payamak-panel.com");
    int port = -1; // -1: the scheme's own port
    QString nameSpace = QStringLiteral("http://tempuri.org/");
    int timeoutMs = 30000;
    // The address whose answer tells whether the panel can be reached (200 or 302); empty: the
    // schedule service's page.
    QString checkUrl;

    static constexpr const char *SendPath = "/post/Send.asmx";
    static constexpr const char *SchedulePath = "/post/Schedule.asmx";

    QUrl url(const QString &path) const;
    QString soapAction(const QString &operation) const { return nameSpace + operation; }
    QString reachabilityAddress() const;

    // The defaults overridden by whatever valid keys the file holds; a missing file gives the defaults.
    static SmsPanelConfig fromIni(const QString &file);
    // sms-panel.ini beside the program, or in the user's data folder when the program is installed.
    static QString iniPath();
    // What the clients use: the file beside the program, read at each call so that an edit takes
    // effect without a restart; or the configuration set with setCurrent.
    static SmsPanelConfig current();
    static void setCurrent(const std::optional<SmsPanelConfig> &config);
};
