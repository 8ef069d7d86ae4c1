/*
 * Shows the customer list in a grid built from CustomerListStore and sends most buttons to other
 * screens: add, edit and view open the frmCustomers editor through the main form, statements open
 * frmCustomerStatement, deliveries open a TList, and print previews a customer sheet. Only delete
 * works in place: it checks the customer's invoice state, asks for confirmation, removes the
 * customer through CustomerStore and drops the row from the model. Reloads are requested from a
 * RefreshWhenShown helper, asked for by the HandOver signals for customers, installments and
 * invoices.
 */
#include "TabCustomers.h"
#include "common/ui/RefreshWhenShown.h"
#include "shell/ui/RoleCheck.h"
#include "lists/ui/MasterGrid.h"
#include "TList.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "masterdata/CustomerListStore.h"
#include "masterdata/CustomerStore.h"
#include "shell/ui/TfrmMainForm.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>
#include "reports/CustomerSheetPrint.h"
#include "reports/ui/ReportPrinting.h"
#include "shell/Session.h"

// Widths are matched to the model's columns by position, 28 in all.
QList<int> TabCustomers::columnWidths()
{
    // 0 hides a column.
    return {100, 90, 130, 130, 130, 0, 0, 120, 120, 120, 120, 120, 120, 120, 0, 250, 120, 100, 100, 0, 250, 0, 0, 0, 0, 0,
            110, 110};
}

// Builds the customer list model and prepares the given grid with this tab's widths and the given
// row height.
KeyedTableModel *TabCustomers::createCustomersModel(QTableView *grid, int rowHeight, QObject *parent)
{
    KeyedTableModel *model =
        CustomerListStore(TDM::instance().db()).createListModel(CustomerListStore::listColumns(), parent);
    MasterGrid::setup(grid, model, columnWidths(), rowHeight);
    return model;
}

TabCustomers::TabCustomers(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabCustomers"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    btnCustomers_Add = MasterGrid::button(this, "btnCustomers_Add", QStringLiteral("افزودن مشتری Է"));
    btnCustomers_Edit = MasterGrid::button(this, "btnCustomers_Edit", QStringLiteral("ویرایش ԫ"));
    btnCustomers_View = MasterGrid::button(this, "btnCustomers_View", QStringLiteral("مشاهده Ҍ"));
    btnCustomers_Delete = MasterGrid::button(this, "btnCustomers_Delete", QStringLiteral("پاک کردن Β"));
    btnCustomers_Search = MasterGrid::button(this, "btnCustomers_Search", QStringLiteral("جستجو Ֆ"));
    btnCustomers_Print = MasterGrid::button(this, "btnCustomers_Print", QStringLiteral("چاپ مشخصات Կ"));
    btnCustomers_Statements = MasterGrid::button(this, "btnCustomers_Statements", QStringLiteral("صورت وضعیت مشتری Ԑ"));
    btnDelivery_View = MasterGrid::button(this, "btnDelivery_View", QStringLiteral("Ѻ کالاهای مشتری"));
    layout->addLayout(MasterGrid::buttonRow({btnCustomers_Add, btnCustomers_Edit, btnCustomers_View, btnCustomers_Delete,
                                             btnCustomers_Search, btnCustomers_Print, btnCustomers_Statements,
                                             btnDelivery_View}));

    sgCustomers = new QTableView(this);
    sgCustomers->setObjectName(QStringLiteral("sgCustomers"));
    findBar = new GridFindBar(sgCustomers, this);
    findBar->setObjectName(QStringLiteral("fndCustomers"));
    layout->addWidget(findBar);
    layout->addWidget(sgCustomers, 1);

    m_model = createCustomersModel(sgCustomers, 25, this);
    // reload() only requests a refresh; this helper runs the lambda, which rereads the list
    // through MasterGrid::reloadKeepingCurrent.
    m_refresh = new RefreshWhenShown(this, [this] { MasterGrid::reloadKeepingCurrent(this, sgCustomers, m_model); });
    MasterGrid::attachFindBar(findBar, m_model);

    connect(btnCustomers_Add, &TvxButton::clicked, this, &TabCustomers::addClick);
    connect(btnCustomers_Edit, &TvxButton::clicked, this, &TabCustomers::editClick);
    connect(btnCustomers_View, &TvxButton::clicked, this, &TabCustomers::viewClick);
    connect(btnCustomers_Delete, &TvxButton::clicked, this, &TabCustomers::deleteClick);
    connect(btnCustomers_Search, &TvxButton::clicked, findBar, &GridFindBar::toggle);
    connect(btnCustomers_Print, &TvxButton::clicked, this, &TabCustomers::printClick);
    connect(btnCustomers_Statements, &TvxButton::clicked, this, &TabCustomers::statementsClick);
    connect(btnDelivery_View, &TvxButton::clicked, this, &TabCustomers::deliveriesClick);
    // The customer editor announces its saves; the list shows them at once.
    connect(&HandOver::instance(), &HandOver::customersChanged, this, [this] {
        reload();
    });
    // Payments and sales change the balances the list shows.
    connect(&HandOver::instance(), &HandOver::installmentPaid, this, &TabCustomers::reload);
    connect(&HandOver::instance(), &HandOver::invoicesChanged, this, &TabCustomers::reload);
}

void TabCustomers::reload() { m_refresh->request(); }

// Here the customer code is in column 0; empty means no row to act on.
QString TabCustomers::currentCode() const { return m_model->text(MasterGrid::currentRow(sgCustomers), 0).trimmed(); }

void TabCustomers::openEditor(TEditMode mode, const QString &code)
{
    // With no main form found nothing opens.
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->ShowFrame(QStringLiteral("frmCustomers"), OpenRequest::customer(mode, code));
}

void TabCustomers::addClick()
{
    if (!RoleCheck::mayAdd(this))
        return;
    openEditor(emNew);
}

void TabCustomers::editClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Users without the edit right are told so and get the editor in view mode instead.
    if (!Session::current().may(UserRight::EditRecord)) {
        TvxMessageBox::warn(this, QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ویرایش اطلاعات نمی باشید"));
        openEditor(emView, code);
        return;
    }
    openEditor(emEdit, code);
}

void TabCustomers::viewClick()
{
    const QString code = currentCode();
    if (!code.isEmpty())
        openEditor(emView, code);
}

void TabCustomers::deleteClick()
{
    if (!RoleCheck::mayDelete(this))
        return;
    // The row is noted before deleting, so the selection can return to the same position
    // afterwards.
    const int row = MasterGrid::currentRow(sgCustomers);
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        const QSqlDatabase db = TDM::instance().db();
        // A customer with installment or issued invoices is refused with a warning; only None goes
        // on to the confirmation.
        switch (CustomerListStore(db).invoiceState(code)) {
        case CustomerListStore::InvoiceState::Installmented:
            TvxMessageBox::warn(this, QStringLiteral("مشتری انتخاب شده دارای فاکتور تقسیط شده می باشد. لذا قابل ویرایش یا حذف نمی باشد."));
            return;
        case CustomerListStore::InvoiceState::Issued:
            TvxMessageBox::warn(this, QStringLiteral("مشتری انتخاب شده دارای فاکتور صادر شده می باشد. لذا قابل حذف نمی باشد."));
            return;
        case CustomerListStore::InvoiceState::None:
            break;
        }
        if (!TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                                QStringLiteral("در صورت حذف این مشتری، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن به حذف مشتری هستید؟"),
                                QStringLiteral("بله"), QStringLiteral("خیر")))
            return;
        // The check and the removal use the same database handle.
        CustomerStore(db).removeCustomer(code);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // Only the model row is dropped, with no reread. E.g. deleting row 4 of 5 leaves 4 rows and
    // selects min(4, 3) = 3; deleting the last remaining row passes -1.
    m_model->removeRowAt(row);
    MasterGrid::selectRow(sgCustomers, qMin(row, m_model->rowCount() - 1));
}

void TabCustomers::printClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The code is captured by value, so the sheet loads the customer chosen at click time.
    ReportPrinting::preview(this, CustomerSheetPrint::base(), CustomerSheetPrint::page(),
                            [code](const QSqlDatabase &db) { return CustomerSheetPrint::load(db, code); });
}

void TabCustomers::statementsClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(QStringLiteral("frmCustomerStatement"), OpenRequest::customer(emView, code));
}

void TabCustomers::deliveriesClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Opens the deliveries list for the current customer's code.
    TList::open(this, TList::CustomerDeliveries, code);
}
