#include "ScreenFrame.h"
#include "common/Palette.h"
#include "AppLook.h"
#include "IconCaptionLabel.h"
#include "ReadingOrderNavigator.h"
#include "TvxButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

ScreenFrame::ScreenFrame(const QString &title, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlScreenTitle"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(Palette::sheet(QStringLiteral("#pnlScreenTitle { background: white; border-bottom: 2px solid @Accent; }")));
    header->setFixedHeight(44);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 4, 12, 4);
    m_title = new IconCaptionLabel(title, header);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setFont(AppLook::font(16, true));
    m_title->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
    // Every title stands at the right of its row, also one that starts with a glyph that reads
    // left to right (which would otherwise pull it to the left, beside the back button).
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_back = new TvxButton(QStringLiteral("بازگشت"), header);
    m_back->setObjectName(QStringLiteral("btnBack"));
    m_back->Flat = true;
    m_back->Color = Qt::white;
    m_back->TextColor = AppLook::TextGrey;
    m_back->HotColor = AppLook::TitleRed;
    m_back->HotTextColor = Qt::white;
    m_back->LeftLabelAppearance.Visible = false;
    m_back->setMinimumWidth(100);
    row->addWidget(m_title, 1);
    row->addWidget(m_back);
    layout->addWidget(header);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    layout->addWidget(m_content, 1);
    connect(m_back, &TvxButton::clicked, this, [this] { backClick(); });
    m_navigator = new ReadingOrderNavigator(this);
}

void ScreenFrame::closeScreen() { deleteLater(); }

void ScreenFrame::backClick() { closeScreen(); }

QAbstractButton *ScreenFrame::leaveButton() const
{
    // Pages of one screen may each have their own back button; only the one of the page in front is shown.
    const auto leaves = [](const QAbstractButton *b) {
        const QString name = b->objectName();
        const QString text = b->text().trimmed();
        return name == QLatin1String("btnBack") || name == QLatin1String("btnClose") || name == QLatin1String("btnExit") ||
               name.endsWith(QLatin1String("_Close")) || text == QStringLiteral("بازگشت") || text == QStringLiteral("خروج");
    };
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->window() == window() && leaves(b))
            return b;
    return nullptr;
}

void ScreenFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QAbstractButton *leave = leaveButton())
            leave->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScreenFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A screen opens ready for typing: its first field, not the back button, holds the focus.
    QTimer::singleShot(0, this, [this] {
        QWidget *focused = QApplication::focusWidget();
        if (focused && focused != m_back && isAncestorOf(focused))
            return;
        const QList<QWidget *> fields = m_navigator->order(ReadingOrderNavigator::Stops::Fields);
        if (!fields.isEmpty())
            fields.first()->setFocus(Qt::OtherFocusReason);
    });
}
