#pragma once
#include "common/ui/TvxDialog.h"
#include "data/DatabaseCopy.h"

class BackgroundTask;
class QLabel;
class QProgressBar;
class ServerSettingsForm;
class TvxButton;

// "انتقال اطلاعات به سرور": copies the open SQLite file into an empty database on a PostgreSQL
// server, on a worker with progress and cancel, and reports the row counts and money sums checked
// on both sides. Nothing stays on the server when anything differs or fails. The file itself is
// never changed; afterwards the desk may be set to work on the server from its next start.
class TfrmMoveToServer : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmMoveToServer(QWidget *parent = nullptr);

    QLabel *lblMoveIntro;
    ServerSettingsForm *form;
    QProgressBar *pbMove;
    TvxButton *btnStartMove, *btnCancelMove, *btnCloseMove;
    QLabel *lblMoveResult;

    bool isMoving() const;

    static QString doneMessage();
    static QString switchQuestion();
    static QString switchedMessage();
    static QString onServerAlreadyMessage();
    static QString adminOnlyMessage();

    // Opens the dialog for the administrator while the program runs on its file; tells the others why not.
    static void open(QWidget *parent);

public slots:
    void startMoveClick();
    void cancelMoveClick();

protected:
    void reject() override;

private:
    void finished(int outcome, const QString &why);
    void setMoving(bool moving);

    BackgroundTask *m_task = nullptr;
    DatabaseCopy::Comparison m_checked;
};
