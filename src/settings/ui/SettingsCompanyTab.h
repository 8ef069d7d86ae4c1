#pragma once
#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <QScrollArea>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TvxButton;

// The settings tab of the shop's particulars: name, codes, address and contacts, the logo (a
// picture of at most 512 x 512 pixels and 204800 bytes) and the rules printed on the booklets.
class SettingsCompanyTab : public QScrollArea
{
    Q_OBJECT
public:
    // `lastFolder`: where the settings screen's file choosers start, shared by its tabs.
    explicit SettingsCompanyTab(QString *lastFolder, QWidget *parent = nullptr);

    void load(const SettingsRecord &r);
    // Writes this tab's part into `r`.
    void store(SettingsRecord &r) const;

    QLineEdit *edtSET_Co_Name, *edtCUST_Agency_Code, *edtCUST_Manag_Name, *edtSET_Eco_Code, *edtSET_Co_No;
    QLineEdit *edtSET_State, *edtSET_City, *edtSET_Post, *edtSET_Address;
    QLineEdit *edtSET_Tel, *edtSET_Fax, *edtSET_Mobile, *edtSET_Telegram, *edtSET_Email, *edtSET_Web, *edtSET_Comment;
    QLabel *imgSET_Logo;
    TvxButton *btnSET_Logo_Add;
    QPlainTextEdit *mmoSET_Rules;

    // Full path of the logo file shown (empty: none).
    QString imageFilePath;

    static QString logoRefusedMessage();
    static QString notAPictureMessage();

public slots:
    void logoAddClick();

signals:
    // A new logo was taken: the screen holds a change to store.
    void logoChanged();

private:
    QList<QPair<QLineEdit *, QString SettingsRecord::*>> fields() const;
    bool takeLogo(const QString &file);
    void showLogo();

    QString *m_lastFolder;
    // The logo that the next save stores (read when it was chosen or loaded).
    QByteArray m_logo;
    QString m_logoFileName;
};
