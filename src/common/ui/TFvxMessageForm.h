#pragma once
#include "TMessageMode.h"
#include "TvxDialog.h"

class QLabel;
class QPushButton;

// The dialog of the message box: the mode's picture, the wrapped message and up to two buttons.
class TFvxMessageForm : public TvxDialog
{
    Q_OBJECT
public:
    explicit TFvxMessageForm(QWidget *parent = nullptr);
    void setup(const QString &title, TMessageMode mode, const QString &message, const QString &okText,
               const QString &abortText);

    QLabel *FConfirmIcon, *FHelpIcon, *FInfoIcon, *FWarningIcon;
    QLabel *FMessage;
    QWidget *FToolBar;
    QPushButton *FOK, *FAbort;
};
