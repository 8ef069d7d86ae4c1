#pragma once
#include "reports/ArrearsAgeingStore.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class BackgroundTask;
class JalaliDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class RowTextModel;
class TvxButton;

// The reports screen's ageing tab: what each customer owes by how late it is on a chosen day, with
// the totals; read on a worker, printed and sent to a spreadsheet like the other lists. The
// buckets' edges are the shop's, edited here and kept as an option when the report is shown.
class AgeingTab : public QWidget
{
    Q_OBJECT
public:
    explicit AgeingTab(QWidget *parent = nullptr);

    JalaliDateEdit *dtpAgeing_Date;
    QLineEdit *edtAgeing_Edges;
    TvxButton *btnAgeing_Show, *btnAgeing_Print, *btnAgeing_Excel;
    QProgressBar *pbAgeing_Export;
    TvxButton *btnAgeing_ExportCancel;
    QTableView *sgAgeing;
    QLabel *lblAgeing_State;

    // Opens a written spreadsheet (or its folder); false when nothing could. Tests replace it.
    std::function<bool(const QUrl &url)> openUrl;
    static QString badEdgesMessage();

    // Reads the report for the chosen day unless it is being read.
    void load();
    bool isLoading() const { return m_loading; }
    const ArrearsAgeingStore::Result &result() const { return m_result; }
    bool exporting() const;

signals:
    void loaded();

public slots:
    // Takes the edges typed (told and kept from the report when they are not three increasing
    // whole days), then reads the report.
    void showClick();
    void printClick();
    void exportClick();
    void cancelExport();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showResult(const ArrearsAgeingStore::Result &result, const QString &error);
    void exportFinished(int result, const QString &error);
    void setExporting(bool running);
    void showEdges(const QList<int> &edges);

    BackgroundTask *m_export = nullptr;
    QString m_exportPath;

    ArrearsAgeingStore::Result m_result;
    RowTextModel *m_lines = nullptr;
    QDate m_shownDay;
    bool m_loading = false;
    bool m_loadedOnce = false;
};
