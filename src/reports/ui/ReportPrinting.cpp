#include "ReportPrinting.h"
#include "TfrmReportPreview.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/ui/MasterGrid.h"
#include "reports/ReportEngine.h"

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
    // The preview lays the document out on its worker and opens at once.
    TfrmReportPreview preview(*document, owner);
    preview.exec();
    return true;
}
