/*
 * Implements the customer editor on three pages whose tab strip is hidden; showPage switches
 * between them and sets the title. The constructor takes the mode and code from the open request,
 * builds the pages and, for edit or view, loads the stored customer into m_draft. Guarantors,
 * acquaintances and documents are put into m_draft through its models and lists, and nothing
 * touches the database until btnCustomer_SaveClick. That method checks the draft, refuses a code
 * that belongs to another customer, and saves everything in one CustomerStore::save call. The
 * stamp taken at load goes back with the save, so a change made elsewhere raises ChangedElsewhere
 * and the stored customer is reloaded.
 */
#include "TfrmCustomers.h"
#include "common/MoneyBounds.h"
#include "common/ui/TextLimit.h"
#include "shell/ui/RoleCheck.h"
#include "AcquaintanceTableModel.h"
#include "common/ui/DraftLinesView.h"
#include "GuarantorTableModel.h"
#include "lists/ui/MasterGrid.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/ChangeTracker.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/StackingColumns.h"
#include "common/ui/TvxButton.h"
#include "common/ui/AttachedFileOpener.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "data/ChangedElsewhere.h"
#include "shell/ui/TfrmMainForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

REGISTER_REQUESTED_SCREEN(TfrmCustomers, "frmCustomers");

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");
const QString kGotItBang = QStringLiteral("متوجه شدم!");
const QString kYes = QStringLiteral("بله");
const QString kNo = QStringLiteral("خیر");

const QString kBadCode = QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
const QString kDuplicateCustomer = QStringLiteral("کدملی درج شده برای مشتری تکراری می باشد. لطفاً بررسی نمایید.");
const QString kNoKind = QStringLiteral("انتخاب نوع مدرک اجباری می باشد.");

// The first write to a cell creates a non-editable item; later writes replace only the text, so
// the flags stay as first set.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *it = grid->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, column, it);
    }
    it->setText(text);
}

// Every column of the new row gets an empty non-editable item, so the blank row cannot be typed
// into either.
void appendEmptyRow(QTableWidget *grid)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int c = 0; c < grid->columnCount(); ++c)
        setCell(grid, row, c, QString());
}

// The ASCII digit for a Persian or Arabic-Indic digit; a null character for anything else.
QChar asciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    // Example: U+06F5 gives '0' + 5 = '5', and U+0665 gives '0' + 5 = '5' from the Arabic-Indic
    // range.
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    return QChar();
}
} // namespace

QStringList TfrmCustomers::documentKinds()
{
    return {QStringLiteral("کارت ملی"),       QStringLiteral("شناسنامه"),
            QStringLiteral("قبض آب"),         QStringLiteral("قبض برق"),
            QStringLiteral("قبض گاز"),        QStringLiteral("قبض تلفن ثابت"),
            QStringLiteral("قبض تلفن همراه"), QStringLiteral("چک"),
            QStringLiteral("فیش حقوق"),       QStringLiteral("فرم درخواست"),
            QStringLiteral("نامه معرفی سازمان/شرکت"), QStringLiteral("پرینت گردش حساب بانکی"),
            QStringLiteral("سایر")};
}

TfrmCustomers::TfrmCustomers(const OpenRequest &request, QWidget *parent)
    : ScreenFrame(QStringLiteral("مشخصات مشتری"), parent)
{
    setObjectName(QStringLiteral("frmCustomers"));
    // The mode decides whether loadCustomer runs, whether a view makes the pages read-only, and
    // whether the opened code is exempt from duplicate checks.
    m_mode = request.EditMode;
    // Stored trimmed. It is the key loadCustomer reads, and the code sameCode compares typed codes
    // against.
    m_openedCode = request.SelectedCustomerCode.trimmed();
    // Each page has its own back button.
    backButton()->hide();

    pgcCustomers = new QTabWidget(content());
    pgcCustomers->setObjectName(QStringLiteral("pgcCustomers"));
    // Pages change only through showPage, which keeps the title in step with the page shown.
    pgcCustomers->tabBar()->hide();
    pgcCustomers->setDocumentMode(true);
    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(pgcCustomers);

    tabCustomers = buildCustomerPage();
    tabSponsors = buildSponsorPage();
    tabFiles = buildFilesPage();
    pgcCustomers->addTab(tabCustomers, QStringLiteral("حقوقی"));
    pgcCustomers->addTab(tabSponsors, QStringLiteral("حقیقی"));
    pgcCustomers->addTab(tabFiles, QString());

    // Runs before any load, and needs the page builders above to have created m_guarantors and the
    // other models, since it reloads them.
    clearCustomer();

    if (m_mode == emEdit || m_mode == emView) {
        loadCustomer();
        if (m_mode == emView)
            makeReadOnly();
    }
    // Watched from here on, so what was loaded does not count as a change.
    m_customerChanges = new ChangeTracker(tabCustomers);
    m_sponsorChanges = new ChangeTracker(tabSponsors);
    showPage(tabCustomers);
}

// The acquaintance grids' models edit m_draft and m_sponsorAcquaintances, which are gone before the
// base class deletes the child widgets: a cell editor still open would commit into them while being
// deleted. The grids go first.
TfrmCustomers::~TfrmCustomers()
{
    delete sgCustomerReagent;
    delete sgSponsorReagent;
}

void TfrmCustomers::showPage(QWidget *page)
{
    pgcCustomers->setCurrentWidget(page);
    if (page == tabCustomers)
        titleLabel()->setText(QStringLiteral("مشخصات مشتری"));
    else if (page == tabSponsors)
        titleLabel()->setText(QStringLiteral("مشخصات ضامن"));
    else
        titleLabel()->setText(QStringLiteral("مشخصات مدارک الصاقی"));
}

// ---------------------------------------------------------------- opening

void TfrmCustomers::clearCustomer()
{
    // The draft is replaced before the models reload, because the models show what m_draft holds.
    customer.clear();
    m_draft = CustomerDraft();
    m_guarantors->reload();
    m_acquaintances->reload();
    m_sponsorAcquaintances.clear();
    m_sponsorAcquaintanceLines->reload();
    // Pending documents are dropped here too, so a cleared editor shows both document lists empty.
    m_pendingDocuments.clear();
    showDocuments(sgFiles, m_draft.documents);
    showDocuments(sgFiles1, m_pendingDocuments);
}

void TfrmCustomers::loadCustomer()
{
    CustomerData data;
    try {
        data = CustomerStore(TDM::instance().db()).load(m_openedCode);
    } catch (const DbError &e) {
        // On a DbError the message is posted through a zero-delay timer, so it appears from the
        // event loop after the constructor has returned. The editor keeps the empty state that
        // clearCustomer left.
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
        return;
    }
    // Kept for collect, which sends it back only while the code still names this customer.
    m_loadedStamp = data.Stamp;
    m_draft = CustomerDraft::fromData(data);
    m_guarantors->reload();
    m_acquaintances->reload();
    // When the customer is not found, the page fields stay empty while the draft still comes from
    // data.
    if (data.Found)
        customer.write(data.Customer);
    // Only the customer's list is refreshed; the documents page's pending list is left as it is.
    showDocuments(sgFiles, m_draft.documents);
}

void TfrmCustomers::makeReadOnly()
{
    customer.setReadOnly(true);
    btnCustomer_Save->hide();
    // The view buttons of guarantors and files stay enabled, so a viewed customer's guarantors and
    // documents can still be opened.
    for (TvxButton *b : {btnSponsors_Add, btnSponsors_Edit, btnSponsors_Delete, btnFiles_Add, btnFiles_Delete}) {
        b->setEnabled(false);
        b->TextColor = QColor(0xB0, 0xB0, 0xB0); // greyed, so the user sees why nothing happens
        b->update();
    }
    // The guarantor page's acquaintance grid is set per opening by showSponsorPage instead.
    sgCustomerReagent->setReadOnly(true);
}

// ---------------------------------------------------------------- grids


// The list shows number, kind and file name, and one empty row under them; where the file is stays
// with the document.
void TfrmCustomers::showDocuments(QTableWidget *grid, const QList<DocumentData> &rows)
{
    // The grid is rebuilt from nothing on each call. Example: two documents fill rows 0 and 1, and
    // row 2 is the empty row, so rowCount is 3. This is why delete and view bound the row by
    // documents.size().
    grid->setRowCount(0);
    for (const DocumentData &d : rows) {
        const int row = grid->rowCount();
        appendEmptyRow(grid);
        setCell(grid, row, 0, d.Id);
        setCell(grid, row, 1, d.Type);
        setCell(grid, row, 2, d.FileName);
    }
    appendEmptyRow(grid);
}

// ---------------------------------------------------------------- Enter key

bool TfrmCustomers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A Persian keyboard types Persian digits: the code fields take them as the digits they are.
        if ((watched == edtCUST_Code || watched == edtCUST_Code1) && key->text().size() == 1) {
            const QChar ascii = asciiDigit(key->text().at(0));
            if (!ascii.isNull()) {
                auto *field = static_cast<QLineEdit *>(watched);
                if (!field->isReadOnly())
                    field->insert(QString(ascii));
                return true;
            }
        }
        // Enter is always consumed here. When the code check fails, moveOn is false and focus
        // stays in the cleared field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool moveOn = true;
            if (watched == edtCUST_Code)
                moveOn = checkCustomerCodeOnEnter();
            else if (watched == edtCUST_Code1)
                moveOn = checkSponsorCodeOnEnter();
            if (moveOn)
                navigator()->move(static_cast<QWidget *>(watched), !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return ScreenFrame::eventFilter(watched, event);
}

bool TfrmCustomers::checkCustomerCodeOnEnter()
{
    // A read-only code field means a view, so the code is not checked.
    if (edtCUST_Code->isReadOnly())
        return true;
    const QString code = edtCUST_Code->text().trimmed();
    if (!CustomerStore::isNationalCode(code)) {
        TvxMessageBox::tell(this, kWarning, maWarning, kBadCode, kGotIt);
        edtCUST_Code->clear();
        return false;
    }
    // The customer being edited does not count as its own duplicate.
    if (m_mode == emEdit && CustomerStore::sameCode(code, m_openedCode))
        return true;
    // A database lookup. On DbError the error is shown and focus stays in the field.
    try {
        if (CustomerStore(TDM::instance().db()).customerExists(code)) {
            TvxMessageBox::tell(this, kWarning, maWarning, kDuplicateCustomer, kGotIt);
            edtCUST_Code->clear();
            return false;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return false;
    }
    return true;
}

bool TfrmCustomers::checkSponsorCodeOnEnter()
{
    if (edtCUST_Code1->isReadOnly())
        return true;
    const QString code = edtCUST_Code1->text().trimmed();
    if (!CustomerStore::isNationalCode(code)) {
        TvxMessageBox::tell(this, kWarning, maWarning, kBadCode, kGotIt);
        edtCUST_Code1->clear();
        return false;
    }
    // While editing, the guarantor's own row is excluded, so keeping its code is not a duplicate.
    // A new guarantor passes -1, which compares against every guarantor in the draft.
    if (m_draft.guarantorIndexOf(code, m_sponsorMode == emEdit ? m_sponsorRow : -1) >= 0) {
        TvxMessageBox::tell(this, kWarning, maWarning, CustomerDraft::duplicateGuarantorMessage(), kGotIt);
        edtCUST_Code1->clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- saving the customer

void TfrmCustomers::collect()
{
    m_draft.customer = customer.read();
    // Saved over what this editor loaded, unless another desk changed it since.
    const bool sameCustomer = m_mode == emEdit && CustomerStore::sameCode(m_draft.customer.Code, m_openedCode);
    // Example: opened as 111 and edited to 222 gives an empty stamp. The loaded stamp goes only
    // with the customer it belongs to.
    m_draft.stamp = sameCustomer ? m_loadedStamp : QString();
}

void TfrmCustomers::showProblem(const CustomerDraft::Problem &problem, const PersonEditors &e)
{
    // A missing value gets the acknowledge box; other problems get a plain warning. Focus moves
    // only for the code and salary fields.
    if (problem.missing)
        TvxMessageBox::tell(this, kWarning, maWarning, problem.message, kGotItBang);
    else
        TvxMessageBox::warn(this, problem.message);
    if (problem.field == CustomerDraft::Field::Code)
        e.Code->setFocus();
    else if (problem.field == CustomerDraft::Field::Salary)
        e.WorkSalary->setFocus();
}

void TfrmCustomers::btnCustomer_SaveClick()
{
    if (m_mode == emView)
        return;
    // Without permission, the customers-changed signal is emitted and the editor closes without
    // saving anything.
    if (!RoleCheck::mayChange(this)) {
        emit HandOver::instance().customersChanged();
        closeScreen();
        return;
    }
    collect();
    // The draft is checked before any database access, so a refused draft costs no query.
    if (const CustomerDraft::Problem problem = m_draft.saveProblem(); !problem.isNone()) {
        showProblem(problem, customer);
        return;
    }
    const CustomerData data = m_draft.toData();
    const QString code = data.Customer.Code.trimmed();
    try {
        CustomerStore store(TDM::instance().db());
        // A new customer, or an edited one whose code now names another customer, would replace that
        // customer and its guarantors, acquaintances and documents.
        const bool otherCustomer = m_mode == emNew || !CustomerStore::sameCode(code, m_openedCode);
        // Example: editing 111 into 222 is refused when 222 is stored. Keeping 111 is not looked
        // up.
        if (otherCustomer && store.customerExists(code)) {
            TvxMessageBox::warn(this, kDuplicateCustomer);
            edtCUST_Code->setFocus();
            return;
        }
        const bool firstSex = cbbCUST_Sex->currentIndex() == 0;
        // The hook is asked here, before store.save, so its question is shown outside the
        // transaction. Without a hook, an empty function is passed.
        const std::function<void()> greetings =
            BirthdayGreetings ? BirthdayGreetings(this, data.Customer, firstSex) : std::function<void()>();
        store.save(data, greetings);
    } catch (const ChangedElsewhere &e) {
        // What the other desk stored is shown; the user makes the edit again on it.
        TvxMessageBox::warn(this, e.userMessage());
        // Clearing first replaces the draft, models and pending documents; the load then fills
        // them from what is stored. markClean is needed because the tracker already watches the
        // page and would count the reload as a change.
        clearCustomer();
        loadCustomer();
        m_customerChanges->markClean();
        return;
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // Reached only after a successful save; every refused or failed path above has returned.
    emit HandOver::instance().customersChanged();
    closeScreen();
}

void TfrmCustomers::btnCustomer_CloseClick()
{
    // In view mode or with nothing changed there is no question. Answering the second choice
    // closes and drops the edits.
    if (m_mode != emView && m_customerChanges->isChanged() &&
        TvxMessageBox::ask(this, kWarning, maWarning, QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"),
                           kYes, kNo)) {
        btnCustomer_SaveClick(); // closes the editor once stored; a refused save keeps it open
        return;
    }
    closeScreen();
}

// ---------------------------------------------------------------- guarantors

void TfrmCustomers::btnSponsors_AddClick()
{
    if (m_mode == emView)
        return;
    showSponsorPage(emNew);
}

void TfrmCustomers::btnSponsors_EditClick()
{
    if (m_mode == emView)
        return;
    // Nothing happens when no row of the list holds a guarantor.
    if (currentSponsorRow() >= 0)
        showSponsorPage(emEdit);
}

void TfrmCustomers::btnSponsors_ViewClick()
{
    // No mode guard: a viewed customer's guarantors can still be opened read-only.
    if (currentSponsorRow() >= 0)
        showSponsorPage(emView);
}

int TfrmCustomers::currentSponsorRow() const
{
    const int row = sgSponsors->currentIndex().row();
    // Example: with 2 guarantors, row 2 or an invalid index of -1 both give -1.
    return row >= 0 && row < m_draft.guarantors().size() ? row : -1;
}

void TfrmCustomers::showSponsorPage(TEditMode mode)
{
    m_sponsorMode = mode;
    // The page is emptied first, so a new guarantor starts blank and an edited one shows only its
    // own data.
    sponsor.clear();
    m_sponsorAcquaintances.clear();
    // emNew always gives -1, even when a row is selected.
    m_sponsorRow = mode == emNew ? -1 : currentSponsorRow();
    if (m_sponsorRow >= 0) {
        // The guarantor stays in the draft as it was until it is put back from this page.
        const Guarantor &g = m_draft.guarantors()[m_sponsorRow];
        sponsor.write(g.person);
        m_sponsorAcquaintances = g.acquaintances;
    }
    // The model reloads after m_sponsorAcquaintances was replaced, because it shows that list.
    m_sponsorAcquaintanceLines->reload();
    const bool readOnly = mode == emView;
    sponsor.setReadOnly(readOnly);
    sgSponsorReagent->setReadOnly(readOnly);
    btnSponsors_Save->setVisible(!readOnly);
    // Marked clean after the guarantor was written, so the loaded values do not count as a change.
    m_sponsorChanges->markClean();
    showPage(tabSponsors);
    edtCUST_Code1->setFocus();
}

// Checks the guarantor and puts it into the list; false (page and typing kept) when refused.
bool TfrmCustomers::putSponsorIntoList()
{
    const bool editing = m_sponsorMode == emEdit && m_sponsorRow >= 0;
    // Target row: the edited row, or the end of the list for a new guarantor. Example: with 3
    // guarantors, a new one lands at row 3.
    const int row = editing ? m_sponsorRow : int(m_draft.guarantors().size());
    const CustomerDraft::Problem problem =
        m_guarantors->put(sponsor.read(), m_sponsorAcquaintances, editing ? m_sponsorRow : -1);
    if (!problem.isNone()) {
        showProblem(problem, sponsor);
        return false;
    }
    // The put guarantor becomes the current row of the list.
    sgSponsors->setCurrentIndex(m_guarantors->index(row, 0));
    showPage(tabCustomers);
    return true;
}

void TfrmCustomers::btnSponsors_SaveClick()
{
    if (m_sponsorMode == emView)
        return;
    putSponsorIntoList();
}

void TfrmCustomers::btnSponsors_CloseClick()
{
    if (m_sponsorMode != emView && m_sponsorChanges->isChanged() &&
        TvxMessageBox::ask(this, kWarning, maWarning, QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"),
                           kYes, kNo)) {
        // A refused guarantor keeps the page open with what was typed.
        putSponsorIntoList();
        return;
    }
    // Left without saving: the draft still holds the guarantor as it was.
    showPage(tabCustomers);
}

void TfrmCustomers::btnSponsors_DeleteClick()
{
    if (m_mode == emView)
        return;
    const int row = currentSponsorRow();
    if (row < 0)
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning,
                            QStringLiteral("در صورت حذف ضامن، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"), kYes,
                            kNo))
        return;
    // The guarantor's acquaintances go with it.
    m_guarantors->remove(row);
}

// ---------------------------------------------------------------- documents

void TfrmCustomers::btnFiles_AddClick()
{
    if (m_mode == emView)
        return;
    // Index -1 leaves no kind chosen, and btnFiles_Add1Click refuses to add without one.
    cbbFILE_Type->setCurrentIndex(-1);
    edtFILE_Name->clear();
    edtFILE_Path->clear();
    showPage(tabFiles);
    cbbFILE_Type->setFocus();
}

void TfrmCustomers::btnFILE_PathClick()
{
    // Starts in the folder of the last picked file, or in the home folder the first time.
    const QString start = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("انتخاب فایل"), start,
                                                      QStringLiteral("همه فایل ها (*)"));
    if (!path.isEmpty())
        pickFile(path);
}

void TfrmCustomers::pickFile(const QString &path)
{
    const QFileInfo info(path);
    m_lastFolder = info.absolutePath();
    edtFILE_Path->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
    edtFILE_Name->setText(info.fileName());
}

void TfrmCustomers::btnFiles_Add1Click()
{
    if (cbbFILE_Type->currentIndex() < 0) {
        TvxMessageBox::tell(this, kWarning, maWarning, kNoKind, kGotItBang);
        return;
    }
    // Numbered by place in the pending list for display: with two pending, the next one gets "3".
    // The numbers are given again when the documents are put into the customer's list.
    m_pendingDocuments << DocumentData{QString::number(m_pendingDocuments.size() + 1), cbbFILE_Type->currentText(),
                                       edtFILE_Name->text(), edtFILE_Path->text()};
    showDocuments(sgFiles1, m_pendingDocuments);
    // Emptied at once, so one pick is added once.
    cbbFILE_Type->setCurrentIndex(-1);
    edtFILE_Name->clear();
    edtFILE_Path->clear();
    cbbFILE_Type->setFocus();
}

void TfrmCustomers::btnFiles_SaveClick()
{
    // A document put into the customer's list is numbered by its place there.
    for (DocumentData d : std::as_const(m_pendingDocuments)) {
        // Example: with 2 documents in the draft and 3 pending, the pending ones become 3, 4 and
        // 5. The loop works on a copy of each pending document.
        d.Id = QString::number(m_draft.documents.size() + 1);
        m_draft.documents << d;
    }
    showDocuments(sgFiles, m_draft.documents);
    // Rows once put into the customer's list leave the page's list, so they are never copied twice.
    m_pendingDocuments.clear();
    showDocuments(sgFiles1, m_pendingDocuments);
    showPage(tabCustomers);
}

// Closing keeps the pending documents; they show again the next time the page opens, until saved
// or cleared.
void TfrmCustomers::btnFiles_CloseClick() { showPage(tabCustomers); }

void TfrmCustomers::btnFiles_DeleteClick()
{
    if (m_mode == emView)
        return;
    const int row = sgFiles->currentRow();
    // The bound leaves out the trailing empty row and any row past the draft's documents.
    if (row < 0 || row >= m_draft.documents.size())
        return;
    if (!TvxMessageBox::ask(this, kWarning, maWarning,
                            QStringLiteral("در صورت حذف فایل، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"), kYes,
                            kNo))
        return;
    // The other documents keep the numbers they had; nothing is renumbered.
    m_draft.documents.removeAt(row);
    // The grid row is removed directly, keeping the grid in step with the draft without a rebuild.
    sgFiles->removeRow(row);
}

void TfrmCustomers::btnFiles_ViewClick()
{
    const int row = sgFiles->currentRow();
    if (row < 0 || row >= m_draft.documents.size())
        return;
    const QString path = m_draft.documents[row].Path.trimmed();
    // A document with no stored path cannot be opened, so nothing happens.
    if (path.isEmpty())
        return;
    AttachedFileOpener::open(this, path);
}
