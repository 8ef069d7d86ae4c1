#pragma once
#include "common/ui/TvxDialog.h"

class QPushButton;

// Shown once, after this run created the database: how the first login makes the administrator.
class TfrmWellcome : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmWellcome(QWidget *parent = nullptr);
    QPushButton *btnOK;
};
