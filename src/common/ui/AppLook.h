#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

// The program's look: the embedded Persian font, right-to-left layout and the shared colours.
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

    static inline const QColor TitleRed{0xE2, 0x00, 0x1A};
    static inline const QColor CloseMark{0xFF, 0xA6, 0xB1};
    static inline const QColor DialogBack{0xF5, 0xF5, 0xF5};
    static inline const QColor WindowBack{0xEF, 0xEF, 0xEF};
    static inline const QColor TextGrey{0x4B, 0x4B, 0x4B};
    static inline const QColor SoftRed{0xFF, 0x80, 0x8F};
    static inline const QColor Green{0x5C, 0xB8, 0x5C};
    static inline const QColor Blue{0x33, 0x7A, 0xB7};
};
