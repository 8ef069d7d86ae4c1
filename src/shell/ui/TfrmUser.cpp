/*
 * Manages the users screen registered as "frmUser": an entry panel for adding or editing one user,
 * beside a list of all users read through UserStore. The panel's state is its mode (new or edit),
 * the edited user's login name and number, any photo picked for it and a change tracker.
 * btnEditClick fills the panel from a list row, btnSaveClick checks it and adds or updates through
 * UserStore, and resetPanel clears it and reloads the list. Hidden list columns carry the stored
 * role code, photo file name and user number so that edit and delete can read them back. Save,
 * edit, delete and picking a photo each check the session's rights through RoleCheck.
 */
#include "TfrmUser.h"
#include "common/Palette.h"
#include "common/ui/ChangeTracker.h"
#include "shell/ui/RoleCheck.h"
#include "TfrmMainForm.h"
#include "common/ui/AppLook.h"
#include "common/ui/FillingColumn.h"
#include "common/ui/AppPictures.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "shell/UserPhotoFile.h"
#include "shell/UserStore.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmUser, "frmUser");

namespace {
const int kPhotoSide = 128;
const int kListPhotoSide = 84;
// The palette colours as upper-case hex strings, for the style sheets built with arg.
const QString kGrey = Palette::Label.name(QColor::HexRgb).toUpper();
const QString kMaroon = Palette::Maroon.name(QColor::HexRgb).toUpper();

QString addCaption() { return QStringLiteral("ذخیره کاربر جدید"); }
QString editCaption() { return QStringLiteral("بروزرسانی کاربر"); }

QString keepPasswordHint() { return QStringLiteral("خالی بماند تا رمز فعلی حفظ شود"); }

// Draws the photo of the first column in the middle of its cell.
class PhotoDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works on a copy of the option so the photo, taken from the item's decoration, is centred at
    // the list size whatever the item's own alignment.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.decorationAlignment = Qt::AlignCenter;
        opt.decorationPosition = QStyleOptionViewItem::Top;
        opt.decorationSize = QSize(kListPhotoSide, kListPhotoSide);
        opt.displayAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

// Every text field of the panel gets a fixed 28-pixel height and a border that turns to the accent
// colour on focus.
QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedHeight(28);
    // Hidden characters are shown as "*".
    e->setStyleSheet(Palette::sheet(QStringLiteral("QLineEdit { border: 1px solid @FieldBorder; padding: 0 6px; background: white; "
                                    "lineedit-password-character: 42; }"
                                    "QLineEdit:focus { border: 1px solid @Accent; }")));
    return e;
}

QLabel *fieldLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey));
    return l;
}

TvxButton *actionButton(QWidget *parent, const char *name, const QString &caption, const QColor &colour)
{
    return TvxButton::filled(parent, name, caption, colour);
}

// Picks the picture to show at a given side. A null pixmap gets the default user picture, one
// already within the side is shown as it is, and a larger one is scaled down keeping its
// proportions: 256×128 at side 84 becomes 84×42.
QPixmap scaledPhoto(const QPixmap &pm, int side)
{
    if (pm.isNull())
        return AppPictures::defaultUserPhoto(side);
    if (pm.width() <= side && pm.height() <= side)
        return pm;
    return pm.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The role list's position for a stored USER_Roll. The session reads an empty role as 1; an
// unknown one gets the entry with the fewest rights, so that saving never raises it.
int rollIndex(const QString &roll)
{
    const QString r = roll.trimmed();
    if (r.isEmpty())
        return RoleSalesManager;
    // Only the three stored codes map straight to their index: " 2 " is trimmed to 2, while "7"
    // falls through to RoleViewer.
    if (r == QLatin1String("0") || r == QLatin1String("1") || r == QLatin1String("2"))
        return r.toInt();
    return RoleViewer;
}
} // namespace

QString TfrmUser::rollListName(const QString &roll)
{
    const QString r = roll.trimmed();
    if (r == QLatin1String("0"))
        return QStringLiteral("مدیر");
    if (r == QLatin1String("1"))
        return QStringLiteral("کاربر");
    if (r == QLatin1String("2"))
        return QStringLiteral("بیننده");
    // Any other code, empty included, gives an empty name, so the visible role column is blank for
    // it.
    return QString();
}

TfrmUser::TfrmUser(QWidget *parent) : ScreenFrame(QStringLiteral("ʾ افزودن کاربر جدید"), parent)
{
    setObjectName(QStringLiteral("frmUser"));
    auto *row = new QHBoxLayout(content());
    row->setContentsMargins(6, 0, 6, 6);
    row->setSpacing(10);

    // Entry panel at the leading (right) edge.
    pnlScroll = new QScrollArea(content());
    pnlScroll->setObjectName(QStringLiteral("pnlScroll"));
    pnlScroll->setWidgetResizable(true);
    pnlScroll->setFrameShape(QFrame::NoFrame);
    // A fixed width with horizontal scrolling off makes the panel scroll only up and down and
    // leaves the rest of the row to the list.
    pnlScroll->setFixedWidth(420);
    pnlScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlUserData = new QFrame;
    pnlUserData->setObjectName(QStringLiteral("pnlUserData"));
    pnlUserData->setStyleSheet(Palette::sheet(QStringLiteral("#pnlUserData { background: white; border: 1px solid @PanelBorder; }")));
    auto *panel = new QVBoxLayout(pnlUserData);
    panel->setContentsMargins(14, 10, 14, 14);
    panel->setSpacing(4);
    auto *heading = new QLabel(QStringLiteral("مشخصات کاربرها"), pnlUserData);
    heading->setObjectName(QStringLiteral("lblUserData"));
    heading->setFont(AppLook::font(15, true));
    heading->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent; border-bottom: 1px solid @Line; padding-bottom: 4px;")));
    panel->addWidget(heading);

    // Labels at the leading edge, fields beside them.
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(5);
    form->setColumnStretch(1, 1);
    int formRow = 0;
    // Puts a label and its field on the next grid row and advances the counter, so the order of
    // the calls is the order on screen.
    auto addField = [&](QLabel *label, QWidget *field) {
        form->addWidget(label, formRow, 0);
        form->addWidget(field, formRow++, 1);
    };
    lblUSER_ID = fieldLabel(pnlUserData, "lblUSER_ID", QStringLiteral("شناسه (لازم)"));
    edtUSER_ID = lineEdit(pnlUserData, "edtUSER_ID");
    edtUSER_ID->setPlaceholderText(QStringLiteral("شناسه ..."));
    addField(lblUSER_ID, edtUSER_ID);
    lblUSER_Email = fieldLabel(pnlUserData, "lblUSER_Email", QStringLiteral("ایمیل (لازم)"));
    edtUSER_Email = lineEdit(pnlUserData, "edtUSER_Email");
    addField(lblUSER_Email, edtUSER_Email);
    lblUSER_Password = fieldLabel(pnlUserData, "lblUSER_Password", QStringLiteral("رمز (لازم)"));
    edtUSER_Password = lineEdit(pnlUserData, "edtUSER_Password");
    edtUSER_Password->setEchoMode(QLineEdit::Password);
    addField(lblUSER_Password, edtUSER_Password);
    lblUSER_RePassword = fieldLabel(pnlUserData, "lblUSER_RePassword", QStringLiteral("تکرار رمز (لازم)"));
    edtUSER_RePassword = lineEdit(pnlUserData, "edtUSER_RePassword");
    edtUSER_RePassword->setEchoMode(QLineEdit::Password);
    addField(lblUSER_RePassword, edtUSER_RePassword);
    lblPasswordHint = new QLabel(QStringLiteral("اگر رمز و تکرار آن خالی بمانند، رمز فعلی کاربر حفظ می شود."), pnlUserData);
    lblPasswordHint->setObjectName(QStringLiteral("lblPasswordHint"));
    lblPasswordHint->setWordWrap(true);
    lblPasswordHint->setFont(AppLook::font(12));
    lblPasswordHint->setStyleSheet(Palette::sheet(QStringLiteral("color: @Navy;")));
    lblPasswordHint->hide();
    // The hint spans both columns and stays hidden until setMode shows it for an edit.
    form->addWidget(lblPasswordHint, formRow++, 0, 1, 2);
    lblUSER_Name = fieldLabel(pnlUserData, "lblUSER_Name", QStringLiteral("نام"));
    edtUSER_Name = lineEdit(pnlUserData, "edtUSER_Name");
    addField(lblUSER_Name, edtUSER_Name);
    lblUSER_Family = fieldLabel(pnlUserData, "lblUSER_Family", QStringLiteral("نام خانوادگی"));
    edtUSER_Family = lineEdit(pnlUserData, "edtUSER_Family");
    addField(lblUSER_Family, edtUSER_Family);
    lblUSER_Roll = fieldLabel(pnlUserData, "lblUSER_Roll", QStringLiteral("نقش"));
    cmbUSER_Roll = new QComboBox(pnlUserData);
    cmbUSER_Roll->setObjectName(QStringLiteral("cmbUSER_Roll"));
    // The combo's index is what btnSaveClick stores as the role code, so the order of these
    // entries is the order of the stored codes.
    cmbUSER_Roll->addItems({QStringLiteral("مدیرکل"), QStringLiteral("مدیر فروش"), QStringLiteral("کاربر")});
    cmbUSER_Roll->setFixedHeight(28);
    addField(lblUSER_Roll, cmbUSER_Roll);

    lblUSER_Photo = fieldLabel(pnlUserData, "lblUSER_Photo", QStringLiteral("تصویر کاربر"));
    form->addWidget(lblUSER_Photo, formRow, 0, Qt::AlignTop);
    auto *photoRow = new QHBoxLayout;
    photoRow->setSpacing(10);
    imgUSER_Photo = new QLabel(pnlUserData);
    imgUSER_Photo->setObjectName(QStringLiteral("imgUSER_Photo"));
    // Two pixels over the photo side leave room for the one-pixel border on each side.
    imgUSER_Photo->setFixedSize(kPhotoSide + 2, kPhotoSide + 2);
    imgUSER_Photo->setAlignment(Qt::AlignCenter);
    imgUSER_Photo->setStyleSheet(Palette::sheet(QStringLiteral("border: 1px solid @PanelBorder; background: @GridStripe;")));
    photoRow->addWidget(imgUSER_Photo);
    auto *photoSide = new QVBoxLayout;
    btnInsertImage = actionButton(pnlUserData, "btnInsertImage", QStringLiteral("افزودن تصویر Է"), Palette::Navy);
    photoSide->addWidget(btnInsertImage);
    lblPhotoNote = new QLabel(QStringLiteral("اندازه تصویر حداکثر 128×128 باشد.") + QLatin1Char('\n') +
                                  QStringLiteral("حجم فایل نباید بیشتر از 100 کیلوبایت باشد."),
                              pnlUserData);
    lblPhotoNote->setObjectName(QStringLiteral("lblPhotoNote"));
    lblPhotoNote->setFont(AppLook::font(12));
    lblPhotoNote->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey));
    photoSide->addStretch(1);
    photoRow->addLayout(photoSide, 1);
    form->addLayout(photoRow, formRow++, 1);
    // The size note goes on its own row under the photo, in the field column.
    form->addWidget(lblPhotoNote, formRow++, 1);
    panel->addSpacing(6);
    panel->addLayout(form);

    btnSave = actionButton(pnlUserData, "btnSave", addCaption(), AppLook::Green);
    btnSave->LeftLabelAppearance = {QStringLiteral("✔"), Qt::white, Qt::white, Qt::white, true, -1};
    // The minimum width follows the caption's own width; setMode repeats this whenever the caption
    // changes.
    btnSave->setMinimumWidth(btnSave->sizeHint().width() + 20);
    panel->addSpacing(6);
    panel->addWidget(btnSave);
    panel->addStretch(1);
    pnlScroll->setWidget(pnlUserData);
    row->addWidget(pnlScroll);

    // The list.
    auto *listColumn = new QVBoxLayout;
    listColumn->setSpacing(6);
    sgUsers = new QTableWidget(0, ColumnCount, content());
    sgUsers->setObjectName(QStringLiteral("sgUsers"));
    sgUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyGridLook(this);
    sgUsers->setSortingEnabled(false); // kept in the order of the login names
    sgUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgUsers->setHorizontalHeaderLabels({QString(), QStringLiteral("شناسه کاربر"), QStringLiteral("ایمیل کاربر"),
                                        QStringLiteral("نام"), QStringLiteral("نام خانوادگی"), QStringLiteral("رمز"),
                                        QStringLiteral("فرستادن رمز"), QStringLiteral("نقش کاربر"),
                                        QStringLiteral("نقش کاربر"), QStringLiteral("نام فایل تصویر"),
                                        QStringLiteral("شماره کاربر")});
    sgUsers->verticalHeader()->hide();
    sgUsers->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed 90 pixels, enough for the 84-pixel list photo.
    sgUsers->verticalHeader()->setDefaultSectionSize(90);
    sgUsers->horizontalHeader()->setFixedHeight(25);
    sgUsers->horizontalHeader()->setStretchLastSection(false);
    // A width of 0 hides a column. The stored role code, photo file name and user number columns
    // stay hidden, yet loadList fills them for the edit and delete buttons to read.
    const int widths[ColumnCount] = {95, 150, 200, 180, 180, 0, 0, 0, 100, 0, 0};
    for (int c = 0; c < ColumnCount; ++c) {
        if (widths[c] == 0)
            sgUsers->setColumnHidden(c, true);
        else
            sgUsers->setColumnWidth(c, widths[c]);
    }
    // On a wide screen the e-mail column takes the room left over, rather than an empty band.
    FillingColumn::install(sgUsers, colEmail, widths[colEmail]);
    // Only the photo column gets the centring delegate.
    sgUsers->setItemDelegateForColumn(colPhoto, new PhotoDelegate(sgUsers));
    listColumn->addWidget(sgUsers, 1);

    auto *buttons = new QHBoxLayout;
    btnEdit = actionButton(content(), "btnEdit", QStringLiteral("ویرایش ԫ"), Palette::Navy);
    btnDelete = actionButton(content(), "btnDelete", QStringLiteral("پاک کردن Β"), AppLook::TitleRed);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    listColumn->addLayout(buttons);
    row->addLayout(listColumn, 1);

    // The file choice goes through this member; btnInsertImageClick treats an unset member or an
    // empty path as no choice.
    pickImageFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("انتخاب تصویر کاربر"), QString(),
                                            QStringLiteral("تصویرها (*.png *.jpg *.jpeg *.bmp *.gif)"));
    };

    connect(btnSave, &TvxButton::clicked, this, &TfrmUser::btnSaveClick);
    connect(btnEdit, &TvxButton::clicked, this, &TfrmUser::btnEditClick);
    connect(btnDelete, &TvxButton::clicked, this, &TfrmUser::btnDeleteClick);
    connect(btnInsertImage, &TvxButton::clicked, this, &TfrmUser::btnInsertImageClick);
    // A replaced database clears the panel and reloads the list from it, so no row or half-entered
    // user from the old one remains.
    connect(&HandOver::instance(), &HandOver::databaseReplaced, this, &TfrmUser::resetPanel);

    // The tracker is made after all the fields exist and before resetPanel, which ends by marking
    // it clean; the scroll area is then moved to its top.
    m_changes = new ChangeTracker(pnlUserData);
    resetPanel();
    pnlScroll->verticalScrollBar()->setValue(0);
}

void TfrmUser::backClick()
{
    // Asked only when something changed; answering no closes the screen without saving.
    if (m_changes->isChanged() &&
        TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                           QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"), QStringLiteral("بله"),
                           QStringLiteral("خیر"))) {
        btnSaveClick();
        // A stored entry empties the panel; a refused one stays on screen to be put right.
        if (m_changes->isChanged())
            return;
    }
    closeScreen();
}

void TfrmUser::setMode(TEditMode mode)
{
    // The panel keeps its own mode: other screens set the shared value for their own editors
    // while this screen stays open.
    m_mode = mode;
    btnSave->setText(mode == emEdit ? editCaption() : addCaption());
    // The save caption's length differs between the two modes, so the minimum width is recomputed
    // for each.
    btnSave->setMinimumWidth(btnSave->sizeHint().width() + 20);
    lblPasswordHint->setVisible(mode == emEdit);
    const QString hint = mode == emEdit ? keepPasswordHint() : QString();
    edtUSER_Password->setPlaceholderText(hint);
    edtUSER_RePassword->setPlaceholderText(hint);
}

void TfrmUser::showPhoto(const QPixmap &photo) { imgUSER_Photo->setPixmap(scaledPhoto(photo, kPhotoSide)); }

void TfrmUser::markLabel(QLabel *label, bool required)
{
    // Maroon marks a field to correct; grey is the normal label colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(required ? kMaroon : kGrey));
}

void TfrmUser::resetPanel()
{
    for (QLineEdit *e : {edtUSER_ID, edtUSER_Email, edtUSER_Password, edtUSER_RePassword, edtUSER_Name, edtUSER_Family})
        e->clear();
    // A new user starts with the fewest rights; the administrator raises them on purpose.
    cmbUSER_Roll->setCurrentIndex(RoleViewer);
    // An empty USERID and number 0 mean no stored user is being edited.
    USERID.clear();
    USERNo = 0;
    ImageFilePath.clear();
    m_photoBytes.clear();
    m_photoFileName.clear();
    // With no kept photo, a picture refused later falls back to the default picture.
    m_keptPhoto = QPixmap();
    showPhoto(QPixmap());
    for (QLabel *l : {lblUSER_ID, lblUSER_Password, lblUSER_RePassword})
        markLabel(l, false);
    // markClean comes last, after every field, the mode and the list have been reset, so the reset
    // itself leaves the panel unchanged.
    setMode(emNew);
    edtUSER_ID->setFocus();
    loadList();
    m_changes->markClean();
}

void TfrmUser::loadList()
{
    // The list is emptied first, so a failed read shows the error and leaves an empty list rather
    // than the old rows.
    sgUsers->setRowCount(0);
    QList<UserRecord> users;
    try {
        users = UserStore(TDM::instance().db()).all();
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    sgUsers->setRowCount(users.size());
    int r = 0;
    for (const UserRecord &u : users) {
        QPixmap photo;
        // A photo is loaded only when both a file name and picture bytes are stored; otherwise the
        // null pixmap becomes the default picture.
        if (!u.photoFileName.trimmed().isEmpty() && !u.photo.isEmpty())
            photo.loadFromData(u.photo);
        auto *photoItem = new QTableWidgetItem;
        photoItem->setData(Qt::DecorationRole, scaledPhoto(photo, kListPhotoSide));
        // The full photo stays with the row for the entry panel.
        photoItem->setData(Qt::UserRole, photo);
        sgUsers->setItem(r, colPhoto, photoItem);
        // One text per column, in column order. The first entry and the password columns stay
        // empty, and the role appears twice: as its code for editing and as its list name for
        // display.
        const QString texts[ColumnCount] = {QString(),  u.id,  u.email, u.name, u.family, QString(), QString(),
                                            u.roll,     rollListName(u.roll), u.photoFileName, QString::number(u.no)};
        // Starts after the photo column, which already has its own item.
        for (int c = colID; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(Qt::AlignCenter);
            sgUsers->setItem(r, c, item);
        }
        ++r;
    }
}

bool TfrmUser::userExistsElsewhere(const QString &loginName) const
{
    // Another user with this login name: when editing, the user's own row does not count.
    if (m_mode == emEdit && loginName == USERID.trimmed())
        return false;
    return UserStore(TDM::instance().db()).loginNameTaken(loginName);
}

void TfrmUser::btnSaveClick()
{
    try {
        // The checks run in order: login name, uniqueness, password, then rights. Each failing
        // check returns without saving, and a yes to its question only clears and focuses the
        // field to correct.
        const QString loginName = edtUSER_ID->text().trimmed();
        if (loginName.isEmpty()) {
            if (TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                                   QStringLiteral("نام کاربری درج نشده است. نام کاربری را درج خواهید کرد؟"),
                                   QStringLiteral("بله"), QStringLiteral("خیر"))) {
                markLabel(lblUSER_ID, true);
                edtUSER_ID->clear();
                edtUSER_ID->setFocus();
            }
            return;
        }
        if (userExistsElsewhere(loginName)) {
            markLabel(lblUSER_ID, true);
            if (TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                                   QStringLiteral("کاربری با همین نام وجود دارد. آیا مایل به تغییر نام کاربردی هستید؟"),
                                   QStringLiteral("بله"), QStringLiteral("خیر"))) {
                edtUSER_ID->clear();
                edtUSER_ID->setFocus();
            }
            return;
        }
        const QString password = edtUSER_Password->text();
        const QString repeated = edtUSER_RePassword->text();
        // An edit with both fields empty keeps the stored password.
        const bool passwordWrong = m_mode == emEdit ? password != repeated
                                                    : (password.isEmpty() || repeated.isEmpty() || password != repeated);
        if (passwordWrong) {
            if (TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                                   QStringLiteral("رمز عبور و تکرار آن باید برابر باشد. آیا رمز عبور را اصلاح می کنید؟"),
                                   QStringLiteral("بله"), QStringLiteral("خیر"))) {
                markLabel(lblUSER_Password, true);
                markLabel(lblUSER_RePassword, true);
                edtUSER_Password->clear();
                edtUSER_RePassword->clear();
                edtUSER_Password->setFocus();
            }
            return;
        }
        // Rights are checked only after the input is valid, and the add check is used both for
        // adding and for editing.
        if (!RoleCheck::mayAdd(this))
            return;

        UserStore::Entry entry;
        entry.id = loginName;
        entry.email = edtUSER_Email->text();
        entry.name = edtUSER_Name->text();
        entry.family = edtUSER_Family->text();
        entry.password = password;
        // The combo's index becomes the stored code; with no entry chosen the index is -1, which
        // qMax turns into 0.
        entry.roll = QString::number(qMax(0, cmbUSER_Roll->currentIndex()));
        // Without a picture picked, newPhoto is false and the bytes and file name are empty.
        entry.newPhoto = !m_photoBytes.isEmpty();
        entry.photo = m_photoBytes;
        entry.photoFileName = m_photoFileName;

        UserStore store(TDM::instance().db());
        const QString editedId = USERID;
        // An edit names the row by its number and its old login name; a new user's number is
        // written by add into USERNo.
        const UserStore::Refusal refusal = m_mode == emEdit ? store.update(USERNo, USERID, entry) : store.add(entry, &USERNo);
        if (refusal != UserStore::Refusal::None) {
            TvxMessageBox::warn(this, UserStore::refusalMessage(refusal));
            // NotFound means the edited user is gone, so the panel is reset and the list reloaded.
            if (refusal == UserStore::Refusal::NotFound)
                resetPanel();
            return;
        }
        // The logged-in user renamed himself: the session follows.
        if (m_mode == emEdit && !editedId.isEmpty() && editedId.trimmed() == Session::current().userId.trimmed()) {
            // The session takes the new login name, and the name and family joined by one space.
            Session::current().userId = loginName;
            Session::current().userName = entry.name + QLatin1Char(' ') + entry.family;
        }
        ImageFilePath.clear();
        // A stored user empties the panel and reloads the list, which shows the change.
        resetPanel();
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
}

void TfrmUser::btnEditClick()
{
    // Editing starts with mayChange, so a user without that right never gets a filled panel.
    if (!RoleCheck::mayChange(this))
        return;
    const int r = sgUsers->currentRow();
    // No selected row, or a row without an ID item, does nothing.
    if (r < 0 || !sgUsers->item(r, colID))
        return;
    auto text = [&](int c) { return sgUsers->item(r, c) ? sgUsers->item(r, c)->text() : QString(); };
    // A photo picked for the previous entry is dropped, so it cannot be saved onto this user.
    ImageFilePath.clear();
    m_photoBytes.clear();
    m_photoFileName.clear();
    for (QLabel *l : {lblUSER_ID, lblUSER_Password, lblUSER_RePassword})
        markLabel(l, false);
    setMode(emEdit);
    USERID = text(colID);
    edtUSER_ID->setText(USERID);
    edtUSER_Email->setText(text(colEmail));
    edtUSER_Name->setText(text(colName));
    edtUSER_Family->setText(text(colFamily));
    // The stored password is never shown: empty fields keep it.
    edtUSER_Password->clear();
    edtUSER_RePassword->clear();
    // The role comes from the hidden code column, not from the shown name; rollIndex maps an
    // unknown code to the fewest rights.
    cmbUSER_Roll->setCurrentIndex(rollIndex(text(colRoll)));
    // The kept photo is the row's full pixmap, taken only when a photo file name is stored; a
    // refused picture falls back to it.
    m_keptPhoto = text(colPhotoFileName).trimmed().isEmpty() ? QPixmap()
                                                              : sgUsers->item(r, colPhoto)->data(Qt::UserRole).value<QPixmap>();
    showPhoto(m_keptPhoto);
    // The number comes from the hidden column; text that is not a number gives 0.
    USERNo = text(colNo).toLongLong();
    edtUSER_ID->setFocus();
    // Marked clean after filling, so the loaded values are not taken for edits.
    m_changes->markClean();
}

void TfrmUser::btnDeleteClick()
{
    if (!RoleCheck::mayDelete(this))
        return;
    const int r = sgUsers->currentRow();
    if (r < 0 || !sgUsers->item(r, colID))
        return;
    const QString loginName = sgUsers->item(r, colID)->text();
    // The number comes from the hidden column; the store is given both the number and the login
    // name of the row.
    const qint64 no = sgUsers->item(r, colNo)->text().toLongLong();
    try {
        UserStore store(TDM::instance().db());
        // Refuse before asking: the answer would not change anything.
        UserStore::Refusal refusal = store.checkRemove(no, loginName, Session::current().userId);
        if (refusal == UserStore::Refusal::None) {
            if (!TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                                    QStringLiteral("با حذف کاربر کلیه دست یابی های کاربر از بین خواهد رفت. آیا مطمئن هستید؟"),
                                    QStringLiteral("بله"), QStringLiteral("خیر")))
                return;
            // remove gets the same number, login name and session user as the check, and may still
            // refuse.
            refusal = store.remove(no, loginName, Session::current().userId);
        }
        if (refusal != UserStore::Refusal::None) {
            TvxMessageBox::warn(this, UserStore::refusalMessage(refusal));
            // NotFound means the row is stale, so the whole list is read again.
            if (refusal == UserStore::Refusal::NotFound)
                loadList();
            return;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // Only the removed row is taken out, without reading the store again.
    sgUsers->removeRow(r);
    // The deleted user can no longer be the one in the entry panel.
    if (m_mode == emEdit && USERID == loginName && USERNo == no)
        resetPanel();
}

void TfrmUser::btnInsertImageClick()
{
    if (!RoleCheck::mayChange(this))
        return;
    // An unset picker or a cancelled file dialog gives an empty path, and nothing changes.
    const QString path = pickImageFile ? pickImageFile(this) : QString();
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QString fileName;
    const UserPhotoFile::Check check = UserPhotoFile::read(path, &bytes, &fileName);
    // A picture counts only when it is accepted and has a file name. Its bytes, name and path
    // become the pending photo that the next save stores.
    if (check == UserPhotoFile::Check::Accepted && !fileName.isEmpty()) {
        QPixmap pm;
        pm.loadFromData(bytes);
        ImageFilePath = path;
        m_photoBytes = bytes;
        m_photoFileName = fileName;
        showPhoto(pm);
        // Marked by hand, so leaving the screen asks whether to save the new picture.
        m_changes->markChanged();
        return;
    }
    // A refused picture leaves no new photo: a new user gets none, an edited one keeps his own.
    ImageFilePath.clear();
    m_photoBytes.clear();
    m_photoFileName.clear();
    showPhoto(m_keptPhoto);
    // TooLarge gets its own message; every other refusal, including an accepted file without a
    // name, gets the not-a-picture message.
    TvxMessageBox::warn(this, check == UserPhotoFile::Check::TooLarge ? UserPhotoFile::tooLargeMessage()
                                                                      : UserPhotoFile::notAPictureMessage());
}
