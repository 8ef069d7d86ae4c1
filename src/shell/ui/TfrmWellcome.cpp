/*
 * Builds a fixed-size welcome dialog inside body(): a column of word-wrapped text labels, a drawn
 * sketch of the login panel between them, a two-column grid of contact links and one button at the
 * bottom that accepts the dialog. All content is laid out once in the constructor. The dialog
 * keeps no state beyond btnOK, which a caller can reach to connect to or to click.
 */
#include "TfrmWellcome.h"
#include "common/Palette.h"
#include "ContactLinks.h"
#include "common/ui/AppLook.h"
#include "common/ui/AppPictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWellcome::TfrmWellcome(QWidget *parent) : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmWellcome"));
    setFixedSize(432, 582);
    setTitle(QStringLiteral("از اینکه نرم افزار ما رو انتخاب کردید، تبریک می گوییم!"));

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setSpacing(6);
    // The lambda captures layout by reference and appends each label as it is called, so the order
    // of the text() calls is the top-to-bottom order on screen. It returns the label so a caller
    // can restyle it, as the accent heading below does; that later setStyleSheet replaces the
    // @Text colour sheet.
    auto text = [&](const QString &t, bool bold = false) {
        auto *l = new QLabel(t, body());
        l->setWordWrap(true);
        l->setFont(AppLook::font(13, bold));
        l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
        layout->addWidget(l);
        return l;
    };
    text(QStringLiteral("دوست عزیز سلام؛"), true);
    text(QStringLiteral("از اینکه ما را قابل دانسته و نرم افزار را دانلود نموده اید بسیار خوشحالیم."));
    text(QStringLiteral("جهت استفاده از این نرم افزار، شما می بایست یک نام کاربری و رمز عبور در قسمت مشخص شده در تصویر زیر معرفی نمایید. "));
    auto *picture = new QLabel(body());
    picture->setObjectName(QStringLiteral("imgLoginPanel"));
    picture->setPixmap(AppPictures::loginPanelSketch(360, 110));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    text(QStringLiteral("این نام کاربری و رمز عبور به عنوان نام کاربری مدیریت این نرم افزار معرفی خواهد شد."));
    text(QStringLiteral("توجه داشته باشید:"), true)->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    text(QStringLiteral("- نام کاربری حتما باید از حروف انگلیسی باشد."));
    text(QStringLiteral("- این نام کاربری و رمز عبور به عنوان مدیر معرفی خواهد شد. آن را فراموش نکنید."));
    text(QStringLiteral("در صورت بروز هرگونه مشکل، می توانید از طریق پل های ارتباطی ذیل با ما در تماس باشید."));

    auto *contacts = new QGridLayout;
    const QList<QPair<QString, QString>> links = {
        {QStringLiteral("آدرس سایت :"), ContactLinks::anchor(ContactLinks::Site, ContactLinks::Site)},
        {QStringLiteral("ایمیل :"), ContactLinks::anchor(QStringLiteral("mailto:") + ContactLinks::Email, ContactLinks::Email)},
        {QStringLiteral("کانال آپدیت های جدید:"), ContactLinks::anchor(ContactLinks::Channel, ContactLinks::Channel)}};
    int r = 0;
    // Each pair becomes one grid row with its caption in column 0 and its anchor in column 1. r++
    // advances only after the second widget, so the three links fill rows 0, 1 and 2.
    for (const auto &[label, link] : links) {
        contacts->addWidget(new QLabel(label, body()), r, 0);
        auto *l = new QLabel(link, body());
        l->setOpenExternalLinks(true);
        // This keeps each link's text laid out left to right, whatever direction the rest of the
        // dialog uses.
        l->setLayoutDirection(Qt::LeftToRight);
        contacts->addWidget(l, r++, 1);
    }
    // Only the link column takes spare width, so the captions stay at their natural size.
    contacts->setColumnStretch(1, 1);
    layout->addLayout(contacts);
    // The stretch takes the leftover height of the fixed 582-pixel dialog, which pushes the button
    // to the bottom.
    layout->addStretch(1);

    btnOK = new QPushButton(QStringLiteral("متوجه شدم!"), body());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedHeight(32);
    btnOK->setStyleSheet(Palette::sheet(QStringLiteral("QPushButton { background: @Accent; color: white; border: none; }"
                                        "QPushButton:hover { background: @AccentDark; }")));
    layout->addWidget(btnOK);
    // accept() closes the dialog with the Accepted result.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}
