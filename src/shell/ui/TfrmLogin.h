#pragma once
#include "shell/RememberedUser.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QFrame;
class TvxButton;

// The full-screen login. Opening it prepares the folders and opens the database (creating it
// when missing); a successful login sets the session and closes it with the OK result.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // Shows the login modally; true when a user logged in.
    static bool Execute(QWidget *parent = nullptr);

    bool databaseReady() const { return m_databaseReady; }
    QString databaseError() const { return m_databaseError; }

    QLineEdit *edtUSER_ID;
    QLineEdit *edtUSER_Password;
    TvxButton *btnLogin;
    QLabel *lblUSER_Name;
    QLabel *lblUSER_Email;
    QLabel *imgUSER_Photo;
    QLabel *lblNewUser;
    QLabel *lblClose;

    // Remembered user while the dialog is open.
    RememberedUser remembered;

public slots:
    void btnLoginClick();
    void newUserClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadRememberedUser();
    void showRemembered(bool show);
    void placeParts();
    void checkWelcome();

    QLabel *m_background;
    QLabel *m_logo;
    QFrame *m_panel;
    QFrame *m_footer;
    QTimer m_welcomeTimer;
    bool m_databaseReady = false;
    QString m_databaseError;
};
