/*
 * Builds the tab of the shop's particulars: sixteen labelled text fields in a three-column grid,
 * plus the logo and the rules memo, and moves them to and from a SettingsRecord. The text fields
 * go through the member-pointer list in fields(). The logo is held apart as bytes and a file name;
 * load and takeLogo set it, showLogo draws it, and store writes it only when one is held. A chosen
 * picture must pass size and decoding checks before it replaces the held logo, and then
 * logoChanged is emitted.
 */
#include "SettingsCompanyTab.h"
#include "common/Palette.h"
#include "SettingsFields.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "shell/ui/RoleCheck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace SettingsFields;

namespace {
// The largest logo width and height in pixels.
const int kLogoSide = 512;
// The largest logo file size: 200 × 1024 bytes.
const qint64 kLogoBytes = 204800;
} // namespace

QString SettingsCompanyTab::logoRefusedMessage() { return QStringLiteral("اندازه یا حجم تصویر بیشتر از استاندارد می باشد."); }

QString SettingsCompanyTab::notAPictureMessage()
{
    return QStringLiteral("فایل انتخاب شده تصویر نیست یا خوانده نمی شود. لطفاً یک تصویر (PNG، JPG یا BMP) انتخاب نمایید.");
}

SettingsCompanyTab::SettingsCompanyTab(QString *lastFolder, QWidget *parent) : QScrollArea(parent), m_lastFolder(lastFolder)
{
    QWidget *panel = scrollingPanel(this, "pnlCompany");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("مشخصات شرکت / فروشگاه"), 3, 14, 3);

    // Three fields a row, each with its label above it; related fields share a row.
    struct Field {
        // row and col are cells of a logical three-column table; each logical row uses two grid
        // rows, label above field.
        QLineEdit **edit;
        const char *name;
        QString label;
        int maxLength;
        int row, col, span;
    };
    // A maxLength of 0 sets no limit, since lineEdit applies it only when positive. The address
    // and the comment span all three columns.
    const Field fields[] = {
        {&edtSET_Co_Name, "edtSET_Co_Name", QStringLiteral("عنوان شرکت / فروشگاه"), 255, 0, 0, 1},
        {&edtCUST_Manag_Name, "edtCUST_Manag_Name", QStringLiteral("نام مدیرعامل"), 150, 0, 1, 1},
        {&edtCUST_Agency_Code, "edtCUST_Agency_Code", QStringLiteral("کدنمایندگی"), 25, 0, 2, 1},
        {&edtSET_Eco_Code, "edtSET_Eco_Code", QStringLiteral("کد اقتصادی"), 25, 1, 0, 1},
        {&edtSET_Co_No, "edtSET_Co_No", QStringLiteral("شمار ثبت / شناسه ملی / پروانه"), 25, 1, 1, 1},
        {&edtSET_Mobile, "edtSET_Mobile", QStringLiteral("تلفن همراه"), 25, 1, 2, 1},
        {&edtSET_State, "edtSET_State", QStringLiteral("استان"), 60, 2, 0, 1},
        {&edtSET_City, "edtSET_City", QStringLiteral("شهر"), 60, 2, 1, 1},
        {&edtSET_Post, "edtSET_Post", QStringLiteral("کدپستی"), 25, 2, 2, 1},
        {&edtSET_Address, "edtSET_Address", QStringLiteral("آدرس شرکت / فروشگاه"), 0, 3, 0, 3},
        {&edtSET_Tel, "edtSET_Tel", QStringLiteral("تلفن تماس"), 60, 4, 0, 1},
        {&edtSET_Fax, "edtSET_Fax", QStringLiteral("فکس"), 60, 4, 1, 1},
        {&edtSET_Telegram, "edtSET_Telegram", QStringLiteral("آدرس کانال تلگرام"), 60, 4, 2, 1},
        {&edtSET_Email, "edtSET_Email", QStringLiteral("آدرس ایمیل"), 150, 5, 0, 1},
        {&edtSET_Web, "edtSET_Web", QStringLiteral("آدرس سایت"), 150, 5, 1, 1},
        {&edtSET_Comment, "edtSET_Comment", QStringLiteral("توضیحات (برای چاپ زیر فاکتورها)"), 0, 6, 0, 3},
    };
    int row = 1;
    for (const Field &f : fields) {
        *f.edit = lineEdit(panel, f.name, f.maxLength);
        // Grid row 0 holds the title. For example, the address at logical row 3 puts its label on
        // grid row 7 and its field on row 8.
        row = 1 + 2 * f.row;
        grid->addWidget(fieldLabel(panel, f.label), row, f.col, 1, f.span);
        grid->addWidget(*f.edit, row + 1, f.col, 1, f.span);
    }
    for (QLineEdit *ltr : {edtSET_Email, edtSET_Web, edtSET_Telegram}) {
        ltr->setLayoutDirection(Qt::LeftToRight);
        ltr->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    // row now holds the label row of the last entry, the comment: 1 + 2 × 6 = 13. Adding 2 gives
    // 15, the row below its field. This relies on the last entry being the lowest one.
    row += 2;

    auto *logoBox = new QVBoxLayout;
    logoBox->addWidget(fieldLabel(panel, QStringLiteral("نشان شرکت")));
    imgSET_Logo = new QLabel(panel);
    imgSET_Logo->setObjectName(QStringLiteral("imgSET_Logo"));
    imgSET_Logo->setFixedSize(180, 140);
    imgSET_Logo->setAlignment(Qt::AlignCenter);
    imgSET_Logo->setStyleSheet(Palette::sheet(QStringLiteral("QLabel { border: 1px dashed @FieldBorder; background: @PictureBack; color: @Faint; }")));
    logoBox->addWidget(imgSET_Logo);
    btnSET_Logo_Add = button(panel, "btnSET_Logo_Add", QStringLiteral("افزودن تصویر Է"), Palette::Navy, 30);
    btnSET_Logo_Add->setFixedWidth(180);
    logoBox->addWidget(btnSET_Logo_Add);
    logoBox->addStretch(1);
    // The logo spans two rows in column 0, and the rules take columns 1 and 2 beside it.
    grid->addLayout(logoBox, row, 0, 2, 1);

    auto *rulesBox = new QVBoxLayout;
    rulesBox->addWidget(fieldLabel(panel, QStringLiteral("شرایط و قوانین شرکت")));
    mmoSET_Rules = memo(panel, "mmoSET_Rules", 170);
    rulesBox->addWidget(mmoSET_Rules);
    grid->addLayout(rulesBox, row, 1, 2, 2);
    // The row below the logo and the rules takes the spare height.
    grid->setRowStretch(row + 2, 1);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    connect(btnSET_Logo_Add, &TvxButton::clicked, this, &SettingsCompanyTab::logoAddClick);
}

QList<QPair<QLineEdit *, QString SettingsRecord::*>> SettingsCompanyTab::fields() const
{
    return {{edtSET_Co_Name, &SettingsRecord::coName},   {edtCUST_Agency_Code, &SettingsRecord::agencyCode},
            {edtCUST_Manag_Name, &SettingsRecord::managName}, {edtSET_Eco_Code, &SettingsRecord::ecoCode},
            {edtSET_Co_No, &SettingsRecord::coNo},       {edtSET_State, &SettingsRecord::state},
            {edtSET_City, &SettingsRecord::city},         {edtSET_Post, &SettingsRecord::post},
            {edtSET_Address, &SettingsRecord::address},   {edtSET_Tel, &SettingsRecord::tel},
            {edtSET_Fax, &SettingsRecord::fax},           {edtSET_Mobile, &SettingsRecord::mobile},
            {edtSET_Telegram, &SettingsRecord::telegram}, {edtSET_Email, &SettingsRecord::email},
            {edtSET_Web, &SettingsRecord::web},           {edtSET_Comment, &SettingsRecord::comment}};
}

void SettingsCompanyTab::load(const SettingsRecord &r)
{
    for (const auto &[edit, field] : fields()) {
        edit->setText(r.*field);
        edit->setCursorPosition(0);
    }

    // The logo, with a copy in the temporary folder as the file it came from.
    imageFilePath.clear();
    m_logo.clear();
    m_logoFileName.clear();
    // fileName keeps only the last path part, so "a/b/logo.png" becomes "logo.png".
    const QString safeName = QFileInfo(r.logoFileName.trimmed()).fileName();
    // A logo is held only when both the name and the bytes are present. Otherwise nothing is held,
    // and store leaves the record's logo alone.
    if (!safeName.isEmpty() && safeName != QLatin1String("..") && !r.logo.isEmpty()) {
        m_logo = r.logo;
        m_logoFileName = safeName;
        const QString copy = QDir(AppFolders::TempFolder()).filePath(safeName);
        QFile f(copy);
        // imageFilePath is set only after the whole copy is written. If the write fails, the logo
        // is still shown and stored, but the path stays empty.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(r.logo) == r.logo.size())
            imageFilePath = copy;
    }
    showLogo();
    mmoSET_Rules->clear();
    mmoSET_Rules->setPlainText(r.rules);
}

void SettingsCompanyTab::store(SettingsRecord &r) const
{
    for (const auto &[edit, field] : fields())
        r.*field = edit->text();
    // With no logo held, the record keeps whatever logo the caller filled in.
    if (!m_logoFileName.isEmpty()) {
        r.logo = m_logo;
        r.logoFileName = m_logoFileName;
    }
    r.rules = mmoSET_Rules->toPlainText();
}

void SettingsCompanyTab::showLogo()
{
    QPixmap pm;
    if (!m_logo.isEmpty())
        pm.loadFromData(m_logo);
    // Covers both no logo and bytes that do not decode.
    if (pm.isNull()) {
        imgSET_Logo->setPixmap(QPixmap());
        imgSET_Logo->setText(QStringLiteral("بدون تصویر"));
        return;
    }
    // Scaled 6 px smaller each way to sit inside the dashed border. For example, a 512 × 256 logo
    // fits 174 × 134 as 174 × 87.
    imgSET_Logo->setPixmap(pm.scaled(imgSET_Logo->size() - QSize(6, 6), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool SettingsCompanyTab::takeLogo(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        TvxMessageBox::warn(this, notAPictureMessage());
        return false;
    }
    // Checked before readAll, so a large file is never read into memory.
    if (f.size() > kLogoBytes) {
        TvxMessageBox::warn(this, logoRefusedMessage());
        return false;
    }
    QByteArray bytes = f.readAll();
    // The size is read from the header first: a small file may still unpack into a huge picture.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The header may give no size, and then the file is refused as not a picture.
    if (!reader.canRead() || !size.isValid()) {
        TvxMessageBox::warn(this, notAPictureMessage());
        return false;
    }
    if (size.width() > kLogoSide || size.height() > kLogoSide) {
        TvxMessageBox::warn(this, logoRefusedMessage());
        return false;
    }
    // A full decode proves that the data, not just its header, is a picture.
    if (reader.read().isNull()) {
        TvxMessageBox::warn(this, notAPictureMessage());
        return false;
    }
    // The held logo changes only after every check has passed.
    m_logo = bytes;
    m_logoFileName = QFileInfo(file).fileName();
    imageFilePath = QFileInfo(file).absoluteFilePath();
    showLogo();
    emit logoChanged();
    return true;
}

void SettingsCompanyTab::logoAddClick()
{
    // Nothing happens if RoleCheck::mayChange refuses.
    if (!RoleCheck::mayChange(this))
        return;
    QFileDialog dialog(this, QStringLiteral("انتخاب نشان شرکت"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("تصویر (*.png *.jpg *.jpeg *.bmp *.gif)"));
    // m_lastFolder may be null or empty, and then the dialog keeps its own starting folder. It is
    // only read here.
    if (m_lastFolder && !m_lastFolder->isEmpty())
        dialog.setDirectory(*m_lastFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A refused file leaves the logo shown (and stored by the next save) as it was.
    takeLogo(dialog.selectedFiles().constFirst());
}
