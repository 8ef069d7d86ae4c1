#pragma once
#include "masterdata/SaveOutcome.h"

#include <QList>
#include <QString>
#include <functional>

class GridFindBar;
class KeyedTableModel;
class QHBoxLayout;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;
class TvxButton;

// Shared pieces of the master-data screens: list grids, tool buttons, field captions.
class MasterGrid
{
public:
    // A read-only list grid over `model`: whole-row selection, fixed row heights, the given column
    // widths (0 hides a column), the common look. headerHeight 0 keeps the default.
    static void setup(QTableView *grid, QAbstractItemModel *model, const QList<int> &widths, int rowHeight,
                      int headerHeight = 0);
    // The row of the current cell, or -1.
    static int currentRow(const QTableView *grid);
    static void selectRow(QTableView *grid, int row);

    // A tool button of a screen; a glyph, when given, is drawn in a red label at the button's side.
    static TvxButton *button(QWidget *parent, const char *objectName, const QString &caption,
                             const QString &glyph = QString());
    // A row of buttons from the leading edge, the rest of the row left empty.
    static QHBoxLayout *buttonRow(const QList<TvxButton *> &buttons);
    // The caption of a field.
    static QLabel *caption(QWidget *parent, const QString &text);
    // A field that only shows a value, with the read-only look.
    // A one-line field of a form, its text from the right edge.
    static QLineEdit *field(QWidget *parent, const char *objectName, int minWidth);
    static QLineEdit *readOnlyField(QWidget *parent, const char *objectName, int minWidth);
    // The red title of an edit panel.
    static QLabel *panelTitle(QWidget *parent, const QString &text);
    // Makes current the first row whose sort value (its code) is `value`.
    static void selectRowWithCode(QTableView *grid, KeyedTableModel *model, qint64 code);
    // Reads the list again and makes current the row of the record that was current, or the first
    // row when that record is gone; a failed read is shown to the user over `owner`.
    static void reloadKeepingCurrent(QWidget *owner, QTableView *grid, KeyedTableModel *model);
    // Lets the find bar search the model on its worker, after each pause in typing.
    static void attachFindBar(GridFindBar *bar, KeyedTableModel *model);

    // Whether an add panel may open: not while it is already open (the warning names what the
    // user is doing), and never for a user who may only look.
    static bool mayOpenAddPanel(QWidget *owner, bool panelShown, bool editing, const QString &editingText,
                                const QString &addingText);
    // Warns when a store refused a save; true when it did.
    static bool tellRefusedSave(QWidget *owner, SaveOutcome outcome, const QString &invalidCodeText,
                                const QString &duplicateCodeText);

    struct DeleteSteps {
        QString inUseText;                          // the record is referred to: not deleted
        QString confirmText;                        // the question before deleting
        std::function<bool(const QString &)> inUse; // code of the current row
        std::function<void(const QString &)> remove;
    };
    // Deletes the record of the grid's current row: administrators only, never a record in use,
    // only after the user confirms. The row leaves the grid without the list being read again.
    static void deleteCurrentRow(QWidget *owner, QTableView *grid, KeyedTableModel *model, int codeColumn,
                                 const DeleteSteps &steps);

    // Whether printing may go on: when the settings were never saved, warns, offers the settings
    // screen and answers false.
    static bool settingsReadyForPrinting(QWidget *owner);
};
