/*
 * Builds the message dialog once with all four mode pictures, the message label and two buttons;
 * setup() then fills in the texts and shows only the picture and buttons a call asks for. OK
 * accepts the dialog and the second button rejects it, so the caller reads the choice from the
 * dialog's result.
 */
#include "TFvxMessageForm.h"
#include "common/Palette.h"
#include "AppLook.h"
#include "AppPictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each picture starts hidden, and setup() shows at most one; its 98-pixel height matches the
// message's minimum height.
QLabel *iconLabel(QWidget *parent, const char *name, AppPictures::Icon icon)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(75, 98);
    l->setPixmap(AppPictures::messageIcon(icon));
    l->hide();
    return l;
}

// Every tool button gets the same 100 by 30 size, whatever its text.
QPushButton *toolButton(QWidget *parent, const char *name, const QString &style)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(100, 30);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(style);
    return b;
}
} // namespace

TFvxMessageForm::TFvxMessageForm(QWidget *parent) : TvxDialog(parent)
{
    setObjectName(QStringLiteral("TFvxMessageForm"));
    // Only the width is fixed; the height grows from 180 with the wrapped message when setup()
    // resizes the dialog.
    setFixedWidth(404);
    setMinimumHeight(180);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *content = new QWidget(body());
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(10, 6, 10, 6);
    FConfirmIcon = iconLabel(content, "FConfirmIcon", AppPictures::Icon::Confirm);
    FHelpIcon = iconLabel(content, "FHelpIcon", AppPictures::Icon::Help);
    FInfoIcon = iconLabel(content, "FInfoIcon", AppPictures::Icon::Info);
    FWarningIcon = iconLabel(content, "FWarningIcon", AppPictures::Icon::Warning);
    // Hidden pictures take no room in the row, so the one shown sits beside the message, aligned
    // to its top.
    for (QLabel *icon : {FConfirmIcon, FHelpIcon, FInfoIcon, FWarningIcon})
        row->addWidget(icon, 0, Qt::AlignTop);
    FMessage = new QLabel(content);
    FMessage->setObjectName(QStringLiteral("FMessage"));
    FMessage->setWordWrap(true);
    FMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FMessage->setStyleSheet(Palette::sheet(QStringLiteral("color: @TextSoft;")));
    FMessage->setFont(AppLook::font(13));
    FMessage->setMinimumHeight(98);
    row->addWidget(FMessage, 1);
    layout->addWidget(content, 1);

    FToolBar = new QWidget(body());
    FToolBar->setObjectName(QStringLiteral("FToolBar"));
    FToolBar->setFixedHeight(40);
    FToolBar->setAttribute(Qt::WA_StyledBackground);
    FToolBar->setStyleSheet(Palette::sheet(QStringLiteral("#FToolBar { background: @Divider; }")));
    auto *tools = new QHBoxLayout(FToolBar);
    tools->setContentsMargins(10, 5, 10, 5);
    FOK = toolButton(FToolBar, "FOK",
                     Palette::sheet(QStringLiteral("QPushButton { background: @Accent; color: white; border: none; }"
                                    "QPushButton:hover { background: @AccentDark; }")));
    FAbort = toolButton(FToolBar, "FAbort",
                        Palette::sheet(QStringLiteral("QPushButton { background: white; color: @Text; border: 1px solid @FieldBorder; }"
                                       "QPushButton:hover { background: @ReadOnly; }")));
    // Right to left: OK at the right edge, the second button at the left edge.
    tools->addWidget(FOK);
    // The stretch pushes the two buttons to opposite ends of the bar; when one is hidden, the
    // other stays at its end.
    tools->addStretch(1);
    tools->addWidget(FAbort);
    layout->addWidget(FToolBar);

    connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FAbort, &QPushButton::clicked, this, &QDialog::reject);
}

void TFvxMessageForm::setup(const QString &title, TMessageMode mode, const QString &message, const QString &okText,
                            const QString &abortText)
{
    setTitle(title);
    FMessage->setText(message);
    FOK->setText(okText);
    // A button text of only spaces counts as blank and hides that button, so an abort text of "  "
    // leaves a dialog with OK alone.
    FOK->setVisible(!okText.trimmed().isEmpty());
    FAbort->setText(abortText);
    FAbort->setVisible(!abortText.trimmed().isEmpty());
    // maNone matches none of these, so no picture is shown and the message takes the row's width.
    FConfirmIcon->setVisible(mode == maConfirm);
    FHelpIcon->setVisible(mode == maHelp);
    FInfoIcon->setVisible(mode == maInfo);
    FWarningIcon->setVisible(mode == maWarning);
    if (FOK->isVisible())
        FOK->setDefault(true);
    // Recomputes the size for the new message; with the width fixed, only the height changes.
    adjustSize();
}
