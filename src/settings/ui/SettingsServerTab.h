#pragma once
#include <QScrollArea>

class QLabel;
class ServerSettingsForm;
class TvxButton;

// The settings tab of where the data lives ("سرور پایگاه داده"): the program's own file or a
// PostgreSQL server several desks share. Kept in Database.ini (DatabaseSettings), not in the
// settings row, so it is saved by its own button; a change takes effect at the next start. Only
// the administrator may change it.
class SettingsServerTab : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsServerTab(QWidget *parent = nullptr);

    ServerSettingsForm *form;
    TvxButton *btnSaveServer;
    QLabel *lblServerNote;

    static QString savedMessage();
    static QString incompleteMessage();
    static QString adminOnlyMessage();

public slots:
    void loadServerSettings();
    void saveServerClick();
};
