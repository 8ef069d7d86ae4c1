#pragma once
#include "common/ui/ScreenFrame.h"

class QTabWidget;
class TabArticleGroups;
class TabArticles;
class TabCustomers;

// The base-data screen: goods and services, their groups, and the customers.
class TfrmBaseData : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmBaseData(QWidget *parent = nullptr);

    QTabWidget *tbpBaseData;
    TabArticles *tabArticles;
    TabArticleGroups *tabArticleGroups;
    TabCustomers *tabCustomers;

protected:
    // Back: an article or group typed into an open panel is offered for storing first.
    void backClick() override;

private:
    void tabShown(int index);
};
