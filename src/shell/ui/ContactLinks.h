#pragma once
#include <QString>
#include "common/Palette.h"

// The program's contact addresses, shown by the welcome dialog and the about screen.
namespace ContactLinks {
inline const QString Site = QStringLiteral("https://vantor.example.ir");
inline const QString Email = QStringLiteral("support@vantor.example.ir");
inline const QString Channel = QStringLiteral("https://t.me/vantor_updates");
// A clickable rich-text link.
inline QString anchor(const QString &href, const QString &text)
{
    return Palette::sheet(QStringLiteral("<a style=\"color:@Accent; text-decoration:none;\" href=\"%1\">%2</a>")).arg(href, text.toHtmlEscaped());
}
} // namespace ContactLinks
