/*
 * Builds a frameless right-to-left dialog with a red title bar (caption and close mark) above a
 * body widget that subclasses fill. The constructor makes the dialog the event filter of the bar,
 * the caption and the close mark. eventFilter then recolours the close mark on hover, drags the
 * window while the left button is held over any of the three, and rejects the dialog on a left
 * release inside the close mark. showEvent centres the dialog on the primary screen every time it
 * is shown. setTitle keeps the caption and the window title equal.
 */
#include "TvxDialog.h"
#include "common/Palette.h"
#include "AppLook.h"
#include "IconCaptionLabel.h"
#include "IconTable.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QString closeMarkStyle(const QColor &c)
{
    return QStringLiteral("color: %1; font-weight: bold; padding: 0 6px;").arg(c.name());
}
} // namespace

TvxDialog::TvxDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    // A type selector, so subclasses that name themselves keep the look.
    setStyleSheet(Palette::sheet(QStringLiteral("TvxDialog { background: %1; border: 1px solid @FieldBorder; }")).arg(AppLook::DialogBack.name()));

    auto *outer = new QVBoxLayout(this);
    // A one-pixel margin leaves the 1px border from the style sheet visible around the bar and the
    // body.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    FTitleBar = new QFrame(this);
    FTitleBar->setObjectName(QStringLiteral("FTitleBar"));
    FTitleBar->setFixedHeight(28);
    // The id selector limits the red background to the frame itself, so the labels inside it do
    // not inherit it.
    FTitleBar->setStyleSheet(QStringLiteral("#FTitleBar { background: %1; }").arg(AppLook::TitleRed.name()));
    auto *bar = new QHBoxLayout(FTitleBar);
    bar->setContentsMargins(8, 0, 4, 0);
    FFormCaption = new IconCaptionLabel(QString(), FTitleBar);
    FFormCaption->setObjectName(QStringLiteral("FFormCaption"));
    FFormCaption->setStyleSheet(QStringLiteral("color: white;"));
    FFormCaption->setFont(AppLook::font(13, true));
    // The close mark " X " is drawn as the icon set's cross, or stays the letter without the icons.
    const QString cross = QStringLiteral("\u2715");
    FClose = new IconCaptionLabel(IconTable::hasIcon(cross) ? cross : QStringLiteral(" X "), FTitleBar);
    FClose->setObjectName(QStringLiteral("FClose"));
    FClose->setStyleSheet(closeMarkStyle(AppLook::CloseMark));
    FClose->setCursor(Qt::PointingHandCursor);
    FClose->setToolTip(QStringLiteral("بستن"));
    // In right-to-left layout the first item sits at the right: title, then the close mark at the far left.
    bar->addWidget(FFormCaption, 1);
    bar->addWidget(FClose);
    outer->addWidget(FTitleBar);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    outer->addWidget(m_body, 1);

    // Filtering all three lets a press on the caption or the close mark start a drag, as a press
    // on the bar itself does.
    for (QWidget *w : {static_cast<QWidget *>(FTitleBar), static_cast<QWidget *>(FFormCaption),
                       static_cast<QWidget *>(FClose)})
        w->installEventFilter(this);
}

void TvxDialog::setTitle(const QString &title)
{
    FFormCaption->setText(title);
    setWindowTitle(title);
}

QString TvxDialog::title() const { return FFormCaption->text(); }

void TvxDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the dialog in the usable area, re-centring it even after an earlier drag. For
        // example, an area of 1920x1040 at the origin has centre (959,519), and a 400x300 dialog
        // has rect centre (199,149), so the dialog moves to (760,370).
        move(area.center() - rect().center());
    }
}

bool TvxDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == FClose)
            FClose->setStyleSheet(closeMarkStyle(Qt::white));
        break;
    case QEvent::Leave:
        if (watched == FClose)
            FClose->setStyleSheet(closeMarkStyle(AppLook::CloseMark));
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // Global coordinates are kept because the window moves under the pointer, and
            // positions local to the widget would shift with it.
            MouseDownPos = me->globalPosition().toPoint();
            DragEnabled = true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (DragEnabled) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint now = me->globalPosition().toPoint();
            // Only the step since the last move is applied, and then the anchor is updated. A
            // press at (500,300) followed by a move to (510,305) shifts the dialog by (10,5).
            move(pos() + (now - MouseDownPos));
            MouseDownPos = now;
        }
        break;
    case QEvent::MouseButtonRelease: {
        // Any release ends the drag, whichever watched widget gets it.
        DragEnabled = false;
        auto *me = static_cast<QMouseEvent *>(event);
        // The hit test uses the close mark's own coordinates, so pressing on the mark and
        // releasing outside it does not close the dialog.
        if (watched == FClose && me->button() == Qt::LeftButton && FClose->rect().contains(me->position().toPoint()))
            reject();
        break;
    }
    default:
        break;
    }
    // Every event is passed on to QDialog::eventFilter, so the labels and the bar still receive
    // what they handle.
    return QDialog::eventFilter(watched, event);
}
