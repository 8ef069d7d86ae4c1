#pragma once
#include "common/EditMode.h"

#include <QByteArray>
#include <QWidget>
#include <functional>

class GridFindBar;
class KeyedTableModel;
class QComboBox;
class QDoubleSpinBox;
class ChangeTracker;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTableView;
class TvxButton;

// The articles tab of the base-data screen: the list of goods and services and its edit panel.
class TabArticles : public QWidget
{
    Q_OBJECT
public:
    explicit TabArticles(QWidget *parent = nullptr);

    // Reads the list and the group lists again; clears and hides the edit panel.
    void reload();
    // The edit panel is open with something typed or chosen that is not stored yet.
    bool hasUnsavedEntry() const;

    QTableView *sgArticles;
    GridFindBar *findBar;
    TvxButton *btnArticles_Insert, *btnArticles_Edit, *btnArticles_Delete, *btnArticles_Search, *btnArticles_Print;
    QScrollArea *scrlbxArticles;
    QLineEdit *edtART_Code, *edtART_Name, *edtART_Scale;
    QComboBox *cbbART_ARTG_Name, *cbbART_ARTG_Code;
    QPlainTextEdit *mmoART_Description;
    QDoubleSpinBox *edtART_Fee;
    QLabel *imgART_Image;
    TvxButton *btnART_Image_Add, *btnArticles_Add, *btnArticles_Abort;

    // Code of the article loaded by the edit action; the record an update replaces.
    QString FART_Code;
    // Full path of the picture file chosen for the next save; empty when none was chosen now.
    QString FImageFilePath;
    // The picture the next save stores (the chosen file's bytes, or the loaded article's own).
    QByteArray imageBytes() const { return m_imageBytes; }
    QString imageFileName() const { return m_imageFileName; }

    // Asks for a picture file; empty when cancelled. Tests replace it.
    std::function<QString()> chooseImageFile;
    static constexpr qint64 MaxImageBytes = 204800;

    KeyedTableModel *model() const { return m_model; }
    // Whether the edit panel adds (emNew) or edits (emEdit) a record; emNew again once the panel closes.
    TEditMode editMode() const { return m_editMode; }

public slots:
    void insertClick();
    void editClick();
    void deleteClick();
    void saveClick();
    void abortClick();
    void imageAddClick();
    void printClick();

private:
    void clearPanel();
    void loadGroupLists();
    void setPanelReadOnly(bool readOnly);
    void showImage(const QByteArray &bytes);
    QString currentCode() const;
    KeyedTableModel *m_model;
    TEditMode m_editMode = emNew;
    QByteArray m_imageBytes;
    QString m_imageFileName;
    ChangeTracker *m_entryChanges = nullptr;
};
