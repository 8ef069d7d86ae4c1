#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/SharedValues.h"
#include "data/TDM.h"
#include "reports/ReportTemplate.h"
#include "shell/Session.h"

TestEnvironment::TestEnvironment(bool open)
{
    resetSharedValues();
    AppFolders::setBase(m_dir.path());
    // Printing reads the templates the build wrote beside the program, not the test's folder.
    ReportTemplate::setFolder(QStringLiteral(VX_REPORT_TEMPLATE_DIR));
    if (open && !TDM::instance().open())
        qFatal("test database could not be opened: %s", qPrintable(TDM::instance().lastError()));
}

TestEnvironment::~TestEnvironment()
{
    TDM::instance().close();
    AppFolders::clearBase();
    ReportTemplate::setFolder(QString());
    resetSharedValues();
}

QSqlDatabase TestEnvironment::db() const { return TDM::instance().db(); }

void TestEnvironment::setSession(const QString &userId, const QString &name, int role)
{
    Session::current().start(userId, name, role);
}

void TestEnvironment::resetSharedValues()
{
    using namespace Shared;
    Session::current().end();
    NewDatabaseCreated = false;
    BaseEditMode = CustomerEditMode = InvoiceEditMode = DeliveryEditMode = StockEditMode = emNew;
    StockDocKind = PickerListKind = 0;
    SelectedCustomerCode.clear();
    SelectedArticleCode.clear();
    SelectedInvoiceNo.clear();
    SelectedStockDocNo.clear();
    SelectedInvoiceInstallmented = false;
    InvoiceSummary.clear();
    InvoiceDetailsConfirmed = false;
    CalculatorMode = 0;
    PrepaymentFormulaText.clear();
    InstallmentFormulaText.clear();
    ChequeFormulaText.clear();
    DelayFormulaText.clear();
    FormulasApplied = false;
    InstallmentPaid = false;
}
