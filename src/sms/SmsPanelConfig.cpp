/*
 * Holds and reads the SMS panel's endpoint. The INI file supplies scheme, host, port, namespace,
 * timeout and check address over the built-in defaults. Text typed in the settings is parsed into
 * scheme, host and port, and saveAddress writes those three back. current() returns a
 * configuration set with setCurrent when there is one; otherwise it rereads the file on each call.
 * url() builds every request address from the parts.
 */
#include "SmsPanelConfig.h"
#include "data/AppFolders.h"
#include "data/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
std::optional<SmsPanelConfig> &overridden()
{
    // This function-local static is one override for the whole program, built on first use.
    static std::optional<SmsPanelConfig> config;
    return config;
}
} // namespace

QString SmsPanelConfig::missingAddressMessage()
{
    return QStringLiteral("نشانی سامانه پیامکی وارد نشده است. آن را در تنظیمات، بخش پیامک، وارد نمایید.");
}

QString SmsPanelConfig::address() const
{
    if (host.isEmpty())
        return QString();
    return url(QString()).toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
}

std::optional<SmsPanelConfig> SmsPanelConfig::withAddress(const SmsPanelConfig &base, const QString &text)
{
    SmsPanelConfig c = base;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        c.host.clear();
        c.port = -1;
        return c;
    }
    const QUrl u(typed.contains(QLatin1String("://")) ? typed : QStringLiteral("https://") + typed, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    // Only a bare origin passes. A path other than "/" (such as "/post/Send.asmx"), a query, a
    // fragment or user info all give nullopt.
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !u.userInfo().isEmpty() || u.hasQuery() || u.hasFragment() || (u.path() != QString() && u.path() != QLatin1String("/")))
        return std::nullopt;
    c.scheme = scheme;
    c.host = u.host();
    c.port = u.port(-1);
    // Port 0 parses but is refused. A URL without a port gives -1, the scheme's own port.
    if (c.port == 0)
        return std::nullopt;
    return c;
}

bool SmsPanelConfig::saveAddress(const QString &file, const SmsPanelConfig &config)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("SmsPanel"));
    ini.setValue(QStringLiteral("Scheme"), config.scheme);
    ini.setValue(QStringLiteral("Host"), config.host);
    // A port of -1 is written as an empty value, which fromIni ignores, leaving the default -1.
    ini.setValue(QStringLiteral("Port"), config.port > 0 ? QString::number(config.port) : QString());
    ini.endGroup();
    // sync flushes now, so status() reports a write failure to the caller.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QUrl SmsPanelConfig::url(const QString &path) const
{
    QUrl u;
    u.setScheme(scheme);
    u.setHost(host);
    if (port > 0)
        u.setPort(port);
    u.setPath(path);
    return u;
}

QString SmsPanelConfig::reachabilityAddress() const
{
    return checkUrl.isEmpty() ? url(QLatin1String(SchedulePath)).toString() : checkUrl;
}

SmsPanelConfig SmsPanelConfig::fromIni(const QString &file)
{
    SmsPanelConfig c;
    if (!QFileInfo::exists(file))
        return c;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("SmsPanel"));
    // Each key is checked on its own. An unknown scheme, an out-of-range number or an empty text
    // keeps that default instead of failing the whole file.
    const QString scheme = ini.value(QStringLiteral("Scheme")).toString().trimmed().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        c.scheme = scheme;
    const QString host = ini.value(QStringLiteral("Host")).toString().trimmed();
    if (!host.isEmpty())
        c.host = host;
    bool ok = false;
    const int port = ini.value(QStringLiteral("Port")).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        c.port = port;
    const QString ns = ini.value(QStringLiteral("Namespace")).toString().trimmed();
    if (!ns.isEmpty())
        c.nameSpace = ns;
    const int seconds = ini.value(QStringLiteral("TimeoutSeconds")).toInt(&ok);
    // The timeout is accepted from 1 to 600 seconds. For example, 45 gives 45000 ms, while 0 or
    // 900 keeps 30000.
    if (ok && seconds > 0 && seconds <= 600)
        c.timeoutMs = seconds * 1000;
    c.checkUrl = ini.value(QStringLiteral("CheckUrl")).toString().trimmed();
    return c;
}

QString SmsPanelConfig::iniPath()
{
    // An installed program's folder belongs to the package: the file goes with the user's data.
    const QString folder = AppInfo::isInstalled() ? AppFolders::AppFolder() : QCoreApplication::applicationDirPath();
    return QDir(folder).filePath(QStringLiteral("sms-panel.ini"));
}

SmsPanelConfig SmsPanelConfig::current()
{
    // A set override wins over the file; setCurrent with nullopt returns to reading the file.
    if (overridden())
        return *overridden();
    return fromIni(iniPath());
}

void SmsPanelConfig::setCurrent(const std::optional<SmsPanelConfig> &config) { overridden() = config; }
