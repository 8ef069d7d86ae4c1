#pragma once
#include "common/ui/ScreenFrame.h"
#include "common/EditMode.h"
#include "stock/StockFrameLists.h"

class GridFindBar;
class KeyedTableModel;
class QTabWidget;
class QTableView;
class TvxButton;

// The warehouse screen: the stock documents, the returns, the opening stock and the quantity on
// hand of each article, each list on its own tab and read again whenever its tab is shown. From
// here the stock document editor opens (new, edit, view), deliveries open in the delivery screen,
// and documents are deleted.
class TfrmStocks : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmStocks(QWidget *parent = nullptr);

    QTabWidget *pgcStocks;
    QWidget *tsStock_First, *tsStock_Back, *tsStock_QTY, *tsStock_Docs;
    QTableView *sgStock_First, *sgStock_Back, *sgStock_QTY, *sgStock_Docs;
    GridFindBar *fndStock_First, *fndStock_Back, *fndStock_QTY, *fndStock_Docs;
    TvxButton *btnFirst_Search, *btnFirst_Print, *btnFirst_View;
    TvxButton *btnBack_Search, *btnBack_View;
    TvxButton *btnQTY_Search, *btnQTY_Print;
    TvxButton *btnDocs_Delete, *btnDocs_Edit, *btnDocs_Search, *btnDocs_Buy, *btnDocs_View, *btnDocs_Print, *btnDocs_Back,
        *btnDocs_First;

    KeyedTableModel *model(StockFrameLists::List list) const { return m_models[list]; }
    QTableView *grid(StockFrameLists::List list) const;

public slots:
    // Reads the list again, keeping its current row where it still is.
    void reload(StockFrameLists::List list);
    void newPurchaseClick() { openNew(1); }
    void newReturnClick() { openNew(2); }
    void newOpeningClick() { openNew(0); }
    void editClick() { openDocument(emEdit); }
    void viewClick() { openDocument(emView); }
    void viewOpeningClick();
    void viewReturnClick();
    void deleteClick();
    void printDocumentClick();
    // The opening-stock list, or with `quantities` the stock on hand.
    void printListClick(bool quantities);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTab(StockFrameLists::List list, QTableView **grid, GridFindBar **bar, const QList<TvxButton *> &buttons);
    // Text of a column of a list's current row; empty when the row is the empty one.
    QString currentText(StockFrameLists::List list, int column) const;
    void openNew(int kind);
    void openDocument(TEditMode mode);
    void openStockEditor(TEditMode mode, int kind, const QString &number);

    KeyedTableModel *m_models[4] = {};
};
