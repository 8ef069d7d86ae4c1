#pragma once
#include <QMap>
#include <QString>
#include <functional>

class QWidget;

// Screens shown in the main window's screen area are created by name ("frmHome", "frmUser", ...).
// Each screen registers itself once, at load time, with REGISTER_SCREEN.
class ScreenRegistry
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    static bool add(const QString &name, Factory factory);
    static QWidget *create(const QString &name, QWidget *parent);
    static bool contains(const QString &name);
    static QStringList names();

private:
    static QMap<QString, Factory> &map();
};

#define VX_CONCAT_INNER(a, b) a##b
#define VX_CONCAT(a, b) VX_CONCAT_INNER(a, b)
// REGISTER_SCREEN(TfrmAbout, "frmAbout") in the screen's .cpp file.
#define REGISTER_SCREEN(Class, Name)                                                                                   \
    static const bool VX_CONCAT(vxRegistered_, Class) =                                                                \
        ScreenRegistry::add(QStringLiteral(Name), [](QWidget *parent) -> QWidget * { return new Class(parent); })
