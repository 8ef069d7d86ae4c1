#include "common/ui/AppLook.h"
#include "data/AppInfo.h"
#include "data/AutoBackup.h"
#include "shell/InstallCheck.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmSchemaUpgrade.h"
#include "shell/ui/TfrmMainForm.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantorInstallment"));
    QApplication::setOrganizationName(QStringLiteral("Vantor"));
    QApplication::setApplicationVersion(AppInfo::version());
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(AppInfo::desktopId());
    AppLook::install(app);

    // Two checks for whoever installs the program; a shop starts it without arguments.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2 && args[1] == QLatin1String("--version")) {
        std::printf("VantorInstallment %s\n", qPrintable(AppInfo::version()));
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--self-test-print")) {
        const InstallCheck::Outcome outcome = InstallCheck::printSample(args[2]);
        std::printf("database: %s\n", qPrintable(outcome.databaseFile));
        if (!outcome.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
            return 1;
        }
        std::printf("printed: %s\n", qPrintable(args[2]));
        return 0;
    }

    // An older file is upgraded in a window of its own before the login reads it.
    if (!TfrmSchemaUpgrade::upgradeIfNeeded())
        return 0;
    if (!TfrmLogin::Execute())
        return 0;
    AutoBackup::instance().startIfDue();
    TfrmMainForm mainForm;
    mainForm.setAttribute(Qt::WA_DeleteOnClose, false);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}
