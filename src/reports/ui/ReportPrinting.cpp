#include "ReportPrinting.h"
#include "TfrmReportPreview.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "data/BackgroundTask.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "data/WorkerConnection.h"
#include "lists/ui/MasterGrid.h"
#include "reports/ReportEngine.h"

#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <memory>

bool ReportPrinting::preview(QWidget *owner, const QString &base, const QString &page, const DataMaker &makeData)
{
    // A second print while one is being read would nest; it waits for the first to show.
    static bool reading = false;
    if (reading || !MasterGrid::settingsReadyForPrinting(owner))
        return false;
    AppFolders::PrepareFolders();
    std::optional<ReportLetterhead> letterhead;
    try {
        letterhead = ReportLetterhead::load(TDM::instance().db());
    } catch (const DbError &e) {
        ShowDbError(owner, e);
        return false;
    }
    if (!letterhead) // the settings went between the check and the read
        return false;

    // A shop's lists run to hundreds of thousands of rows after some years: they are read and the
    // page filled on a worker with a connection of its own, while the window goes on.
    const QString file = TDM::instance().db().databaseName();
    const ReportLetterhead head = *letterhead;
    auto document = std::make_shared<std::optional<ReportDocument>>();
    BackgroundTask task([=](const DatabaseBackup::Progress &, const DatabaseBackup::Cancelled &, QString *error) {
        WorkerConnection connection(file);
        if (!connection.isOpen()) {
            *error = QStringLiteral("پایگاه داده باز نیست.");
            return 0;
        }
        try {
            *document = ReportEngine::prepare(base, page, makeData(connection.db()), head, error);
        } catch (const DbError &e) {
            qWarning().noquote() << "database error:" << e.detail();
            *error = e.userMessage();
        }
        return 0;
    });
    QString error;
    {
        QEventLoop loop;
        QObject::connect(&task, &BackgroundTask::finished, &loop, [&](int, const QString &e) {
            error = e;
            loop.quit();
        });
        reading = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        task.start();
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
        reading = false;
    }
    if (!*document) {
        TvxMessageBox::warn(owner, error);
        return false;
    }
    // The preview lays the document out on its worker and opens at once.
    TfrmReportPreview preview(**document, owner);
    preview.exec();
    return true;
}
