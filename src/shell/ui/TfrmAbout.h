#pragma once
#include "common/ui/ScreenFrame.h"

// Information about the program and its makers.
class TfrmAbout : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};
