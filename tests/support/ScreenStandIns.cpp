/*
 * Puts empty panels in place of named screens and keeps, per name, the last request each panel was
 * made with.
 */
#include "ScreenStandIns.h"
#include "common/ui/ScreenRegistry.h"

#include <QHash>
#include <QWidget>

namespace {
QHash<QString, OpenRequest> &requests()
{
    // A function-local static map is made on first use and lives until the program ends; each name
    // keeps only its latest request.
    static QHash<QString, OpenRequest> made;
    return made;
}
} // namespace

namespace ScreenStandIns {

void install(const QString &name)
{
    // `name` is captured by value, so the factory records under the name it was installed for; the
    // panel it returns belongs to `parent`.
    ScreenRegistry::add(name, [name](QWidget *parent, const OpenRequest &request) -> QWidget * {
        requests().insert(name, request);
        return new QWidget(parent);
    });
}

std::optional<OpenRequest> lastRequest(const QString &name)
{
    const auto it = requests().constFind(name);
    if (it == requests().constEnd())
        return std::nullopt;
    return *it;
}

void forget() { requests().clear(); }

} // namespace ScreenStandIns
