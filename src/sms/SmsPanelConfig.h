#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Where the SMS panel's web service lives: scheme, host, port and the namespace of its messages,
// with the time a call may take. Not kept in the database: the defaults below, overridden by the
// INI file "sms-panel.ini" beside the program, section [SmsPanel]:
//   Scheme=https  Host=sms.example.com  Port=  Namespace=http://tempuri.org/
//   TimeoutSeconds=30  CheckUrl=   (empty: the schedule service's own page)
// The panel is the shop's choice: no host is built in, and nothing is sent until one is set.
class SmsPanelConfig
{
public:
    QString scheme = QStringLiteral("https");
    QString host; // empty: not chosen yet
    int port = -1; // -1: the scheme's own port
    QString nameSpace = QStringLiteral("http://tempuri.org/");
    int timeoutMs = 30000;
    // The address whose answer tells whether the panel can be reached (200 or 302); empty: the
    // schedule service's page.
    QString checkUrl;

    static constexpr const char *SendPath = "/post/Send.asmx";
    static constexpr const char *SchedulePath = "/post/Schedule.asmx";

    bool hasAddress() const { return !host.isEmpty(); }
    // Told when something would go to the panel before its address is set.
    static QString missingAddressMessage();
    // The address as the settings show it: "https://host[:port]"; empty without a host.
    QString address() const;
    // Scheme, host and port from what the user typed ("sms.example.com", "http://host:8080/");
    // nullopt for anything else (a path, a query, another scheme, a bad port). Empty text gives
    // a configuration without a host.
    static std::optional<SmsPanelConfig> withAddress(const SmsPanelConfig &base, const QString &text);
    // Writes scheme, host and port to the INI file, keeping its other keys; false when it could not.
    static bool saveAddress(const QString &file, const SmsPanelConfig &config);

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
