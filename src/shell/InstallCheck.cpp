/*
 * Runs a check with no user interface. It opens the database, loads the letterhead, prepares the
 * article list report and writes it to pdfPath as a PDF. ok is set only after every step succeeds;
 * otherwise error holds the message of the first step that failed.
 */
#include "InstallCheck.h"
#include "data/AppFolders.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "reports/ArticleListPrint.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "settings/SettingsStore.h"

InstallCheck::Outcome InstallCheck::printSample(const QString &pdfPath)
{
    Outcome out;
    if (!TDM::instance().open()) {
        out.error = TDM::instance().lastError();
        return out;
    }
    out.databaseFile = AppFolders::DatabaseFile();
    try {
        const QSqlDatabase db = TDM::instance().db();
        // A new shop has saved no settings yet: its pages carry the default letterhead.
        const ReportLetterhead head = ReportLetterhead::loadOrDefault(db);
        const std::optional<ReportDocument> doc = ReportEngine::prepare(
            ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load(db), head, &out.error);
        // prepare and toPdf fill out.error themselves when they fail, so the outcome is returned
        // as it stands.
        if (!doc)
            return out;
        if (ReportExport::toPdf(*doc, pdfPath, {}, {}, &out.error) != ReportExport::Result::Written)
            return out;
    } catch (const DbError &e) {
        out.error = e.userMessage();
        return out;
    }
    out.ok = true;
    return out;
}
