#pragma once
#include "data/DatabaseSettings.h"

#include <QWidget>

class BackgroundTask;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TvxButton;

// The fields of the database's place: the engine (the program's own file or a PostgreSQL server),
// and the server's host, port, database, user and password, with a button that tries the typed
// server on a worker and says in Persian whether it answered. Shared by the settings tab and the
// dialog the login shows when the server cannot be reached.
class ServerSettingsForm : public QWidget
{
    Q_OBJECT
public:
    explicit ServerSettingsForm(QWidget *parent = nullptr);

    QComboBox *cbbDatabaseEngine;
    QLineEdit *edtServerHost;
    QSpinBox *edtServerPort;
    QLineEdit *edtServerDatabase, *edtServerUser, *edtServerPassword;
    TvxButton *btnTestConnection;
    QLabel *lblConnectionResult;

    void load(const DatabaseSettings &settings);
    // The settings as typed.
    DatabaseSettings settings() const;
    // Fields that may be changed; the test stays available.
    void setEditable(bool editable);
    // Hides the engine choice (the login's dialog is about the server alone).
    void showEngineChoice(bool show);
    bool isTesting() const;

    static QString engineCaption(DatabaseSettings::Engine engine);
    static QString testingText();

public slots:
    void testConnectionClick();

signals:
    // The test's outcome is shown: true when the server answered.
    void connectionTested(bool reached);

private:
    void engineChanged();
    BackgroundTask *m_test = nullptr;
    bool m_editable = true;
};
