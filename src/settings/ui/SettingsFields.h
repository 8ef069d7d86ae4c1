#pragma once
#include <QColor>
#include <QString>
#include <initializer_list>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TvxButton;

// The controls every settings tab is made of, with their one look.
namespace SettingsFields {
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 0);
QLabel *fieldLabel(QWidget *parent, const QString &text);
QPlainTextEdit *memo(QWidget *parent, const char *name, int height);
TvxButton *button(QWidget *parent, const char *name, const QString &caption, const QColor &colour, int height = 32);
QLabel *sectionTitle(QWidget *parent, const QString &text);
// Makes `page` scroll a white panel named `name`, as every tab shows its boxes; answers the panel.
QWidget *scrollingPanel(QScrollArea *page, const char *name);
// The grid of a tab's white panel, headed by its section title.
QGridLayout *titledGrid(QWidget *panel, const QString &title, int titleSpan, int hSpacing, int vSpacing);

// A text field with its label, for the tabs that put one field a row.
struct LabelledField {
    QLineEdit **edit;
    const char *name;
    QString label;
    int maxLength;
};
// Label at the leading edge, field beside it, one a row from `row` on; answers the next free row.
int addLabelledRows(QGridLayout *grid, QWidget *panel, std::initializer_list<LabelledField> fields, int row);
// A read-only box showing a chosen folder; a path reads left to right, its end at the right.
QLineEdit *folderBox(QWidget *panel, const char *name);
// A section of the SMS tab: its title and the check box that switches it on.
QCheckBox *switchedSection(QVBoxLayout *outer, QWidget *panel, const QString &title, const char *name, const QString &caption);
} // namespace SettingsFields
