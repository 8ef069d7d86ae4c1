/*
 * Lists the stored invoices in a grid fed by a KeyedTableModel and shows the installment schedule
 * of the current invoice below it, with both in a vertical splitter. The buttons open the invoice
 * editor or the delivery screen through the main form, preview an invoice or booklet print, delete
 * an invoice after the store's check and a question, or start paying the next installment.
 * HandOver's invoicesChanged reloads the list through RefreshWhenShown. The schedule is rebuilt
 * from StoredSchedule when the current row changes, when a payment is announced and after each
 * read. Every action reads the selection through currentText, which gives an empty string when no
 * invoice is current.
 */
#include "TfrmInvoices.h"
#include "common/ui/RefreshWhenShown.h"
#include "TfrmPayed.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/GridLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "lists/KeyedTableModel.h"
#include "lists/ui/MasterGrid.h"
#include "masterdata/ui/TList.h"
#include "sales/InstallmentPayment.h"
#include "sales/InvoiceListStore.h"
#include "sales/InvoiceStore.h"
#include "sales/StoredSchedule.h"
#include "shell/ui/RoleCheck.h"
#include "shell/ui/TfrmMainForm.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include "reports/BookletPrint.h"
#include "reports/InvoicePrint.h"
#include "reports/ui/ReportPrinting.h"
#include "shell/Session.h"

// Registered under the same name that the constructor sets as the object name.
REGISTER_SCREEN(TfrmInvoices, "frmInvoices");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");

// Eleven widths in list-column order, handed to MasterGrid::setup in the constructor.
QList<int> invoiceColumnWidths() { return {80, 80, 100, 120, 90, 90, 90, 90, 90, 90, 0}; }

// Clears only the editable flag and keeps the item selectable. The table also has NoEditTriggers.
// setItem passes ownership of the new item to the table.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}
} // namespace

TfrmInvoices::TfrmInvoices(QWidget *parent) : ScreenFrame(QStringLiteral("г فروش ها"), parent)
{
    setObjectName(QStringLiteral("frmInvoices"));

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 6, 6, 6);

    btnInvoice_Add = MasterGrid::button(content(), "btnInvoice_Add", QStringLiteral("ثبت فاکتور Է"));
    btnInvoice_Edit = MasterGrid::button(content(), "btnInvoice_Edit", QStringLiteral("ویرایش ԫ"));
    btnInvoice_View = MasterGrid::button(content(), "btnInvoice_View", QStringLiteral("مشاهده Ҍ"));
    btnInvoice_Delete = MasterGrid::button(content(), "btnInvoice_Delete", QStringLiteral("پاک کردن Β"));
    btnInvoice_Search = MasterGrid::button(content(), "btnInvoice_Search", QStringLiteral("جستجو Ֆ"));
    btnInvoice_Print = MasterGrid::button(content(), "btnInvoice_Print", QStringLiteral("چاپ فاکتور Կ"));
    btnInstallment_Print = MasterGrid::button(content(), "btnInstallment_Print", QStringLiteral("دفترچه اقساط Կ"));
    btnDelivery_Add = MasterGrid::button(content(), "btnDelivery_Add", QStringLiteral("⛟ تحویل کالا"));
    btnDelivery_View = MasterGrid::button(content(), "btnDelivery_View", QStringLiteral("Ѻ کالاهای مشتری"));
    layout->addLayout(MasterGrid::buttonRow({btnInvoice_Add, btnInvoice_Edit, btnInvoice_View, btnInvoice_Delete,
                                             btnInvoice_Search, btnInvoice_Print, btnInstallment_Print, btnDelivery_Add,
                                             btnDelivery_View}));

    sgInvoices = new QTableView(content());
    sgInvoices->setObjectName(QStringLiteral("sgInvoices"));
    // The bar searches sgInvoices. It is tied to m_model further down, once the model exists.
    findBar = new GridFindBar(sgInvoices, content());
    findBar->setObjectName(QStringLiteral("fndInvoices"));
    layout->addWidget(findBar);

    // The schedule of the current invoice, under the list.
    auto *schedulePanel = new QWidget(content());
    schedulePanel->setObjectName(QStringLiteral("pnlInstallments"));
    auto *scheduleLayout = new QVBoxLayout(schedulePanel);
    scheduleLayout->setContentsMargins(0, 4, 0, 0);
    auto *scheduleHead = new QHBoxLayout;
    lblInstallments = MasterGrid::panelTitle(schedulePanel, QStringLiteral("اقساط فاکتور"));
    lblInstallments->setObjectName(QStringLiteral("lblInstallments"));
    btnInstallment_Pay = MasterGrid::button(schedulePanel, "btnInstallment_Pay", QStringLiteral("پرداخت قسط ˣ"));
    scheduleHead->addWidget(lblInstallments);
    scheduleHead->addStretch(1);
    scheduleHead->addWidget(btnInstallment_Pay);
    scheduleLayout->addLayout(scheduleHead);

    sgInstallments = new QTableWidget(schedulePanel);
    sgInstallments->setObjectName(QStringLiteral("sgInstallments"));
    const QStringList headers = {QStringLiteral("شماره قسط"),  QStringLiteral("تاریخ سررسید"), QStringLiteral("مبلغ قسط"),
                                 QStringLiteral("وضعیت"),      QStringLiteral("تاریخ پرداخت"), QStringLiteral("ساعت پرداخت"),
                                 QStringLiteral("مبلغ پرداختی"), QStringLiteral("روز دیرکرد"),  QStringLiteral("مبلغ دیرکرد"),
                                 QStringLiteral("نحوه پرداخت"), QStringLiteral("کد رهگیری")};
    sgInstallments->setColumnCount(headers.size());
    sgInstallments->setHorizontalHeaderLabels(headers);
    ApplyGridLookTo(sgInstallments, false);
    // Each column at least as wide as its bold heading.
    QFont headingFont = sgInstallments->font();
    headingFont.setBold(true);
    const QFontMetrics heading(headingFont);
    // Example: a bold heading that measures 110 px gets a column of max(100, 110 + 22) = 132 px.
    // Shorter headings keep the width listed here.
    const QList<int> widths = {100, 90, 100, 90, 90, 80, 100, 80, 90, 150, 120};
    for (int c = 0; c < widths.size(); ++c)
        sgInstallments->setColumnWidth(c, qMax(widths.at(c), heading.horizontalAdvance(headers.at(c)) + 22));
    sgInstallments->verticalHeader()->hide();
    sgInstallments->verticalHeader()->setDefaultSectionSize(25);
    sgInstallments->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgInstallments->setSelectionMode(QAbstractItemView::SingleSelection);
    sgInstallments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgInstallments->horizontalHeader()->setStretchLastSection(true);
    scheduleLayout->addWidget(sgInstallments, 1);

    auto *split = new QSplitter(Qt::Vertical, content());
    split->setObjectName(QStringLiteral("splInvoices"));
    split->setChildrenCollapsible(false);
    split->addWidget(sgInvoices);
    split->addWidget(schedulePanel);
    // With factors 3 and 2, the list gets three fifths of the height the splitter shares out and
    // the schedule gets two fifths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    // Read once the screen shows.
    m_model = new KeyedTableModel(InvoiceListStore::listColumns(), InvoiceListStore::listSource(), TDM::instance().db(), this);
    // Reloads go through m_refresh->request() instead of calling readInvoices directly.
    m_refresh = new RefreshWhenShown(this, [this] { readInvoices(); });
    MasterGrid::setup(sgInvoices, m_model, invoiceColumnWidths(), 25);
    MasterGrid::attachFindBar(findBar, m_model);

    connect(btnInvoice_Add, &TvxButton::clicked, this, &TfrmInvoices::addClick);
    connect(btnInvoice_Edit, &TvxButton::clicked, this, &TfrmInvoices::editClick);
    connect(btnInvoice_View, &TvxButton::clicked, this, &TfrmInvoices::viewClick);
    connect(btnInvoice_Delete, &TvxButton::clicked, this, &TfrmInvoices::deleteClick);
    connect(btnInvoice_Search, &TvxButton::clicked, findBar, &GridFindBar::toggle);
    connect(btnInvoice_Print, &TvxButton::clicked, this, &TfrmInvoices::printInvoiceClick);
    connect(btnInstallment_Print, &TvxButton::clicked, this, &TfrmInvoices::printBookletClick);
    connect(btnDelivery_Add, &TvxButton::clicked, this, &TfrmInvoices::deliveryClick);
    connect(btnDelivery_View, &TvxButton::clicked, this, &TfrmInvoices::customerGoodsClick);
    connect(btnInstallment_Pay, &TvxButton::clicked, this, &TfrmInvoices::payClick);
    connect(sgInvoices, &QTableView::doubleClicked, this, &TfrmInvoices::viewClick);
    // This is connected after MasterGrid::setup has given the view its model. A QTableView
    // replaces its selection model when a model is set, so an earlier connection would point at
    // the replaced one.
    connect(sgInvoices->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmInvoices::showSchedule);
    // The invoice editor announces its saves and the payment dialog its payments.
    connect(&HandOver::instance(), &HandOver::invoicesChanged, this, [this] {
        ReloadInvoices();
    });
    // A payment rebuilds only the schedule panel. The invoice list is not read again.
    connect(&HandOver::instance(), &HandOver::installmentPaid, this, &TfrmInvoices::showSchedule);
    // The title and the Pay button follow whatever row is current at this moment. With no current
    // row, the title has no number and Pay is disabled.
    showSchedule();
}

void TfrmInvoices::showEvent(QShowEvent *event)
{
    ScreenFrame::showEvent(event);
    // A zero timer moves the focus call until after the show event has finished. Using sgInvoices
    // as the context drops the call if the grid is destroyed first.
    QTimer::singleShot(0, sgInvoices, [this] { sgInvoices->setFocus(Qt::OtherFocusReason); });
}

void TfrmInvoices::ReloadInvoices() { m_refresh->request(); }

void TfrmInvoices::readInvoices()
{
    // After the reload, the current row may hold a different invoice or none, so the schedule is
    // rebuilt from it.
    MasterGrid::reloadKeepingCurrent(this, sgInvoices, m_model);
    showSchedule();
}

int TfrmInvoices::currentRow() const { return MasterGrid::currentRow(sgInvoices); }

QString TfrmInvoices::currentText(int column) const
{
    const int row = currentRow();
    // An empty string here means nothing is selected. It is returned when the row is -1 or the
    // number cell is blank, whatever column was asked for.
    if (row < 0 || m_model->text(row, colNo).trimmed().isEmpty())
        return QString();
    return m_model->text(row, column).trimmed();
}

void TfrmInvoices::openEditor(const OpenRequest &request)
{
    // If no main form is found, nothing opens and no message is shown.
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(QStringLiteral("frmInvoice"), request);
}

void TfrmInvoices::addClick()
{
    if (!RoleCheck::mayAdd(this))
        return;
    openEditor(OpenRequest::invoice(emNew));
}

void TfrmInvoices::editClick()
{
    if (!hasSelection())
        return;
    // Each check can only lower the mode to view. An installmented invoice opened by a user
    // without EditRecord shows both messages in turn. The installmented flag from the list goes to
    // the editor either way.
    TEditMode mode = emEdit;
    const bool installmented = Sql::isTrue(currentText(colInstallmented));
    if (installmented) {
        mode = emView;
        TvxMessageBox::tell(this, kWarning, maWarning,
                            QStringLiteral("این فاکتور تقسیط شده است. لذا قابل ویرایش، حذف یا تقسیط مجدد نمی باشد."), kGotIt);
    }
    if (!Session::current().may(UserRight::EditRecord)) {
        mode = emView;
        TvxMessageBox::tell(this, kWarning, maWarning,
                            QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ویرایش اطلاعات نمی باشید."), kGotIt);
    }
    openEditor(OpenRequest::invoice(mode, currentText(colNo), installmented));
}

void TfrmInvoices::viewClick()
{
    if (!hasSelection())
        return;
    openEditor(OpenRequest::invoice(emView, currentText(colNo), Sql::isTrue(currentText(colInstallmented))));
}

void TfrmInvoices::deleteClick()
{
    if (!RoleCheck::mayDelete(this))
        return;
    if (!hasSelection())
        return;
    const int row = currentRow();
    // A blank or non-numeric number cell converts to 0.
    const qint64 number = currentText(colNo).toLongLong();
    try {
        InvoiceStore store(TDM::instance().db());
        // The store decides from the stored invoice, not the list's copy of it: the list may be older.
        const InvoiceDeleteOutcome check = store.checkDelete(number, Session::current().role);
        if (check == InvoiceDeleteOutcome::NotFound) {
            // Already gone (another window deleted it): the list catches up.
            ReloadInvoices();
            return;
        }
        // The check reports Deleted when deletion is allowed. Any other outcome is shown with the
        // store's message and the invoice stays.
        if (check != InvoiceDeleteOutcome::Deleted) {
            TvxMessageBox::tell(this, kWarning, maWarning, InvoiceStore::message(check), kGotIt);
            return;
        }
        if (!TvxMessageBox::ask(this, kWarning, maWarning, InvoiceStore::deleteQuestion(), QStringLiteral("بله"),
                                QStringLiteral("خیر")))
            return;
        // The store is asked again on removal. NotFound here counts as success, because the
        // invoice is gone either way.
        const InvoiceDeleteOutcome done = store.remove(number, Session::current().role);
        if (done != InvoiceDeleteOutcome::Deleted && done != InvoiceDeleteOutcome::NotFound) {
            TvxMessageBox::tell(this, kWarning, maWarning, InvoiceStore::message(done), kGotIt);
            return;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // Only the one model row is dropped; the list is not reread. Example with rows 0–4: deleting
    // row 4 leaves 4 rows, and qMin(4, 3) selects the new last row 3. Deleting the only row gives
    // qMin(0, -1) = -1.
    m_model->removeRowAt(row);
    MasterGrid::selectRow(sgInvoices, qMin(row, m_model->rowCount() - 1));
    showSchedule();
}

void TfrmInvoices::printInvoiceClick()
{
    if (!hasSelection())
        return;
    const QString number = currentText(colNo), customer = currentText(colCustomerCode);
    // The number and customer are copied into the loader, so the grid is not read again when the
    // preview loads.
    ReportPrinting::preview(this, InvoicePrint::base(), InvoicePrint::page(), [number, customer](const QSqlDatabase &db) {
        return InvoicePrint::load(db, number, customer);
    });
}

void TfrmInvoices::printBookletClick()
{
    if (!hasSelection())
        return;
    // The installmented flag is taken from the list's copy, not from the stored invoice.
    if (!Sql::isTrue(currentText(colInstallmented))) {
        TvxMessageBox::tell(this, QStringLiteral("پیغام"), maInfo,
                            QStringLiteral("فاکتور انتخاب شده تقسیط نشده است. لطفاً فاکتور را ویرایش و سپس تقسیط کنید."),
                            kGotIt);
        return;
    }
    const QString number = currentText(colNo);
    ReportPrinting::preview(this, BookletPrint::base(), BookletPrint::page(),
                            [number](const QSqlDatabase &db) { return BookletPrint::load(db, number); });
}

void TfrmInvoices::deliveryClick()
{
    // A new delivery of the selected invoice: its customer and goods are filled in.
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(QStringLiteral("frmDelivery"), OpenRequest::delivery(emNew, QString(), currentText(colNo)));
}

void TfrmInvoices::customerGoodsClick()
{
    // An empty code stands for no selection, so hasSelection is not called here.
    const QString code = currentText(colCustomerCode);
    if (code.isEmpty())
        return;
    TList::open(this, TList::CustomerDeliveries, code);
}

void TfrmInvoices::payClick()
{
    if (!hasSelection())
        return;
    // The right is checked before the payment dialog opens. TfrmPayed::payNext receives the
    // invoice number and the customer code.
    if (!Session::current().may(UserRight::RecordPayment)) {
        TvxMessageBox::tell(this, kWarning, maWarning,
                            QStringLiteral("با توجه به ماهیت کاربری شما، قادر به ثبت پرداخت نمی باشید."), kGotIt);
        return;
    }
    TfrmPayed::payNext(this, currentText(colNo), currentText(colCustomerCode));
}

void TfrmInvoices::showSchedule()
{
    // The grid is emptied first, so with no invoice, or after a failed read, it stays empty.
    sgInstallments->setRowCount(0);
    const QString number = currentText(colNo);
    QList<StoredInstallment> rows;
    if (!number.isEmpty()) {
        try {
            rows = StoredSchedule(TDM::instance().db()).rows(number.toLongLong());
        } catch (const DbError &e) {
            // After the error is shown, rows stays empty. The title still shows the number, and
            // Pay is disabled.
            ShowDbError(this, e);
        }
    }
    lblInstallments->setText(number.isEmpty() ? QStringLiteral("اقساط فاکتور")
                                              : QStringLiteral("اقساط فاکتور شماره ") + number);
    // Pay is enabled whenever the invoice has stored installments, whether or not any are still
    // unpaid.
    btnInstallment_Pay->setEnabled(!rows.isEmpty());
    sgInstallments->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const StoredInstallment &s = rows.at(r);
        // A row counts as paid only when its status equals InstallmentPayment::paidStatus(). An
        // unpaid row fills the first four columns and leaves the seven payment columns blank.
        const bool paid = s.status == InstallmentPayment::paidStatus();
        auto amount = [](qint64 v) { return InvoiceListStore::amountText(v); };
        // The eleven cells follow the eleven headers set in the constructor.
        const QStringList cells = {InstallmentPayment::rowText(s.row),
                                   s.dueDate,
                                   amount(s.fee),
                                   s.status,
                                   paid ? s.payDate : QString(),
                                   paid ? s.payTime : QString(),
                                   paid ? amount(s.paidAmount) : QString(),
                                   paid ? QString::number(s.delayDays) : QString(),
                                   paid ? amount(s.delayFee) : QString(),
                                   paid ? s.payMode : QString(),
                                   paid ? s.trackingCode : QString()};
        for (int c = 0; c < cells.size(); ++c)
            sgInstallments->setItem(r, c, readOnlyItem(cells.at(c)));
    }
}
