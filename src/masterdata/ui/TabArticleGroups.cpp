/*
 * Lists the article groups and edits them in a side panel that is hidden until add or edit opens
 * it. m_editMode and FARTG_Code, the code the edited group had when opened, decide whether save
 * adds or updates. The ChangeTracker over the panel tells whether the user has typed since it was
 * filled. reload, abort and a successful save all return the panel to the "new" state. Delete goes
 * through MasterGrid::deleteCurrentRow with this store's use check and removal.
 */
#include "TabArticleGroups.h"
#include "common/MoneyBounds.h"
#include "common/ui/TextLimit.h"
#include "shell/ui/RoleCheck.h"
#include "lists/ui/MasterGrid.h"
#include "common/ui/ChangeTracker.h"
#include "common/ui/AppLook.h"
#include "common/ui/FillingColumn.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/ArticleGroupStore.h"
#include "masterdata/MasterCodes.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/Session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The save button switches between these two captions for adding and updating.
const QString kAddCaption = QStringLiteral("افزودن Է");
const QString kUpdateCaption = QStringLiteral("بروز رسانی Ӓ");
} // namespace

TabArticleGroups::TabArticleGroups(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabArticleGroups"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    btnArticleGroups_Add = MasterGrid::button(this, "btnArticleGroups_Add", QStringLiteral("افزودن گروه Է"));
    btnArticleGroups_Edit = MasterGrid::button(this, "btnArticleGroups_Edit", QStringLiteral("ویرایش ԫ"));
    btnArticleGroups_Delete = MasterGrid::button(this, "btnArticleGroups_Delete", QStringLiteral("پاک کردن Β"));
    btnArticleGroups_Search = MasterGrid::button(this, "btnArticleGroups_Search", QStringLiteral("جستجو Ֆ"));
    layout->addLayout(MasterGrid::buttonRow(
        {btnArticleGroups_Add, btnArticleGroups_Edit, btnArticleGroups_Delete, btnArticleGroups_Search}));

    sgArticleGroups = new QTableView(this);
    sgArticleGroups->setObjectName(QStringLiteral("sgArticleGroups"));
    findBar = new GridFindBar(sgArticleGroups, this);
    findBar->setObjectName(QStringLiteral("fndArticleGroups"));
    findBar->hide();
    layout->addWidget(findBar);

    auto *body = new QHBoxLayout;
    body->addWidget(sgArticleGroups, 1);

    scrlbxArticleGroups = new QScrollArea(this);
    scrlbxArticleGroups->setObjectName(QStringLiteral("scrlbxArticleGroups"));
    scrlbxArticleGroups->setWidgetResizable(true);
    // The panel is 400 pixels wide and hidden until add or edit opens it.
    scrlbxArticleGroups->setFixedWidth(400);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlArticleGroups"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(MasterGrid::panelTitle(panel, QStringLiteral("مشخصات گروه کالا / خدمات")));
    auto *form = new QFormLayout;
    edtARTG_Code = new QLineEdit(panel);
    edtARTG_Code->setObjectName(QStringLiteral("edtARTG_Code"));
    edtARTG_Name = new QLineEdit(panel);
    edtARTG_Name->setObjectName(QStringLiteral("edtARTG_Name"));
    TextLimit::apply(edtARTG_Name, MoneyBounds::kMaxNameLength);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("کد گروه کالا / خدمات :")), edtARTG_Code);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("نام گروه کالا / خدمات :")), edtARTG_Name);
    panelLayout->addLayout(form);
    btnArticleGroups_Save = MasterGrid::button(panel, "btnArticleGroups_Save", kAddCaption);
    btnArticleGroups_Abort = MasterGrid::button(panel, "btnArticleGroups_Abort", QStringLiteral("انصراف ѕ"));
    panelLayout->addLayout(MasterGrid::buttonRow({btnArticleGroups_Save, btnArticleGroups_Abort}));
    // Enter after the last field reaches the store button, as on the other entry panels.
    ReadingOrderNavigator::setEnterStop(btnArticleGroups_Save);
    panelLayout->addStretch(1);
    scrlbxArticleGroups->setWidget(panel);
    scrlbxArticleGroups->hide();
    body->addWidget(scrlbxArticleGroups);
    layout->addLayout(body, 1);
    // addClick and editClick call markClean after filling the panel, so only the user's own edits
    // count as changes.
    m_entryChanges = new ChangeTracker(scrlbxArticleGroups->widget());

    m_model = ArticleGroupStore(TDM::instance().db())
                  .createListModel({{QStringLiteral("کد گروه کالا"), ArticleGroupStore::Code},
                                    {QStringLiteral("نام گروه کالا"), ArticleGroupStore::Name}},
                                   this);
    // Code 100 pixels and name 150 wide, in 28-pixel rows.
    MasterGrid::setup(sgArticleGroups, m_model, {100, 150}, 28);
    // On a wide screen the group's name takes the room left over, rather than an empty band.
    FillingColumn::install(sgArticleGroups, 1, 150);
    MasterGrid::attachFindBar(findBar, m_model);

    connect(btnArticleGroups_Add, &TvxButton::clicked, this, &TabArticleGroups::addClick);
    connect(btnArticleGroups_Edit, &TvxButton::clicked, this, &TabArticleGroups::editClick);
    connect(btnArticleGroups_Delete, &TvxButton::clicked, this, &TabArticleGroups::deleteClick);
    connect(btnArticleGroups_Search, &TvxButton::clicked, findBar, &GridFindBar::toggle);
    connect(btnArticleGroups_Save, &TvxButton::clicked, this, &TabArticleGroups::saveClick);
    connect(btnArticleGroups_Abort, &TvxButton::clicked, this, &TabArticleGroups::abortClick);
}

void TabArticleGroups::reload()
{
    // Reloading drops any entry in progress: "new" mode, an emptied and hidden panel.
    m_editMode = emNew;
    clearPanel();
    scrlbxArticleGroups->hide();
    try {
        m_model->reload();
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
    // On an empty list this selects nothing.
    MasterGrid::selectRow(sgArticleGroups, 0);
}

bool TabArticleGroups::hasUnsavedEntry() const
{
    // An open panel that is read-only, or untouched since it was filled, has nothing unsaved.
    return scrlbxArticleGroups->isVisible() && !edtARTG_Name->isReadOnly() && m_entryChanges->isChanged();
}

void TabArticleGroups::clearPanel()
{
    edtARTG_Code->clear();
    edtARTG_Name->clear();
    // With no original code, saveClick in edit mode stores nothing.
    FARTG_Code.clear();
    // An earlier read-only view is undone, so the panel is editable again.
    setPanelReadOnly(false);
}

void TabArticleGroups::setPanelReadOnly(bool readOnly)
{
    for (QLineEdit *e : {edtARTG_Code, edtARTG_Name}) {
        e->setReadOnly(readOnly);
        AppLook::setReadOnlyLook(e, readOnly);
    }
    // A read-only panel has no save button.
    btnArticleGroups_Save->setVisible(!readOnly);
}

QString TabArticleGroups::currentCode() const
{
    return m_model->text(MasterGrid::currentRow(sgArticleGroups), 0).trimmed();
}

void TabArticleGroups::addClick()
{
    // Passes whether the panel is open and whether it is editing, with one message for editing and
    // one for adding.
    if (!MasterGrid::mayOpenAddPanel(
            this, scrlbxArticleGroups->isVisible(), m_editMode == emEdit,
            QStringLiteral("شما در حال ویرایش گروه کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید بروزرسانی گروه کالا را کلیک کنید."),
            QStringLiteral("شما در حال درج گروه کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید افزودن گروه کالا را کلیک کنید.")))
        return;
    try {
        // The next code is fetched first. If that fails, the panel is neither cleared nor shown.
        const qint64 next = ArticleGroupStore(TDM::instance().db()).nextCode();
        m_editMode = emNew;
        clearPanel();
        edtARTG_Code->setText(QString::number(next));
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    btnArticleGroups_Save->setText(kAddCaption);
    m_entryChanges->markClean();
    scrlbxArticleGroups->show();
    edtARTG_Name->setFocus();
}

void TabArticleGroups::editClick()
{
    const QString code = currentCode();
    // With no code in the current row there is nothing to edit.
    if (code.isEmpty())
        return;
    std::optional<ArticleGroupRecord> group;
    try {
        group = ArticleGroupStore(TDM::instance().db()).find(code);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    if (!group) {
        // Removed meanwhile: show the list as it is now.
        reload();
        return;
    }
    clearPanel();
    // update() receives this original code with the edited record, so a group whose code field was
    // changed is still found by the code it had.
    FARTG_Code = code;
    m_editMode = emEdit;
    edtARTG_Code->setText(group->code);
    edtARTG_Name->setText(group->name);
    btnArticleGroups_Save->setText(kUpdateCaption);
    // Users who may only look see the group without being able to store it.
    setPanelReadOnly(!Session::current().may(UserRight::EditRecord));
    m_entryChanges->markClean();
    scrlbxArticleGroups->show();
    edtARTG_Name->setFocus();
}

void TabArticleGroups::saveClick()
{
    // The role check comes before anything is read from the panel.
    if (!RoleCheck::mayChange(this))
        return;
    const ArticleGroupRecord group{edtARTG_Code->text().trimmed(), edtARTG_Name->text().trimmed()};
    SaveOutcome outcome;
    try {
        ArticleGroupStore store(TDM::instance().db());
        // In "new" mode the group is added. In edit mode it is updated only if an original code is
        // kept; otherwise nothing is stored.
        if (m_editMode == emNew)
            outcome = store.add(group);
        else if (m_editMode == emEdit && !FARTG_Code.isEmpty())
            outcome = store.update(FARTG_Code, group);
        else
            return;
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // A refused save shows the invalid-code or the duplicate-code message and leaves the panel
    // open for correction.
    if (MasterGrid::tellRefusedSave(this, outcome, MasterCodes::groupCodeInvalidMessage(),
                                    QStringLiteral("کد گروه کالا تکراری می باشد.")))
        return;
    // Reached only when the store did not refuse the code. Its number then finds the stored row
    // after the reload.
    const qint64 saved = *MasterCodes::parse(group.code);
    m_editMode = emNew;
    btnArticleGroups_Save->setText(kAddCaption);
    // reload() hides the panel and selects row 0; the next line then moves to the stored group.
    reload();
    // Keep the stored group in view.
    MasterGrid::selectRowWithCode(sgArticleGroups, m_model, saved);
}

void TabArticleGroups::abortClick()
{
    // The entry is discarded without asking.
    clearPanel();
    scrlbxArticleGroups->hide();
    m_editMode = emNew;
    btnArticleGroups_Save->setText(kAddCaption);
}

void TabArticleGroups::deleteClick()
{
    // Both lambdas hold their own copy of the store. remove works on a further copy, because a
    // lambda's captured copy is const.
    const ArticleGroupStore store(TDM::instance().db());
    // Column 0 gives the code to delete. The first message is for a group still in use, the second
    // asks for confirmation.
    MasterGrid::deleteCurrentRow(
        this, sgArticleGroups, m_model, 0,
        {QStringLiteral("گروه انتخاب شده دارای گردش می باشد و قابل پاک شدن نیست."),
         QStringLiteral("در صورت حذف گروه کالا، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"),
         [store](const QString &code) { return store.isUsed(code); },
         [store](const QString &code) { ArticleGroupStore(store).remove(code); }});
}
