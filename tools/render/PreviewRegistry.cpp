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
