/*
 * Sets up the program's look once at start. install registers the embedded fonts, makes the layout
 * right-to-left, sets the family's font and the Fusion style, loads Qt's Persian translations and
 * installs WheelGuard. fontFamily registers the fonts on its first call and keeps the family in
 * g_family, so font() and later calls reuse it.
 */
#include "AppLook.h"
#include "WheelGuard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QAbstractSpinBox>
#include <QFrame>
#include <QLineEdit>

namespace {
QString g_family;
}

static void initResources()
{
    // Registers the compiled-in fonts resource so the ":/fonts/..." paths resolve; fontFamily
    // calls this too, for callers that want a font before install.
    Q_INIT_RESOURCE(fonts);
}

void AppLook::install(QApplication &app)
{
    initResources();
    fontFamily();
    app.setLayoutDirection(Qt::RightToLeft);
    app.setFont(font(13));
    app.setStyle(QStringLiteral("Fusion"));
    app.setApplicationDisplayName(QString());
    installQtTranslations(app);
    WheelGuard::install(app);
}

bool AppLook::installQtTranslations(QApplication &app)
{
    // Qt's own dialogs (file and folder choosers, print preview) speak Persian like the program.
    auto *translator = new QTranslator(&app);
    // Looks for the Persian (Iran) qtbase file in Qt's translations folder; the translator is
    // installed only when one loads, and is deleted otherwise.
    if (translator->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

QString AppLook::fontFamily()
{
    if (g_family.isEmpty()) {
        initResources();
        const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/ui-regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/ui-bold.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        // The family is read from the regular file only; when that file gives no family, "Sans
        // Serif" is used instead.
        g_family = families.isEmpty() ? QStringLiteral("Sans Serif") : families.first();
    }
    return g_family;
}

QFont AppLook::font(int pixels, bool bold)
{
    QFont f(fontFamily());
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void AppLook::setReadOnlyLook(QWidget *field, bool readOnly)
{
    if (readOnly) {
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, WindowBack);
        pal.setColor(QPalette::Text, TextGrey);
        field->setPalette(pal);
    } else {
        field->setPalette(QPalette());
        field->setAttribute(Qt::WA_SetPalette, false); // inherited from the parent again
    }
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setFrame(!readOnly);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->setFrame(!readOnly);
    else if (auto *frame = qobject_cast<QFrame *>(field))
        frame->setFrameShape(readOnly ? QFrame::NoFrame : QFrame::StyledPanel);
}
