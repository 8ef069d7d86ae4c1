#pragma once
#include <QPixmap>

// The program's pictures, drawn at run time so that no binary files need to travel with it.
class AppPictures
{
public:
    static QPixmap logo(int width = 200, int height = 50);
    // The logo's mark alone, without its words, for a narrow header.
    static QPixmap logoMark(int side);
    static QPixmap loginBackground(int width, int height);
    static QPixmap defaultUserPhoto(int size = 78);
    enum class Icon { Confirm, Help, Info, Warning };
    static QPixmap messageIcon(Icon icon, int width = 75, int height = 98);
    // A sketch of the login panel for the welcome dialog.
    static QPixmap loginPanelSketch(int width, int height);
};
