/*
 * Builds the articles tab: a button row, a grid fed by an ArticleStore list model, and a hidden
 * scrollable edit panel beside the grid. Insert fills the panel with the store's next free code,
 * while edit fills it from the record whose code is in the grid's current row, and each sets
 * m_editMode. Save turns the fields into an ArticleRecord, adds or updates it by that mode, then
 * reload clears and hides the panel and rereads the grid. The two group combo boxes hold names and
 * codes at matching indexes and keep each other's selection in step. A chosen picture's bytes and
 * file name wait in members until a save, and a ChangeTracker on the panel lets hasUnsavedEntry
 * tell whether the open panel holds unstored input.
 */
#include "TabArticles.h"
#include "common/Palette.h"
#include "common/MoneyBounds.h"
#include "common/ui/TextLimit.h"
#include "shell/ui/RoleCheck.h"
#include "ImageCellDelegate.h"
#include "lists/ui/MasterGrid.h"
#include "common/ui/AppLook.h"
#include "common/ui/ChangeTracker.h"
#include "common/ui/FillingColumn.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridFindBar.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "masterdata/ArticleGroupStore.h"
#include "masterdata/ArticleStore.h"
#include "masterdata/MasterCodes.h"
#include "shell/ui/TfrmMainForm.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include "reports/ArticleListPrint.h"
#include "reports/ui/ReportPrinting.h"
#include "shell/Session.h"

namespace {
const QString kAddCaption = QStringLiteral("افزودن Է");
const QString kUpdateCaption = QStringLiteral("بروز رسانی Ӓ");
// Pictures are decoded to this size for the panel, and the label is made 4 pixels larger each way
// (164 x 124) to leave room around the picture for its border.
const QSize kPanelImage(160, 120);
const QString kNotAPicture = QStringLiteral("فایل انتخاب شده یک تصویر قابل نمایش نیست.");

} // namespace

TabArticles::TabArticles(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabArticles"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    btnArticles_Insert = MasterGrid::button(this, "btnArticles_Insert", QStringLiteral("افزودن کالا Է"));
    btnArticles_Edit = MasterGrid::button(this, "btnArticles_Edit", QStringLiteral("ویرایش ԫ"));
    btnArticles_Delete = MasterGrid::button(this, "btnArticles_Delete", QStringLiteral("پاک کردن Β"));
    btnArticles_Search = MasterGrid::button(this, "btnArticles_Search", QStringLiteral("جستجو Ֆ"));
    btnArticles_Print = MasterGrid::button(this, "btnArticles_Print", QStringLiteral("چاپ لیست Կ"));
    layout->addLayout(MasterGrid::buttonRow(
        {btnArticles_Insert, btnArticles_Edit, btnArticles_Delete, btnArticles_Search, btnArticles_Print}));

    sgArticles = new QTableView(this);
    sgArticles->setObjectName(QStringLiteral("sgArticles"));
    findBar = new GridFindBar(sgArticles, this);
    findBar->setObjectName(QStringLiteral("fndArticles"));
    findBar->hide();
    layout->addWidget(findBar);

    auto *body = new QHBoxLayout;
    body->addWidget(sgArticles, 1);

    scrlbxArticles = new QScrollArea(this);
    scrlbxArticles->setObjectName(QStringLiteral("scrlbxArticles"));
    scrlbxArticles->setWidgetResizable(true);
    // The panel keeps a fixed width; the grid was added with stretch 1, so it takes whatever width
    // is left.
    scrlbxArticles->setFixedWidth(430);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlArticles"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(MasterGrid::panelTitle(panel, QStringLiteral("مشخصات کالا / خدمات")));
    // The store and abort buttons stay in sight above the fields.
    btnArticles_Add = MasterGrid::button(panel, "btnArticles_Add", kAddCaption);
    btnArticles_Abort = MasterGrid::button(panel, "btnArticles_Abort", QStringLiteral("انصراف ѕ"));
    panelLayout->addLayout(MasterGrid::buttonRow({btnArticles_Add, btnArticles_Abort}));
    // Enter after the last field goes round to the store button above the fields, and presses it.
    ReadingOrderNavigator::setEnterStop(btnArticles_Add);

    auto *form = new QFormLayout;
    edtART_Code = new QLineEdit(panel);
    edtART_Code->setObjectName(QStringLiteral("edtART_Code"));
    edtART_Name = new QLineEdit(panel);
    edtART_Name->setObjectName(QStringLiteral("edtART_Name"));
    TextLimit::apply(edtART_Name, MoneyBounds::kMaxNameLength);
    cbbART_ARTG_Name = new QComboBox(panel);
    cbbART_ARTG_Name->setObjectName(QStringLiteral("cbbART_ARTG_Name"));
    cbbART_ARTG_Code = new QComboBox(panel);
    cbbART_ARTG_Code->setObjectName(QStringLiteral("cbbART_ARTG_Code"));
    // Only the name list is shown to the user; the hidden code list follows it index for index and
    // supplies the group code for saving and for finding a loaded article's group.
    cbbART_ARTG_Code->hide();
    mmoART_Description = new QPlainTextEdit(panel);
    TextLimit::apply(mmoART_Description, MoneyBounds::kMaxTextLength);
    mmoART_Description->setObjectName(QStringLiteral("mmoART_Description"));
    mmoART_Description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoART_Description->setFixedHeight(72);
    // Tab leaves the description for the next field instead of typing a tab character into it.
    mmoART_Description->setTabChangesFocus(true);
    edtART_Scale = new QLineEdit(panel);
    edtART_Scale->setObjectName(QStringLiteral("edtART_Scale"));
    TextLimit::apply(edtART_Scale, MoneyBounds::kMaxNameLength);
    edtART_Fee = new QDoubleSpinBox(panel);
    edtART_Fee->setObjectName(QStringLiteral("edtART_Fee"));
    // A fixed English/US locale makes the fee show and parse with Latin digits and comma grouping
    // whatever the system locale is.
    edtART_Fee->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    edtART_Fee->setDecimals(0);
    // Whole rials only; the 15-digit upper bound stays below 2^53, so every allowed value is held
    // exactly in the double.
    edtART_Fee->setRange(0, 999999999999999.0);
    edtART_Fee->setGroupSeparatorShown(true);
    edtART_Fee->setSuffix(QStringLiteral(" ريال"));
    edtART_Fee->setButtonSymbols(QAbstractSpinBox::NoButtons);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("کد کالا / خدمات :")), edtART_Code);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("نام کالا / خدمات :")), edtART_Name);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("گروه کالا :")), cbbART_ARTG_Name);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("مشخصات فنی :")), mmoART_Description);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("مقیاس کالا / خدمات :")), edtART_Scale);
    form->addRow(MasterGrid::caption(panel, QStringLiteral("قیمت مصرف کننده :")), edtART_Fee);
    panelLayout->addLayout(form);

    auto *imageBox = new QWidget(panel);
    auto *imageLayout = new QVBoxLayout(imageBox);
    imageLayout->setContentsMargins(0, 6, 0, 0);
    imageLayout->addWidget(MasterGrid::caption(imageBox, QStringLiteral("تصویر کالا / خدمات")));
    imgART_Image = new QLabel(imageBox);
    imgART_Image->setObjectName(QStringLiteral("imgART_Image"));
    imgART_Image->setFixedSize(kPanelImage + QSize(4, 4));
    imgART_Image->setAlignment(Qt::AlignCenter);
    imgART_Image->setStyleSheet(Palette::sheet(QStringLiteral("background: white; border: 1px solid @PanelBorder;")));
    auto *imageRow = new QHBoxLayout;
    imageRow->addWidget(imgART_Image);
    auto *imageSide = new QVBoxLayout;
    btnART_Image_Add = MasterGrid::button(imageBox, "btnART_Image_Add", QStringLiteral("افزودن تصویر Է"));
    auto *hint = new QLabel(QStringLiteral("حجم فایل تصویر نباید بیشتر از 200 کیلوبایت باشد."), imageBox);
    hint->setObjectName(QStringLiteral("lblART_Image_Hint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    imageSide->addWidget(btnART_Image_Add);
    imageSide->addWidget(hint);
    imageSide->addStretch(1);
    imageRow->addLayout(imageSide, 1);
    imageLayout->addLayout(imageRow);
    panelLayout->addWidget(imageBox);
    panelLayout->addStretch(1);
    scrlbxArticles->setWidget(panel);
    // The panel stays hidden until insert or edit opens it.
    scrlbxArticles->hide();
    body->addWidget(scrlbxArticles);
    layout->addLayout(body, 1);
    // The tracker covers the panel widget; insert and edit mark it clean after filling the fields,
    // and a newly chosen picture marks it changed.
    m_entryChanges = new ChangeTracker(scrlbxArticles->widget());

    using Column = KeyedTableModel::Column;
    // Column order matters: column 0 is the picture and column 2 the article code, which
    // currentCode and the delete call read by index; the two trailing columns get width 0 in the
    // setup below.
    m_model = ArticleStore(TDM::instance().db())
                  .createListModel({Column{QStringLiteral("تصویر"), KeyedTableModel::PictureField},
                                    Column{QStringLiteral("گروه کالا"), ArticleStore::GroupName},
                                    Column{QStringLiteral("کد کالا"), ArticleStore::Code},
                                    Column{QStringLiteral("نام کالا"), ArticleStore::Name},
                                    Column{QStringLiteral("مشخصات فنی"), ArticleStore::Description},
                                    Column{QStringLiteral("مقیاس"), ArticleStore::Scale},
                                    Column{QStringLiteral("قیمت مصرف کننده"), ArticleStore::Fee},
                                    Column{QStringLiteral("نام فایل تصویر"), ArticleStore::ImageFileName, true},
                                    Column{QStringLiteral("کد گروه کالا"), ArticleStore::GroupCode, true}},
                                   this);
    m_model->setPictureSize(QSize(94, 84));
    MasterGrid::setup(sgArticles, m_model, {100, 100, 100, 150, 250, 80, 100, 0, 0}, 90, 40);
    // The picture column is painted by ImageCellDelegate, not as plain text.
    sgArticles->setItemDelegateForColumn(0, new ImageCellDelegate(sgArticles));
    // On a wide screen the description takes the room left over, rather than an empty band.
    FillingColumn::install(sgArticles, 4, 250);
    MasterGrid::attachFindBar(findBar, m_model);

    // The filter also offers all files, so anything may come back; imageAddClick checks the
    // content itself before taking it.
    chooseImageFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("انتخاب تصویر کالا / خدمات"), QString(),
                                            QStringLiteral("تصاویر (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;همه فایل ها (*)"));
    };

    // The names and the codes of the groups are two lists kept at the same index.
    auto follow = [](QComboBox *from, QComboBox *to) {
        // Copies a new index across when it differs and exists in the other list. Index -1 also
        // passes and clears the partner; the blocker stops the partner's own handler from echoing
        // the change back, e.g. choosing name 3 sets code 3 once.
        connect(from, &QComboBox::currentIndexChanged, to, [to](int index) {
            if (to->currentIndex() != index && index < to->count()) {
                const QSignalBlocker block(to);
                to->setCurrentIndex(index);
            }
        });
    };
    follow(cbbART_ARTG_Name, cbbART_ARTG_Code);
    follow(cbbART_ARTG_Code, cbbART_ARTG_Name);
    connect(btnArticles_Insert, &TvxButton::clicked, this, &TabArticles::insertClick);
    connect(btnArticles_Edit, &TvxButton::clicked, this, &TabArticles::editClick);
    connect(btnArticles_Delete, &TvxButton::clicked, this, &TabArticles::deleteClick);
    connect(btnArticles_Search, &TvxButton::clicked, findBar, &GridFindBar::toggle);
    connect(btnArticles_Print, &TvxButton::clicked, this, &TabArticles::printClick);
    connect(btnArticles_Add, &TvxButton::clicked, this, &TabArticles::saveClick);
    connect(btnArticles_Abort, &TvxButton::clicked, this, &TabArticles::abortClick);
    connect(btnART_Image_Add, &TvxButton::clicked, this, &TabArticles::imageAddClick);
}

void TabArticles::reload()
{
    // Mode is reset before clearPanel, which leaves the mode alone, so a reload always ends in add
    // mode.
    m_editMode = emNew;
    clearPanel();
    scrlbxArticles->hide();
    try {
        m_model->reload();
    } catch (const DbError &e) {
        // A failed read is only reported; the row selection below is still attempted.
        ShowDbError(this, e);
    }
    MasterGrid::selectRow(sgArticles, 0);
}

bool TabArticles::hasUnsavedEntry() const
{
    // A read-only panel, opened by a user without edit rights, can hold no input, so it never
    // counts as unsaved even if the tracker says otherwise.
    return scrlbxArticles->isVisible() && !edtART_Name->isReadOnly() && m_entryChanges->isChanged();
}

void TabArticles::loadGroupLists()
{
    // Blocking both lists keeps the follow handlers quiet while they are emptied and refilled.
    const QSignalBlocker blockNames(cbbART_ARTG_Name);
    const QSignalBlocker blockCodes(cbbART_ARTG_Code);
    cbbART_ARTG_Name->clear();
    cbbART_ARTG_Code->clear();
    try {
        for (const ArticleGroupRecord &g : ArticleGroupStore(TDM::instance().db()).all()) {
            // Code and name are added together per group, so the two lists keep equal length and
            // matching indexes, even when the read fails partway.
            cbbART_ARTG_Code->addItem(g.code);
            cbbART_ARTG_Name->addItem(g.name);
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
    // Both start with no group chosen; each is set explicitly because the blockers stop follow
    // from copying the index.
    cbbART_ARTG_Name->setCurrentIndex(-1);
    cbbART_ARTG_Code->setCurrentIndex(-1);
}

// Empties every field, refills the group lists, forgets the picture and the loaded code, and makes
// the panel editable; the caller sets the mode and the save button's caption.
void TabArticles::clearPanel()
{
    edtART_Code->clear();
    edtART_Name->clear();
    mmoART_Description->clear();
    edtART_Scale->clear();
    edtART_Fee->setValue(0);
    imgART_Image->clear();
    loadGroupLists();
    FImageFilePath.clear();
    FART_Code.clear();
    m_imageBytes.clear();
    m_imageFileName.clear();
    // Undoes a read-only state left from a view-only edit.
    setPanelReadOnly(false);
}

void TabArticles::setPanelReadOnly(bool readOnly)
{
    for (QLineEdit *e : {edtART_Code, edtART_Name, edtART_Scale})
        e->setReadOnly(readOnly);
    mmoART_Description->setReadOnly(readOnly);
    edtART_Fee->setReadOnly(readOnly);
    for (QWidget *field : std::initializer_list<QWidget *>{edtART_Code, edtART_Name, edtART_Scale, mmoART_Description, edtART_Fee})
        AppLook::setReadOnlyLook(field, readOnly);
    // The hidden code list needs no state of its own since it only follows the names; hiding the
    // save button leaves abort as the only way out of a read-only panel.
    cbbART_ARTG_Name->setEnabled(!readOnly);
    btnART_Image_Add->setEnabled(!readOnly);
    btnArticles_Add->setVisible(!readOnly);
}

void TabArticles::showImage(const QByteArray &bytes)
{
    // A null image, for bytes decodePicture cannot turn into a picture, leaves the label empty.
    const QImage image = ArticleStore::decodePicture(bytes, kPanelImage);
    if (image.isNull())
        imgART_Image->clear();
    else
        imgART_Image->setPixmap(QPixmap::fromImage(image));
}

// Column 2 holds the article code; callers treat an empty result as no row to act on.
QString TabArticles::currentCode() const { return m_model->text(MasterGrid::currentRow(sgArticles), 2).trimmed(); }

void TabArticles::insertClick()
{
    // Receives whether the panel is open and whether it is editing, with one message for each
    // case; a false answer leaves the open panel as it is.
    if (!MasterGrid::mayOpenAddPanel(
            this, scrlbxArticles->isVisible(), m_editMode == emEdit,
            QStringLiteral("شما در حال ویرایش کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید افزودن کالا را کلیک کنید."),
            QStringLiteral("شما در حال درج کالا می باشید. لطفاً عملیات خود را خاتمه دهید و سپس کلید افزودن کالا را کلیک کنید.")))
        return;
    try {
        // The next code is fetched before anything is cleared, so a database error leaves the
        // panel and mode untouched.
        const qint64 next = ArticleStore(TDM::instance().db()).nextCode();
        m_editMode = emNew;
        clearPanel();
        edtART_Code->setText(QString::number(next));
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    btnArticles_Add->setText(kAddCaption);
    // Marked clean after the code is filled in, so the prefilled code alone is not unsaved input.
    m_entryChanges->markClean();
    scrlbxArticles->show();
    edtART_Name->setFocus();
}

void TabArticles::editClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    std::optional<ArticleRecord> article;
    try {
        article = ArticleStore(TDM::instance().db()).find(code);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // The article vanished since the list was read, so the list is reread instead of opening an
    // empty panel.
    if (!article) {
        reload();
        return;
    }
    // Clearing comes first because it empties FART_Code and refills the group lists that the
    // lookup below searches.
    clearPanel();
    FART_Code = code;
    m_editMode = emEdit;
    edtART_Code->setText(article->code);
    edtART_Name->setText(article->name);
    mmoART_Description->setPlainText(article->description);
    edtART_Scale->setText(article->scale);
    edtART_Fee->setValue(article->fee);
    // E.g. group code "7" found at index 2 sets both lists to 2; an empty or unknown code gives -1
    // and no group is shown.
    const int group = article->groupCode.isEmpty() ? -1 : cbbART_ARTG_Code->findText(article->groupCode);
    cbbART_ARTG_Code->setCurrentIndex(group);
    cbbART_ARTG_Name->setCurrentIndex(group);
    // The stored picture stays with the article unless another is chosen.
    if (!article->imageFileName.isEmpty()) {
        m_imageBytes = article->image;
        m_imageFileName = article->imageFileName;
        showImage(m_imageBytes);
    }
    btnArticles_Add->setText(kUpdateCaption);
    // Users without the edit right see the article read-only, with no save button.
    setPanelReadOnly(!Session::current().may(UserRight::EditRecord));
    // Marked clean after loading, so the loaded values are not counted as input.
    m_entryChanges->markClean();
    scrlbxArticles->show();
    edtART_Name->setFocus();
}

void TabArticles::imageAddClick()
{
    if (!RoleCheck::mayChange(this))
        return;
    const QString path = chooseImageFile ? chooseImageFile() : QString();
    if (path.isEmpty())
        return;
    // The file is first taken as a picture, then measured; a refused file leaves the earlier choice
    // (and the picture shown) as it was.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TvxMessageBox::warn(this, QStringLiteral("فایل تصویر قابل خواندن نیست."));
        return;
    }
    // QImageReader tells whether the file's format is one Qt can read; an unreadable format is
    // refused before its size is looked at.
    if (!QImageReader(path).canRead()) {
        TvxMessageBox::warn(this, kNotAPicture);
        return;
    }
    // MaxImageBytes is 204800 (200 x 1024); a file of exactly that size is accepted.
    if (file.size() > MaxImageBytes) {
        TvxMessageBox::warn(this, QStringLiteral("حجم تصویر بیشتر از استاندارد می باشد."));
        return;
    }
    // Reading at most one byte past the limit catches a file that grew after the size check
    // without reading all of it.
    const QByteArray bytes = file.read(MaxImageBytes + 1);
    if (bytes.size() > MaxImageBytes) {
        TvxMessageBox::warn(this, QStringLiteral("حجم تصویر بیشتر از استاندارد می باشد."));
        return;
    }
    // Readable formats can still hold broken data, so the bytes must actually decode before they
    // are kept.
    if (ArticleStore::decodePicture(bytes, kPanelImage).isNull()) {
        TvxMessageBox::warn(this, kNotAPicture);
        return;
    }
    // The choice is stored only after every check passed; it counts as a change even when no field
    // was typed.
    FImageFilePath = path;
    m_imageBytes = bytes;
    m_imageFileName = QFileInfo(path).fileName();
    showImage(m_imageBytes);
    m_entryChanges->markChanged();
}

void TabArticles::saveClick()
{
    if (!RoleCheck::mayChange(this))
        return;
    ArticleRecord a;
    a.code = edtART_Code->text().trimmed();
    a.name = edtART_Name->text().trimmed();
    a.description = mmoART_Description->toPlainText().trimmed();
    a.scale = edtART_Scale->text().trimmed();
    // Commits text still being typed in the fee box, so the value below matches what is shown.
    edtART_Fee->interpretText();
    a.fee = edtART_Fee->value();
    // No chosen group (index -1) is stored as an empty group code.
    a.groupCode = cbbART_ARTG_Code->currentIndex() >= 0 ? cbbART_ARTG_Code->currentText().trimmed() : QString();
    // The picture goes with the record only when a file name is set, whether freshly chosen or
    // kept from the loaded article.
    if (!m_imageFileName.isEmpty()) {
        a.image = m_imageBytes;
        a.imageFileName = m_imageFileName;
    }
    SaveOutcome outcome;
    try {
        ArticleStore store(TDM::instance().db());
        // An edit with no loaded code falls to the bare return and stores nothing.
        if (m_editMode == emNew)
            outcome = store.add(a);
        else if (m_editMode == emEdit && !FART_Code.isEmpty())
            outcome = store.update(FART_Code, a);
        else
            return;
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // A refused save (invalid or duplicate code) shows its message and keeps the panel open with
    // the entry.
    if (MasterGrid::tellRefusedSave(this, outcome, MasterCodes::articleCodeInvalidMessage(),
                                    QStringLiteral("کد کالا تکراری می باشد")))
        return;
    // The code is kept as a number, e.g. "1042" gives 1042, to find the stored row after the
    // reload below.
    const qint64 saved = *MasterCodes::parse(a.code);
    FImageFilePath.clear();
    m_editMode = emNew;
    btnArticles_Add->setText(kAddCaption);
    // Reload clears and hides the panel before the stored article is selected in the fresh list.
    reload();
    MasterGrid::selectRowWithCode(sgArticles, m_model, saved);
}

// Throws the entry away without touching the database or rereading the grid.
void TabArticles::abortClick()
{
    clearPanel();
    scrlbxArticles->hide();
    m_editMode = emNew;
    btnArticles_Add->setText(kAddCaption);
}

void TabArticles::deleteClick()
{
    // Both callbacks hold their own copy of the store; removal works on a further copy because the
    // captured one is const. An article used in invoices gets the first message and is not
    // deleted; 2 names the code column.
    const ArticleStore store(TDM::instance().db());
    MasterGrid::deleteCurrentRow(
        this, sgArticles, m_model, 2,
        {QStringLiteral("کالای انتخاب شده دارای گردش می باشد و قابل پاک شدن نیست."),
         QStringLiteral("در صورت حذف کالا، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن هستید؟"),
         [store](const QString &code) { return store.isUsedInInvoices(code); },
         [store](const QString &code) { ArticleStore(store).remove(code); }});
}

void TabArticles::printClick()
{
    // Only a list with at least one article is printed.
    if (currentCode().isEmpty())
        return;
    ReportPrinting::preview(this, ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load);
}
