#pragma once
#include "common/EditMode.h"

#include <QWidget>

class GridFindBar;
class KeyedTableModel;
class RefreshWhenShown;
class QTableView;
class TvxButton;

// The customers tab of the base-data screen: every customer, the door to the customer editor,
// the customer's statement and the goods delivered to the customer.
class TabCustomers : public QWidget
{
    Q_OBJECT
public:
    explicit TabCustomers(QWidget *parent = nullptr);

    // Reads the list again, keeping the current customer in view when it is still there; while the
    // tab is out of sight, once it shows.
    void reload();

    QTableView *sgCustomers;
    GridFindBar *findBar;
    TvxButton *btnCustomers_Add, *btnCustomers_Edit, *btnCustomers_View, *btnCustomers_Delete, *btnCustomers_Search,
        *btnCustomers_Print, *btnCustomers_Statements, *btnDelivery_View;

    KeyedTableModel *model() const { return m_model; }
    // Widths of the 26 columns of a customers list (also the record picker's); 0 hides one.
    static QList<int> columnWidths();
    // A model over every customer with those columns, set up on `grid` with rows of that height.
    static KeyedTableModel *createCustomersModel(QTableView *grid, int rowHeight, QObject *parent);

public slots:
    void addClick();
    void editClick();
    void viewClick();
    void deleteClick();
    void printClick();
    void statementsClick();
    void deliveriesClick();

private:
    QString currentCode() const;
    // Hands the current row's code over as SelectedCustomerCode; false on the empty row.
    void openEditor(TEditMode mode, const QString &code = QString());
    KeyedTableModel *m_model;
    RefreshWhenShown *m_refresh;
};
