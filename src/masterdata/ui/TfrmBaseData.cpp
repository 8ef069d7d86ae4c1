/*
 * Builds the base-data screen as a tab widget with the articles, article groups and customers tabs
 * inside the frame's content area. tabShown reloads whichever tab is current. It runs once at
 * construction, again on every tab change, and again when HandOver reports that the database was
 * replaced. backClick checks the articles tab and then the groups tab for an unsaved entry, and
 * closes the screen only when both allow leaving.
 */
#include "TfrmBaseData.h"
#include "TabArticleGroups.h"
#include "TabArticles.h"
#include "TabCustomers.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/HandOver.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmBaseData, "frmBaseData");

TfrmBaseData::TfrmBaseData(QWidget *parent) : ScreenFrame(QStringLiteral("ξ اطلاعات پایه"), parent)
{
    setObjectName(QStringLiteral("frmBaseData"));
    backButton()->setObjectName(QStringLiteral("btnClose"));

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 0, 6, 6);
    tbpBaseData = new QTabWidget(content());
    tbpBaseData->setObjectName(QStringLiteral("tbpBaseData"));
    tbpBaseData->tabBar()->setFont(AppLook::font(14, true));
    tabArticles = new TabArticles(tbpBaseData);
    tabArticleGroups = new TabArticleGroups(tbpBaseData);
    tabCustomers = new TabCustomers(tbpBaseData);
    tbpBaseData->addTab(tabArticles, QStringLiteral("کالا / خدمات"));
    tbpBaseData->addTab(tabArticleGroups, QStringLiteral("گروه کالا/خدمات"));
    tbpBaseData->addTab(tabCustomers, QStringLiteral("مشتری ها"));
    layout->addWidget(tbpBaseData);

    // The screen opens on the customers; showing a tab always reads its list afresh.
    tbpBaseData->setCurrentWidget(tabCustomers);
    // The currentChanged connection is made after setCurrentWidget, so the signal misses the
    // switch to customers. Without this explicit call, the customers list would not be read when
    // the screen opens.
    tabShown(tbpBaseData->currentIndex());
    connect(tbpBaseData, &QTabWidget::currentChanged, this, &TfrmBaseData::tabShown);
    // A replaced database reloads only the tab in view. The other tabs read again when
    // currentChanged next shows them.
    connect(&HandOver::instance(), &HandOver::databaseReplaced, this,
            [this] { tabShown(tbpBaseData->currentIndex()); });
}

void TfrmBaseData::tabShown(int index)
{
    // Showing a tab reads it afresh and closes its edit panel (the panel's mode goes back to emNew).
    QWidget *tab = tbpBaseData->widget(index);
    // An index with no widget gives nullptr, which matches none of the tabs, so nothing is
    // reloaded.
    if (tab == tabArticles)
        tabArticles->reload();
    else if (tab == tabArticleGroups)
        tabArticleGroups->reload();
    else if (tab == tabCustomers)
        tabCustomers->reload();
}

void TfrmBaseData::backClick()
{
    // The lambda is generic because the two tabs are different types that share hasUnsavedEntry
    // and saveClick.
    const auto mayLeave = [this](auto *tab) {
        // Leaving is allowed without a question when nothing is unsaved. It is also allowed when
        // the user picks the second answer, and the entry is then dropped with the screen.
        if (!tab->hasUnsavedEntry() ||
            !TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                                QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"), QStringLiteral("بله"),
                                QStringLiteral("خیر")))
            return true;
        tab->saveClick();
        return !tab->hasUnsavedEntry(); // a refused entry stays on screen to be put right
    };
    // Short-circuit order: the groups tab is asked only once the articles tab allows leaving. The
    // customers tab is not consulted.
    if (mayLeave(tabArticles) && mayLeave(tabArticleGroups))
        closeScreen();
}
