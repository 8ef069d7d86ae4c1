#pragma once
#include <QColor>
#include <QString>

// The program's colours, in one place. Widgets take them as QColor, and style sheets name them
// as "@name" and pass through Palette::sheet(), so a colour is changed here for every screen.
namespace Palette {
inline constexpr QColor Accent{0xE2, 0x00, 0x1A};     // titles, focus frames, the selected tab
inline constexpr QColor AccentDark{0xC0, 0x00, 0x16}; // an accent button pressed
inline constexpr QColor AccentWash{0xFD, 0xEC, 0xEE}; // a light red panel
inline constexpr QColor AccentPale{0xF0, 0xD0, 0xD4}; // a light red frame
inline constexpr QColor SoftRed{0xFF, 0x80, 0x8F};
inline constexpr QColor CloseMark{0xFF, 0xA6, 0xB1}; // the close mark of a dialog's title
inline constexpr QColor Maroon{0x80, 0x00, 0x00};
inline constexpr QColor Green{0x5C, 0xB8, 0x5C};     // save buttons
inline constexpr QColor Blue{0x33, 0x7A, 0xB7};
inline constexpr QColor Navy{0x1F, 0x49, 0x7C};       // hints and the secondary buttons
inline constexpr QColor Text{0x4B, 0x4B, 0x4B};
inline constexpr QColor TextSoft{0x5A, 0x5A, 0x5A};
inline constexpr QColor Label{0x7A, 0x7A, 0x7A};      // field captions, grey buttons
inline constexpr QColor Grey{0x80, 0x80, 0x80};
inline constexpr QColor Faint{0xAA, 0xAA, 0xAA};      // text of an empty picture box
inline constexpr QColor FieldBorder{0xC8, 0xC8, 0xC8};      // borders of the entry fields
inline constexpr QColor PanelBorder{0xDA, 0xDB, 0xDC};        // tabs not selected, panel frames
inline constexpr QColor Divider{0xE9, 0xE9, 0xE9};
inline constexpr QColor Line{0xEF, 0xEF, 0xEF};       // window background and section rules
inline constexpr QColor ReadOnly{0xF0, 0xF0, 0xF0};   // a field that cannot be typed into
inline constexpr QColor GridStripe{0xF5, 0xF6, 0xF7};
inline constexpr QColor DialogBack{0xF5, 0xF5, 0xF5};
inline constexpr QColor Panel{0xF7, 0xF7, 0xF7};
inline constexpr QColor PictureBack{0xFA, 0xFA, 0xFA};
// The grids' selection and header.
inline constexpr QColor GridSelection{0xCC, 0xDD, 0xF2};
inline constexpr QColor GridFocus{0x26, 0xA0, 0xDA};
inline constexpr QColor GridLine{0xAC, 0xAC, 0xAC};
inline constexpr QColor HeaderTop{0xDF, 0xE2, 0xE4};
inline constexpr QColor HeaderMiddle{0xCD, 0xD3, 0xDB};
inline constexpr QColor HeaderBottom{0xBC, 0xC5, 0xD2};
inline constexpr QColor HeaderLine{0x87, 0x9F, 0xB7};
inline constexpr QColor HeaderHover{0x9D, 0xC1, 0xE4};

// The style sheet with every "@name" of a colour above replaced by the colour ("#RRGGBB").
QString sheet(const QString &styleSheet);
} // namespace Palette
