/*
 * Keeps registered previews in a function-local static list, so add works from static initialisers
 * in other files, and holds the screen size, 1024×768 until set.
 */
#include "PreviewRegistry.h"

static QList<Preview> &previews()
{
    static QList<Preview> list;
    return list;
}

bool PreviewRegistry::add(const QString &name, std::function<QWidget *()> build)
{
    previews().append({name, std::move(build)});
    return true;
}

const QList<Preview> &PreviewRegistry::all() { return previews(); }

namespace {
QSize g_screenSize(1024, 768);
} // namespace

QSize PreviewRegistry::screenSize() { return g_screenSize; }

void PreviewRegistry::setScreenSize(const QSize &size) { g_screenSize = size; }
