#pragma once
#include "common/ui/TvxDialog.h"
#include "data/DatabaseSettings.h"

class QLabel;
class ServerSettingsForm;
class TvxButton;

// Shown at start when the server the settings name cannot be reached: the reason, the server's
// fields to correct, and the ways on: try the server again with what is typed, go on with the
// program's own file for this run, or leave. The program never starts half-connected.
class TfrmServerConnect : public TvxDialog
{
    Q_OBJECT
public:
    enum Choice { Leave, TryAgain, UseLocalFile };

    TfrmServerConnect(const QString &reason, const DatabaseSettings &settings, QWidget *parent = nullptr);

    QLabel *lblServerProblem;
    ServerSettingsForm *form;
    TvxButton *btnTryServerAgain, *btnUseLocalFile, *btnLeaveProgram;

    Choice choice() const { return m_choice; }
    // The settings to open next: the typed server, or the program's file.
    DatabaseSettings chosenSettings() const;

    // Brings the program's database up, offering this dialog for as long as the server named by
    // the settings cannot be reached. False when the user leaves or another failure was told.
    // A server reached with corrected settings has them saved for the next start.
    static bool connectOrAsk(QWidget *parent = nullptr);

private:
    void tryAgainClick();
    Choice m_choice = Leave;
};
