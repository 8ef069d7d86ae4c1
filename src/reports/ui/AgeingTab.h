#pragma once
#include "reports/ArrearsAgeingStore.h"

#include <QWidget>

class JalaliDateEdit;
class QLabel;
class QTableWidget;
class TvxButton;

// The reports screen's ageing tab: what each customer owes by how late it is on a chosen day, with
// the totals; read on a worker, printed like the other lists.
class AgeingTab : public QWidget
{
    Q_OBJECT
public:
    explicit AgeingTab(QWidget *parent = nullptr);

    JalaliDateEdit *dtpAgeing_Date;
    TvxButton *btnAgeing_Show, *btnAgeing_Print;
    QTableWidget *sgAgeing;
    QLabel *lblAgeing_State;

    // Reads the report for the chosen day unless it is being read.
    void load();
    bool isLoading() const { return m_loading; }
    const ArrearsAgeingStore::Result &result() const { return m_result; }

signals:
    void loaded();

public slots:
    void printClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showResult(const ArrearsAgeingStore::Result &result, const QString &error);

    ArrearsAgeingStore::Result m_result;
    QDate m_shownDay;
    bool m_loading = false;
    bool m_loadedOnce = false;
};
