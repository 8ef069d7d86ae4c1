/*
 * Maps screen names to factories in a map built on first use, so static registrations from other
 * files find it ready; adding a name again replaces its factory, and an unknown name creates
 * nothing.
 */
#include "ScreenRegistry.h"

#include <QWidget>

QMap<QString, ScreenRegistry::Factory> &ScreenRegistry::map()
{
    static QMap<QString, Factory> screens;
    return screens;
}

bool ScreenRegistry::add(const QString &name, Factory factory)
{
    map().insert(name, std::move(factory));
    return true;
}

QWidget *ScreenRegistry::create(const QString &name, QWidget *parent, const OpenRequest &request)
{
    const auto it = map().constFind(name);
    return it == map().constEnd() ? nullptr : (*it)(parent, request);
}

bool ScreenRegistry::contains(const QString &name) { return map().contains(name); }

QStringList ScreenRegistry::names() { return map().keys(); }
