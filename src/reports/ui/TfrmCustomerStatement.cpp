/*
 * Builds a read-only statement screen for one customer: a print button, a panel with the
 * customer's name, code and phones, a grid of statement lines and a smaller grid of payments. The
 * customer code is taken from the open request and trimmed once. The constructor lays out the
 * widgets and then calls load, which reads lines, customer and payments through
 * CustomerStatementStore on the shared database. Printing looks at the grid only to see whether
 * its first cell is filled, then hands the store's page and a data callback for the same code to
 * ReportPrinting::preview.
 */
#include "TfrmCustomerStatement.h"
#include "common/Palette.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "lists/ui/MasterGrid.h"
#include "reports/CustomerStatementStore.h"
#include "reports/ReportTemplate.h"
#include "reports/ui/ReportPrinting.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

// Ties the screen to the name "frmCustomerStatement", the same name that is set as its object name
// below.
REGISTER_REQUESTED_SCREEN(TfrmCustomerStatement, "frmCustomerStatement");

TfrmCustomerStatement::TfrmCustomerStatement(const OpenRequest &request, QWidget *parent)
    : ScreenFrame(QStringLiteral("̱ صورت وضعیت مشتری"), parent), m_customerCode(request.SelectedCustomerCode.trimmed())
{
    setObjectName(QStringLiteral("frmCustomerStatement"));
    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    btnStatement_Print = MasterGrid::button(content(), "btnStatement_Print", QStringLiteral("چاپ صورت وضعیت Կ"));
    layout->addLayout(MasterGrid::buttonRow({btnStatement_Print}));

    auto *customer = new QFrame(content());
    customer->setObjectName(QStringLiteral("pnlCustomer"));
    customer->setStyleSheet(Palette::sheet(QStringLiteral("#pnlCustomer { background: white; border: 1px solid @PanelBorder; }")));
    auto *g = new QGridLayout(customer);
    g->setContentsMargins(10, 6, 10, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    // The title spans row 0 across all eight columns; captions and fields alternate on row 1.
    g->addWidget(MasterGrid::panelTitle(customer, QStringLiteral("مشخصات مشتری")), 0, 0, 1, 8);
    edtCUST_Name = MasterGrid::readOnlyField(customer, "edtCUST_Name", 160);
    edtCUST_Code = MasterGrid::readOnlyField(customer, "edtCUST_Code", 110);
    edtCUST_Tel1 = MasterGrid::readOnlyField(customer, "edtCUST_Tel1", 110);
    edtCUST_Mobile1 = MasterGrid::readOnlyField(customer, "edtCUST_Mobile1", 110);
    g->addWidget(MasterGrid::caption(customer, QStringLiteral("نام مشتری :")), 1, 0);
    g->addWidget(edtCUST_Name, 1, 1);
    g->addWidget(MasterGrid::caption(customer, QStringLiteral("کد مشتری :")), 1, 2);
    g->addWidget(edtCUST_Code, 1, 3);
    g->addWidget(MasterGrid::caption(customer, QStringLiteral("تلفن ثابت :")), 1, 4);
    g->addWidget(edtCUST_Tel1, 1, 5);
    g->addWidget(MasterGrid::caption(customer, QStringLiteral("تلفن همراه :")), 1, 6);
    g->addWidget(edtCUST_Mobile1, 1, 7);
    // Only the field columns stretch, so captions keep their natural width and extra space is
    // shared evenly by the four fields.
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
    layout->addWidget(customer);

    sgCustomerStatementList = new QTableWidget(content());
    sgCustomerStatementList->setObjectName(QStringLiteral("sgCustomerStatementList"));
    const QStringList headers = CustomerStatementStore::headers();
    sgCustomerStatementList->setColumnCount(int(headers.size()));
    sgCustomerStatementList->setHorizontalHeaderLabels(headers);
    ApplyGridLookTo(sgCustomerStatementList, false);
    // Header text is measured in a bold copy of the grid's font, which is at least as wide as the
    // regular one, so widths derived from it do not cut a bold heading.
    QFont headingFont = sgCustomerStatementList->font();
    headingFont.setBold(true);
    const QFontMetrics heading(headingFont);
    const QList<int> widths = CustomerStatementStore::columnWidths();
    // Each column gets the store's width or the header text plus 22 pixels, whichever is larger;
    // for example a store width of 60 under a heading 80 pixels wide gives 102.
    for (int c = 0; c < widths.size(); ++c)
        sgCustomerStatementList->setColumnWidth(c, qMax(widths.at(c), heading.horizontalAdvance(headers.at(c)) + 22));
    sgCustomerStatementList->verticalHeader()->hide();
    sgCustomerStatementList->verticalHeader()->setDefaultSectionSize(25);
    // The header is at least 25 pixels tall, or the bold font's height plus 10 when that is
    // larger.
    sgCustomerStatementList->horizontalHeader()->setFixedHeight(qMax(25, heading.height() + 10));
    sgCustomerStatementList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCustomerStatementList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCustomerStatementList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The statement grid takes three parts of any extra height for each part the payments grid
    // takes.
    layout->addWidget(sgCustomerStatementList, 3);

    sgPayments = new QTableWidget(content());
    sgPayments->setObjectName(QStringLiteral("sgPayments"));
    const QStringList paymentHeaders = CustomerStatementStore::paymentHeaders();
    sgPayments->setColumnCount(int(paymentHeaders.size()));
    sgPayments->setHorizontalHeaderLabels(paymentHeaders);
    ApplyGridLookTo(sgPayments, false);
    // Payment columns have no stored widths, so each is at least 90 pixels or its heading plus 22.
    for (int c = 0; c < paymentHeaders.size(); ++c)
        sgPayments->setColumnWidth(c, qMax(90, heading.horizontalAdvance(paymentHeaders.at(c)) + 22));
    sgPayments->verticalHeader()->hide();
    sgPayments->verticalHeader()->setDefaultSectionSize(25);
    sgPayments->horizontalHeader()->setFixedHeight(qMax(25, heading.height() + 10));
    sgPayments->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPayments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPayments->setMinimumHeight(110);
    layout->addWidget(sgPayments, 1);

    connect(btnStatement_Print, &TvxButton::clicked, this, &TfrmCustomerStatement::printClick);
    // Runs last, once every field and grid it fills exists.
    load();
}

void TfrmCustomerStatement::load()
{
    // One empty line when there is nothing to list.
    sgCustomerStatementList->setRowCount(1);
    const QString code = m_customerCode;
    // With no code, nothing is read from the database: the fields stay blank and the grid keeps
    // one row with no items.
    if (code.isEmpty())
        return;
    QList<StatementLine> lines;
    QList<StatementPayment> payments;
    StatementCustomer who;
    // All three reads share one try, so an error in any of them shows the database error and
    // leaves the fields and both grids unfilled.
    try {
        CustomerStatementStore store(TDM::instance().db());
        lines = store.lines(code);
        who = store.customer(code);
        payments = store.payments(code);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // Without statement lines, the customer's fields and payments are not shown either, even if
    // they were read.
    if (lines.isEmpty())
        return;
    edtCUST_Name->setText(who.name);
    edtCUST_Code->setText(who.code);
    edtCUST_Tel1->setText(who.phone);
    edtCUST_Mobile1->setText(who.mobile);
    // Filled with sorting off, so each row's cells stay together; the user may sort afterwards.
    sgCustomerStatementList->setSortingEnabled(false);
    sgPayments->setSortingEnabled(false);
    // This replaces the single empty row set at the top of load.
    sgCustomerStatementList->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = CustomerStatementStore::cells(lines.at(r));
        for (int c = 0; c < cells.size(); ++c)
            sgCustomerStatementList->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    sgCustomerStatementList->selectRow(0);
    sgPayments->setRowCount(int(payments.size()));
    for (int r = 0; r < payments.size(); ++r) {
        const QStringList cells = CustomerStatementStore::paymentCells(payments.at(r));
        for (int c = 0; c < cells.size(); ++c)
            sgPayments->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Sorting is turned back on only after every cell is in place.
    sgCustomerStatementList->setSortingEnabled(true);
    sgPayments->setSortingEnabled(true);
}

QString TfrmCustomerStatement::nothingToPrintMessage()
{
    // Shown by printClick when the statement grid's first cell is missing or blank.
    return QStringLiteral("برای این مشتری قسطی ثبت نشده است؛ صورت وضعیتی برای چاپ وجود ندارد.");
}

void TfrmCustomerStatement::printClick()
{
    // The statement is the whole customer's, so no line needs to be chosen; an empty one is told.
    const QTableWidgetItem *first = sgCustomerStatementList->item(0, 0);
    if (!first || first->text().trimmed().isEmpty()) {
        TvxMessageBox::warn(this, nothingToPrintMessage());
        return;
    }
    // The callback captures a copy of the code rather than the screen, and reads through whatever
    // database the preview hands it.
    const QString code = m_customerCode;
    ReportPrinting::preview(this, ReportTemplate::reportBase(), CustomerStatementStore::page(),
                            [code](const QSqlDatabase &db) { return CustomerStatementStore(db).pageData(code); });
}
