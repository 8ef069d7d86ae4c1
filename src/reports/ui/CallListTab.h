#pragma once
#include "reports/CallListStore.h"

#include <QWidget>

class JalaliDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class RowTextModel;
class TvxButton;

// The reports screen's call list: the customers to call today, the most overdue first, with their
// and their guarantors' phones; the desk records what each call brought. Read on a worker.
class CallListTab : public QWidget
{
    Q_OBJECT
public:
    explicit CallListTab(QWidget *parent = nullptr);

    QTableView *sgCallList;
    QComboBox *cbbCall_Outcome;
    JalaliDateEdit *dtpCall_Promise;
    QLineEdit *edtCall_Note;
    TvxButton *btnCall_Record, *btnCall_Refresh;
    QLabel *lblCall_State;

    enum Column { ColCode, ColName, ColPhones, ColGuarantors, ColOldest, ColDays, ColLate, ColDueSoon, ColLastCall, ColumnCount };

    void load();
    bool isLoading() const { return m_loading; }
    const QList<CallListStore::Entry> &entries() const { return m_entries; }

signals:
    void loaded();

public slots:
    void recordClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showEntries(const QList<CallListStore::Entry> &entries, const QString &error);
    QStringList cellsOf(const CallListStore::Entry &e) const;

    QList<CallListStore::Entry> m_entries;
    RowTextModel *m_lines = nullptr;
    bool m_loading = false;
    bool m_loadedOnce = false;
};
