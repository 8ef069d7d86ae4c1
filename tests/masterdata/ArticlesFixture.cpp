/*
 * Implements what ArticlesFixture.h declares. BaseDataScreen shows the main window and opens the
 * base-data frame on the tab named in the constructor. rows() reads through TableRows, while
 * addGroup and addArticle write straight to the tables with Sql::run.
 */
#include "ArticlesFixture.h"

#include "TableRows.h"
#include "data/Sql.h"

#include <QTabWidget>

namespace ArticlesFixture {
BaseDataScreen::BaseDataScreen(const char *tab)
{
    // The two timers are stopped so they do not fire while the test drives the window.
    main.tmrSMSCheck.stop();
    main.tmrStart.stop();
    main.resize(1366, 768);
    main.show();
    screen = qobject_cast<TfrmBaseData *>(main.ShowFrame(QStringLiteral("frmBaseData")));
    // tab is the object name of a page in tbpBaseData.
    QWidget *page = screen->findChild<QWidget *>(QString::fromLatin1(tab));
    screen->tbpBaseData->setCurrentWidget(page);
}

void BaseDataScreen::selectRow(const char *gridName, int row) const
{
    QTableView *g = grid(gridName);
    // The row becomes current through its cell in column 1.
    g->setCurrentIndex(g->model()->index(row, 1));
}

QStringList rows(const QSqlDatabase &db, const QString &statement) { return TableRows::query(db, statement); }

void addGroup(const QSqlDatabase &db, int code, const QString &name)
{
    Sql::run(db, QStringLiteral("INSERT INTO ArticleGroups (ARTG_Code, ARTG_Name) VALUES (?, ?)"), {code, name});
}

void addArticle(const QSqlDatabase &db, int code, const QString &name, const QVariant &group,
                const QByteArray &image, const QString &imageName)
{
    // Every article gets the same description, scale and fee; only the arguments differ between
    // rows.
    Sql::run(db,
             QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Description, ART_Scale, ART_Fee, ART_Image, "
                            "ART_Image_FileName, ART_ARTG_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, name, QStringLiteral("شرح"), QStringLiteral("عدد"), 1500000, image, imageName, group});
}
} // namespace ArticlesFixture
