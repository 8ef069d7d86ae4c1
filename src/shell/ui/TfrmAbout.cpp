/*
 * Builds the About screen once, in its constructor: six white boxes in a three-column grid inside
 * a scroll area. They hold the program text, the makers' text, the logo, the team with links, the
 * contact rows, and the version with the data folder. The local helpers box, paragraph and
 * addLinks create child widgets of the parent they are given. box hands back its inner column
 * through an out-parameter so that the caller can fill it.
 */
#include "TfrmAbout.h"
#include "common/Palette.h"
#include "ContactLinks.h"
#include "common/ui/AppLook.h"
#include "common/ui/AppPictures.h"
#include "common/ui/ScreenRegistry.h"
#include "data/AppFolders.h"
#include "data/AppInfo.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmAbout, "frmAbout");

namespace {
// Returns the frame and, through inner, the column that already holds the heading, so callers
// append below it. The id selector on the object name keeps the white background and border on the
// frame and off its labels.
QFrame *box(QWidget *parent, const QString &heading, QVBoxLayout **inner)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("aboutBox"));
    frame->setStyleSheet(Palette::sheet(QStringLiteral("#aboutBox { background: white; border: 1px solid @PanelBorder; }")));
    auto *layout = new QVBoxLayout(frame);
    auto *title = new QLabel(heading, frame);
    title->setFont(AppLook::font(15, true));
    title->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent; border-bottom: 1px solid @Line; padding-bottom: 4px;")));
    layout->addWidget(title);
    *inner = layout;
    return frame;
}

// Word wrap lets a long paragraph fold to the box width instead of widening its grid column.
QLabel *paragraph(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
    l->setFont(AppLook::font(13));
    return l;
}

void addLinks(QVBoxLayout *layout, QWidget *parent, const QList<QPair<QString, QString>> &rows)
{
    auto *grid = new QGridLayout;
    int r = 0;
    // Each pair becomes one grid row, with the label in column 0 and the value, possibly a
    // rich-text link, in column 1.
    for (const auto &[label, value] : rows) {
        grid->addWidget(new QLabel(label, parent), r, 0);
        auto *v = new QLabel(value, parent);
        // A click on a link opens it in the system handler, and TextBrowserInteraction also lets
        // the value take focus and be selected.
        v->setOpenExternalLinks(true);
        v->setTextInteractionFlags(Qt::TextBrowserInteraction);
        grid->addWidget(v, r++, 1);
    }
    // Label and value stay side by side; the room left over stays beyond the value.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
}
} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : ScreenFrame(QStringLiteral("ℹ درباره ما ..."), parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The boxes scroll on a low screen rather than clip their text, and on a wide one they keep
    // a readable width in the middle instead of stretching their lines across the screen.
    auto *outer = new QVBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(content());
    scroll->setObjectName(QStringLiteral("scrlAbout"));
    // The page takes the viewport's size, and scroll bars appear only when the boxes need more
    // room than that.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("pnlAbout"));
    scroll->setWidget(page);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *boxes = new QWidget(page);
    boxes->setObjectName(QStringLiteral("pnlAboutBoxes"));
    // With stretches of 1, 100 and 1, the boxes take nearly all the width up to 1280. On a page
    // 1600 wide, the remaining 320 go to the two stretches, 160 each, which keeps the boxes
    // centred.
    boxes->setMaximumWidth(1280);
    centre->addStretch(1);
    centre->addWidget(boxes, 100);
    centre->addStretch(1);
    auto *grid = new QGridLayout(boxes);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(8);

    // l is reused: each box call points it at that box's column before widgets are added.
    QVBoxLayout *l;
    QFrame *software = box(boxes, QStringLiteral("درباره نرم افزار"), &l);
    l->addWidget(paragraph(software,
        QStringLiteral("نرم افزار فروش اقساطی وانتور برای فروشگاه هایی ساخته شده است که کالا را به صورت اقساط ماهانه می فروشند. "
                       "مشتریان با ضامنین و مدارک، کالاها و موجودی انبار، فاکتورها با چک های ضمانت، جدول اقساط با سررسید شمسی، "
                       "دریافت اقساط با جریمه دیرکرد بر اساس فرمول های خود فروشگاه، یادآوری پیامکی، چاپ فاکتور، دفترچه اقساط "
                       "و صورتحساب مشتری، کاربران با سطح دسترسی و پشتیبان گیری همه در یک برنامه جمع شده اند.")));
    // The trailing stretch keeps the text at the top when a neighbour in the same grid row is
    // taller.
    l->addStretch(1);

    QFrame *company = box(boxes, QStringLiteral("ما را بیشتر بشناسید..."), &l);
    l->addWidget(paragraph(company,
        QStringLiteral("گروه نرم افزاری وانتور سال هاست برای کسب و کارهای کوچک و متوسط نرم افزارهای ساده، دقیق و قابل اعتماد "
                       "می سازد. هدف ما این است که صاحب فروشگاه بدون دغدغه، سال ها سوابق فروش و وصول اقساط خود را نگهداری کند.")));
    l->addStretch(1);

    QFrame *logoBox = box(boxes, QStringLiteral("نشان ما"), &l);
    auto *logo = new QLabel(logoBox);
    // The logo gets stretch 1, so it takes the box's spare height and stays centred in it.
    logo->setPixmap(AppPictures::logo(220, 56));
    logo->setAlignment(Qt::AlignCenter);
    l->addWidget(logo, 1);

    QFrame *team = box(boxes, QStringLiteral("تیم همکاری"), &l);
    l->addWidget(paragraph(team, QStringLiteral("طراحی و برنامه نویسی: گروه نرم افزاری وانتور")));
    addLinks(l, team,
             {{QStringLiteral("آدرس سایت :"), ContactLinks::anchor(ContactLinks::Site, ContactLinks::Site)},
              {QStringLiteral("ایمیل :"), ContactLinks::anchor(QStringLiteral("mailto:") + ContactLinks::Email, ContactLinks::Email)},
              {QStringLiteral("کانال آپدیت های جدید نرم افزار :"), ContactLinks::anchor(ContactLinks::Channel, ContactLinks::Channel)}});
    l->addStretch(1);

    QFrame *contact = box(boxes, QStringLiteral("تماس باما"), &l);
    addLinks(l, contact,
             {{QStringLiteral("آدرس :"), QStringLiteral("تهران، خیابان ولیعصر، کوچه نگار، پلاک 12")},
              {QStringLiteral("تلفن :"), QStringLiteral("021-88001234")},
              {QStringLiteral("تلفن همراه :"), QStringLiteral("0912-0001234")}});
    l->addStretch(1);

    // Which version runs and where it keeps the shop's data: what support asks first.
    QFrame *version = box(boxes, QStringLiteral("نسخه و محل اطلاعات"), &l);
    auto *versionRows = new QGridLayout;
    versionRows->addWidget(new QLabel(QStringLiteral("نسخه نرم افزار :"), version), 0, 0);
    auto *lblVersion = new QLabel(AppInfo::version(), version);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    versionRows->addWidget(lblVersion, 0, 1);
    versionRows->addWidget(new QLabel(QStringLiteral("محل اطلاعات :"), version), 1, 0);
    // Native separators show the folder as the platform writes it, for example with backslashes on
    // Windows.
    auto *lblDataFolder = new QLabel(QDir::toNativeSeparators(AppFolders::AppFolder()), version);
    lblDataFolder->setObjectName(QStringLiteral("lblDataFolder"));
    // The path is fixed left to right, so its separators and names keep their order whatever
    // direction the surrounding layout has.
    lblDataFolder->setLayoutDirection(Qt::LeftToRight);
    lblDataFolder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Mouse selection lets the path be copied.
    lblDataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRows->addWidget(lblDataFolder, 1, 1);
    // Label and value stay side by side, as in the boxes above.
    versionRows->setColumnStretch(2, 1);
    l->addLayout(versionRows);
    l->addWidget(paragraph(version, AppInfo::isInstalled()
                                        ? QStringLiteral("برنامه نصب شده است و اطلاعات هر کاربر در پوشه خود او نگهداری می شود.")
                                        : QStringLiteral("برنامه از پوشه خود اجرا می شود و اطلاعات کنار برنامه نگهداری می شود.")));
    l->addStretch(1);

    // Row 0 holds three single boxes, row 1 spreads the team box over columns 0 and 1 beside the
    // contact box, and row 2 gives the version box all three columns.
    grid->addWidget(software, 0, 0);
    grid->addWidget(company, 0, 1);
    grid->addWidget(logoBox, 0, 2);
    grid->addWidget(team, 1, 0, 1, 2);
    grid->addWidget(contact, 1, 2);
    grid->addWidget(version, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1); // boxes keep the height of what they hold
}
