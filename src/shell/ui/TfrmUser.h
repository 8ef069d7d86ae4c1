#pragma once
#include "common/ui/ScreenFrame.h"
#include "common/EditMode.h"

#include <QByteArray>
#include <QPixmap>
#include <functional>

class ChangeTracker;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTableWidget;
class TvxButton;

// The users screen: the administrator adds, edits and deletes the rows of table Users.
class TfrmUser : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmUser(QWidget *parent = nullptr);

    // Columns of sgUsers.
    enum Column {
        colPhoto = 0, colID, colEmail, colName, colFamily, colPassword, colSendPassword, colRoll, colRollName,
        colPhotoFileName, colNo, ColumnCount
    };
    static QString rollListName(const QString &roll); // name of a role in the list ("" for an unknown one)

    QScrollArea *pnlScroll;
    QFrame *pnlUserData;
    QLabel *lblUSER_ID, *lblUSER_Email, *lblUSER_Password, *lblUSER_RePassword, *lblUSER_Name, *lblUSER_Family,
        *lblUSER_Roll, *lblUSER_Photo, *lblPasswordHint, *lblPhotoNote;
    QLineEdit *edtUSER_ID, *edtUSER_Email, *edtUSER_Password, *edtUSER_RePassword, *edtUSER_Name, *edtUSER_Family;
    QComboBox *cmbUSER_Roll;
    QLabel *imgUSER_Photo;
    TvxButton *btnInsertImage;
    TvxButton *btnSave;
    QTableWidget *sgUsers;
    TvxButton *btnEdit;
    TvxButton *btnDelete;

    // The user being edited, the number the next save writes and the photo file it stores.
    QString USERID;
    qint64 USERNo = 0;
    QString ImageFilePath;

    // Whether the entry panel adds (emNew) or edits (emEdit) a user.
    TEditMode editMode() const { return m_mode; }

    // Asks for a picture file; tests and previews replace it.
    std::function<QString(QWidget *)> pickImageFile;

public slots:
    void loadList();
    void btnSaveClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnInsertImageClick();
    void resetPanel();

protected:
    // Back: asks to store the entry panel first when something was typed into it.
    void backClick() override;

private:
    void setMode(TEditMode mode);
    void showPhoto(const QPixmap &photo);
    void markLabel(QLabel *label, bool required);
    bool userExistsElsewhere(const QString &loginName) const;

    TEditMode m_mode = emNew;
    ChangeTracker *m_changes = nullptr; // the entry panel since it was emptied or filled from the list
    QByteArray m_photoBytes;   // the newly chosen photo, empty when none was chosen
    QString m_photoFileName;   // its name without folder
    QPixmap m_keptPhoto;       // the stored photo of the user being edited
};
