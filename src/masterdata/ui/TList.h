#pragma once
#include "common/ui/ScreenFrame.h"

#include <QPointer>
#include <functional>

class GridFindBar;
class KeyedTableModel;
class QAbstractItemModel;
struct ListPosition;
class QTableView;
class TvxButton;

// What the record picker hands back: the kind of list, the chosen key and, for stock, the serial.
struct TListPick {
    int kind = 0;
    QString code;   // CUST_Code, ART_Code or STOK_ART_Code
    QString serial; // STOK_Serial of a stock-on-hand row
};

// What the picker is opened for: the kind of list and the row to make current, named as the values
// the screens have always handed over.
struct TListRequest {
    int PickerListKind = 0;
    QString SelectedCustomerCode;     // customers (a code, first or family name); deliveries: whose
    QString SelectedArticleCode;      // articles
    QString SelectedStockArticleCode; // stock on hand
};

// The record picker: lists customers, articles, the stock on hand or the goods delivered to one
// customer, and hands the chosen row back to the screen that opened it.
class TList : public ScreenFrame
{
    Q_OBJECT
public:
    enum Kind { Customers = 0, Articles = 1, StockOnHand = 3, CustomerDeliveries = 4 };
    using Callback = std::function<void(const TListPick &)>;

    // An empty picker until load() says what it lists.
    explicit TList(QWidget *parent = nullptr);
    void load(const TListRequest &request);
    const TListRequest &request() const { return m_request; }

    // Opens the picker over `opener`'s screen. The preselection is the code (for customers also a
    // first or family name) to make current; for kind 4 the customer whose deliveries are listed.
    // onPick runs only for `opener`, and not at all once the opener is gone or when nothing was picked.
    static TList *open(QWidget *opener, int kind, const QString &preselection, Callback onPick = {});

    int kind() const { return m_kind; }
    QAbstractItemModel *model() const { return m_model; }
    // Text of a cell of the list; empty for the empty row.
    QString cellText(int row, int column) const;
    // Whether the preselected row is still being looked for (on a worker); preselected() follows.
    bool isLocating() const { return m_locating; }

    QLabel *lblListCaption;
    QTableView *sgList;
    GridFindBar *findBar;
    TvxButton *btnSelect, *btnSearch, *btnCustomerDeliveryListPrint;

signals:
    // A row was chosen (emitted once, before the picker closes).
    void picked(const TListPick &pick);
    // The preselected row was found and made current (or was not listed: the first row stays).
    void preselected();

public slots:
    void selectClick();
    void printClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void preselect(int row);
    TListRequest m_request;
    // Makes the row at `position` current once the worker has counted the rows before it.
    void preselectLater(KeyedTableModel *model, const ListPosition &position);
    int m_kind = 0;
    bool m_locating = false;
    QAbstractItemModel *m_model = nullptr;
};
