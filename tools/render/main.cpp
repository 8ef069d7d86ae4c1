// Renders every screen shown by name and every registered preview to PNG files, headless,
// on a temporary database filled with sample data, once for a 1024x768 and once for a 1920x1080
// screen; every file name ends with its size (screen_frmHome_1024x768.png).
// Usage: render_screens [output folder] [name filter]
//        render_screens --documents [output folder] [page filter]: the printed documents' first sheets
//        (--documents-all: every sheet).
#include "DocumentPreviews.h"
#include "PreviewRegistry.h"
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenRegistry.h"
#include "data/TDM.h"
#include "shell/Session.h"
#include "shell/ui/TfrmMainForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <cstdio>

namespace {
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

bool save(QWidget *w, const QString &path)
{
    settle();
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLook::install(app);
    if (argc > 1 && (QByteArray(argv[1]) == "--documents" || QByteArray(argv[1]) == "--documents-all")) {
        const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("screens");
        QDir().mkpath(folder);
        TestEnvironment env;
        const bool all = QByteArray(argv[1]) == "--documents-all";
        return renderDocuments(folder, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString(), all) == 0 ? 0 : 1;
    }
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    TestEnvironment env;
    SampleData::fill(env.db());
    TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("مدیریت فروشگاه"), RoleAdmin);
    Session::current().photo = QImage(46, 46, QImage::Format_RGB32);
    Session::current().photo.fill(QColor(0xE2, 0x00, 0x1A));

    // A dialog that opens modally while a picture is drawn would wait for a user forever:
    // close it and go on.
    QWidget *drawing = nullptr;
    QTimer modalGuard;
    QObject::connect(&modalGuard, &QTimer::timeout, [&drawing] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (modal && modal != drawing) {
            std::printf("closed an unexpected dialog: %s\n", qPrintable(modal->objectName()));
            modal->reject();
        }
    });
    modalGuard.start(50);

    // The smallest screen a shop uses and a common large one; every picture is drawn at both.
    const QList<QSize> sizes{QSize(1024, 768), QSize(1920, 1080)};
    int failures = 0;
    for (const QSize &size : sizes) {
        PreviewRegistry::setScreenSize(size);
        const QString suffix = QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height());
        for (const QString &name : ScreenRegistry::names()) {
            if (name == QLatin1String("frmSendSMS") || (!filter.isEmpty() && !name.contains(filter)))
                continue;
            TfrmMainForm main;
            main.tmrSMSCheck.stop();
            main.tmrStart.stop();
            main.resize(size);
            main.show();
            settle();
            QWidget *screen = main.ShowFrame(name);
            if (!screen) {
                ++failures;
                continue;
            }
            if (qobject_cast<QDialog *>(screen)) {
                // Dialogs registered by name are drawn by their own previews.
                delete screen;
                continue;
            }
            failures += save(&main, out + QStringLiteral("/screen_") + name + suffix) ? 0 : 1;
        }
        for (const Preview &p : PreviewRegistry::all()) {
            if (!filter.isEmpty() && !p.name.contains(filter))
                continue;
            TDM::setNewDatabaseCreated(false); // no welcome dialog over the login previews
            QWidget *w = p.build();
            drawing = w ? w->window() : nullptr;
            if (!w) {
                ++failures;
                continue;
            }
            if (!w->isWindow() || w->size().width() < 50)
                w->adjustSize();
            w->show();
            failures += save(w->window(), out + QLatin1Char('/') + p.name + suffix) ? 0 : 1;
            delete w->window();
            drawing = nullptr;
        }
    }
    return failures == 0 ? 0 : 1;
}
