#include "common/ui/AppLook.h"
#include "data/AutoBackup.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmMainForm.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantorInstallment"));
    QApplication::setOrganizationName(QStringLiteral("Vantor"));
    AppLook::install(app);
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
