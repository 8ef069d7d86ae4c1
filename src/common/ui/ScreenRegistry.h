#pragma once
#include "OpenRequest.h"

#include <QMap>
#include <QString>
#include <functional>

class QWidget;

// Screens shown in the main window's screen area are created by name ("frmHome", "frmUser", ...)
// with the request they are opened with. Each screen registers itself once, at load time, with
// REGISTER_SCREEN (a screen that needs no request) or REGISTER_REQUESTED_SCREEN.
class ScreenRegistry
{
public:
    using Factory = std::function<QWidget *(QWidget *parent, const OpenRequest &request)>;
    static bool add(const QString &name, Factory factory);
    static QWidget *create(const QString &name, QWidget *parent, const OpenRequest &request = {});
    static bool contains(const QString &name);
    static QStringList names();

private:
    static QMap<QString, Factory> &map();
};

#define VX_CONCAT_INNER(a, b) a##b
#define VX_CONCAT(a, b) VX_CONCAT_INNER(a, b)
// REGISTER_SCREEN(TfrmAbout, "frmAbout") in the screen's .cpp file.
#define REGISTER_SCREEN(Class, Name)                                                                                   \
    static const bool VX_CONCAT(vxRegistered_, Class) = ScreenRegistry::add(                                          \
        QStringLiteral(Name), [](QWidget *parent, const OpenRequest &) -> QWidget * { return new Class(parent); })
// REGISTER_REQUESTED_SCREEN(TfrmInvoice, "frmInvoice"): made as Class(request, parent).
#define REGISTER_REQUESTED_SCREEN(Class, Name)                                                                         \
    static const bool VX_CONCAT(vxRegistered_, Class) =                                                                \
        ScreenRegistry::add(QStringLiteral(Name), [](QWidget *parent, const OpenRequest &request) -> QWidget * {      \
            return new Class(request, parent);                                                                         \
        })
