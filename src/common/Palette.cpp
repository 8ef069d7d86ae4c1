/*
 * Replaces each @Name in a style sheet with that Palette colour written as upper-case #RRGGBB, and
 * copies the text between matches unchanged. A name missing from the table stays as written, and
 * so does an @ not followed by letters.
 */
#include "Palette.h"

#include <QHash>
#include <QRegularExpression>

namespace Palette {
QString sheet(const QString &styleSheet)
{
    // Built once; each name maps to the Palette constant of the same name.
    static const QHash<QString, QColor> names{
        {"SoftRed", SoftRed},       {"CloseMark", CloseMark},         {"Green", Green},
        {"Blue", Blue},             {"DialogBack", DialogBack},
        {"Accent", Accent},         {"AccentDark", AccentDark},       {"AccentWash", AccentWash},
        {"AccentPale", AccentPale}, {"Maroon", Maroon},               {"Navy", Navy},
        {"Text", Text},             {"TextSoft", TextSoft},           {"Label", Label},
        {"Grey", Grey},             {"Faint", Faint},                 {"FieldBorder", FieldBorder},
        {"PanelBorder", PanelBorder},               {"Divider", Divider},             {"Line", Line},
        {"ReadOnly", ReadOnly},     {"GridStripe", GridStripe},       {"Panel", Panel},
        {"PictureBack", PictureBack}, {"GridSelection", GridSelection}, {"GridFocus", GridFocus},
        {"GridLine", GridLine},     {"HeaderTop", HeaderTop},         {"HeaderMiddle", HeaderMiddle},
        {"HeaderBottom", HeaderBottom}, {"HeaderLine", HeaderLine},   {"HeaderHover", HeaderHover},
    };
    // Letters are matched greedily, so @AccentDark is read whole and never as @Accent followed by
    // Dark, while @Accent2 matches Accent and leaves the 2 after the colour.
    static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)"));
    QString out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(styleSheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto found = names.constFind(m.captured(1));
        if (found == names.cend())
            continue; // not a colour's name: left as written
        // Copies the text from the end of the last replaced token up to this one, including any
        // unknown tokens that were skipped.
        out += QStringView(styleSheet).mid(from, m.capturedStart() - from);
        out += found->name(QColor::HexRgb).toUpper();
        from = m.capturedEnd();
    }
    // Adds the tail after the last replaced token, or the whole sheet when no token was replaced.
    out += QStringView(styleSheet).mid(from);
    return out;
}
} // namespace Palette
