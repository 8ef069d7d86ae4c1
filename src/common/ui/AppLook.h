#pragma once
#include "common/Palette.h"

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

// The program's look: the embedded Persian font, right-to-left layout, and the palette's colours
// under the names the widgets have always used.
class AppLook
{
public:
    // Loads the embedded fonts and sets the application's font, direction and palette.
    static void install(QApplication &app);
    // Loads Qt's Persian translations for its own dialogs; false when they are not installed.
    static bool installQtTranslations(QApplication &app);
    static QString fontFamily();
    // A font of the program's family, `pixels` high.
    static QFont font(int pixels, bool bold = false);
    // Gives a text field the look of one that cannot be typed into (grey, flat), or its usual look back.
    static void setReadOnlyLook(QWidget *field, bool readOnly);

    static constexpr QColor TitleRed = Palette::Accent;
    static constexpr QColor CloseMark = Palette::CloseMark;
    static constexpr QColor DialogBack = Palette::DialogBack;
    static constexpr QColor WindowBack = Palette::Line;
    static constexpr QColor TextGrey = Palette::Text;
    static constexpr QColor SoftRed = Palette::SoftRed;
    static constexpr QColor Green = Palette::Green;
    static constexpr QColor Blue = Palette::Blue;
};
