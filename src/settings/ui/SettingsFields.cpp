/*
 * Holds the builders that give every settings tab the same controls and look: text fields, labels,
 * memos, buttons, section titles, the white scrolling panel and its titled grid. A tab calls
 * scrollingPanel first, then titledGrid on the panel it returns, and then places rows from grid
 * row 1. Colours are written as @ names inside style sheets, which Palette::sheet resolves.
 */
#include "SettingsFields.h"
#include "common/Palette.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace SettingsFields {

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Fixed at 28 px, the height given to the spin boxes beside these fields.
    e->setFixedHeight(28);
    // Numbers typed into a right-to-left form stay at its leading edge too.
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (maxLength > 0)
        e->setMaxLength(maxLength); // the width of its column
    e->setStyleSheet(Palette::sheet(QStringLiteral("QLineEdit { border: 1px solid @FieldBorder; padding: 0 6px; background: white; }"
                                    "QLineEdit:focus { border: 1px solid @Accent; }"
                                    "QLineEdit:disabled, QLineEdit:read-only { background: @ReadOnly; }")));
    return e;
}

QLabel *fieldLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Label;")));
    return l;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int height)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setFixedHeight(height);
    // Tab moves the focus instead of typing a tab character.
    m->setTabChangesFocus(true);
    // New text starts right-aligned and right to left, in line with the Persian form.
    QTextOption rtl(Qt::AlignRight | Qt::AlignAbsolute);
    rtl.setTextDirection(Qt::RightToLeft);
    m->document()->setDefaultTextOption(rtl);
    m->setStyleSheet(Palette::sheet(QStringLiteral("QPlainTextEdit { border: 1px solid @FieldBorder; background: white; }"
                                    "QPlainTextEdit:focus { border: 1px solid @Accent; }"
                                    "QPlainTextEdit:disabled { background: @ReadOnly; }")));
    return m;
}

TvxButton *button(QWidget *parent, const char *name, const QString &caption, const QColor &colour, int height)
{
    return TvxButton::filled(parent, name, caption, colour, height);
}

QLabel *sectionTitle(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFont(AppLook::font(15, true));
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent; border-bottom: 1px solid @Line; padding-bottom: 4px;")));
    return l;
}

QWidget *scrollingPanel(QScrollArea *page, const char *name)
{
    // A resizable widget lets the panel grow with the viewport, so its white fills the whole page.
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget below makes the scroll area its owner.
    auto *inner = new QFrame;
    inner->setObjectName(QLatin1String(name));
    // The selector is tied to the object name, so the white background does not pass on to the
    // child widgets.
    inner->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(QLatin1String(name)));
    page->setWidget(inner);
    return inner;
}

QGridLayout *titledGrid(QWidget *panel, const QString &title, int titleSpan, int hSpacing, int vSpacing)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(hSpacing);
    grid->setVerticalSpacing(vSpacing);
    // The title takes row 0, so callers place their rows from row 1.
    grid->addWidget(sectionTitle(panel, title), 0, 0, 1, titleSpan);
    return grid;
}

int addLabelledRows(QGridLayout *grid, QWidget *panel, std::initializer_list<LabelledField> fields, int row)
{
    for (const LabelledField &f : fields) {
        *f.edit = lineEdit(panel, f.name, f.maxLength);
        grid->addWidget(fieldLabel(panel, f.label), row, 0);
        // Post-increment: starting at row 1, five fields fill rows 1 to 5 and the function returns
        // 6.
        grid->addWidget(*f.edit, row++, 1);
    }
    return row;
}

QLineEdit *folderBox(QWidget *panel, const char *name)
{
    // No maximum length; a folder path is not limited.
    QLineEdit *e = lineEdit(panel, name);
    e->setReadOnly(true);
    e->setLayoutDirection(Qt::LeftToRight);
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return e;
}

QCheckBox *switchedSection(QVBoxLayout *outer, QWidget *panel, const QString &title, const char *name, const QString &caption)
{
    outer->addWidget(sectionTitle(panel, title));
    auto *box = new QCheckBox(caption, panel);
    box->setObjectName(QLatin1String(name));
    outer->addWidget(box);
    return box;
}
} // namespace SettingsFields
