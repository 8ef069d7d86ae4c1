#pragma once
#include "common/EditMode.h"

#include <QWidget>

class GridFindBar;
class KeyedTableModel;
class QLineEdit;
class QScrollArea;
class QTableView;
class TvxButton;

// The groups tab of the base-data screen: the list of article groups and its edit panel.
class ChangeTracker;

class TabArticleGroups : public QWidget
{
    Q_OBJECT
public:
    explicit TabArticleGroups(QWidget *parent = nullptr);

    // Reads the list again and clears (and hides) the edit panel.
    void reload();
    // The edit panel is open with something typed that is not stored yet.
    bool hasUnsavedEntry() const;

    QTableView *sgArticleGroups;
    GridFindBar *findBar;
    TvxButton *btnArticleGroups_Add, *btnArticleGroups_Edit, *btnArticleGroups_Delete, *btnArticleGroups_Search;
    QScrollArea *scrlbxArticleGroups;
    QLineEdit *edtARTG_Code, *edtARTG_Name;
    TvxButton *btnArticleGroups_Save, *btnArticleGroups_Abort;
    // Code of the group loaded by the edit action; the record an update replaces.
    QString FARTG_Code;

    KeyedTableModel *model() const { return m_model; }
    // Whether the edit panel adds (emNew) or edits (emEdit) a record; emNew again once the panel closes.
    TEditMode editMode() const { return m_editMode; }

public slots:
    void addClick();
    void editClick();
    void deleteClick();
    void saveClick();
    void abortClick();

private:
    void clearPanel();
    void setPanelReadOnly(bool readOnly);
    QString currentCode() const;
    KeyedTableModel *m_model;
    TEditMode m_editMode = emNew;
    ChangeTracker *m_entryChanges = nullptr;
};
