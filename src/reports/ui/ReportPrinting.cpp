#include "ReportPrinting.h"
#include "TfrmReportPreview.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/ui/MasterGrid.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

#include <QGuiApplication>

bool ReportPrinting::preview(QWidget *owner, const QString &base, const QString &page, const DataMaker &makeData)
{
    if (!MasterGrid::settingsReadyForPrinting(owner))
        return false;
    AppFolders::PrepareFolders();
    std::optional<ReportLetterhead> letterhead;
    QVariantMap data;
    try {
        const QSqlDatabase db = TDM::instance().db();
        letterhead = ReportLetterhead::load(db);
        data = makeData(db);
    } catch (const DbError &e) {
        ShowDbError(owner, e);
        return false;
    }
    if (!letterhead) // the settings went between the check and the read
        return false;
    QString error;
    const std::optional<ReportDocument> document = ReportEngine::prepare(base, page, data, *letterhead, &error);
    if (!document) {
        TvxMessageBox::warn(owner, error);
        return false;
    }
    TfrmReportPreview preview(*document, layOut(*document), owner);
    preview.exec();
    return true;
}

std::unique_ptr<ReportLayout> ReportPrinting::layOut(const ReportDocument &document)
{
    // Laid out on this thread: the shaped text keeps the font engines of the thread that laid
    // it out, so a layout made on a worker cannot be painted here. A long document (about a
    // second per thousand table rows) shows the busy pointer meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto layout = std::make_unique<ReportLayout>(document);
    QGuiApplication::restoreOverrideCursor();
    return layout;
}
