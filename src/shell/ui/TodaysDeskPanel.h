#pragma once
#include "reports/TodaysDeskStore.h"

#include <QFrame>

class QLabel;
class QPushButton;

// The home screen's desk: today's figures, read on a worker when shown and again after a payment or
// a sale; each figure opens its list.
class TodaysDeskPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TodaysDeskPanel(QWidget *parent = nullptr);

    QLabel *lblDesk_Title;
    QPushButton *btnDesk_DueToday, *btnDesk_DueWeek, *btnDesk_Late, *btnDesk_Calls, *btnDesk_Paid;
    QLabel *lblDesk_Buckets, *lblDesk_PaidModes;

    enum class List { Arrears, Ageing, Calls };

    void load();
    bool isLoading() const { return m_loading; }
    const TodaysDeskStore::Figures &figures() const { return m_figures; }

signals:
    void openList(TodaysDeskPanel::List list);
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showFigures(const TodaysDeskStore::Figures &figures, const QString &error);

    TodaysDeskStore::Figures m_figures;
    bool m_loading = false;
    bool m_stale = true;
};
