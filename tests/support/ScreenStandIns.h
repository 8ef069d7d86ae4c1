#pragma once
#include "common/ui/OpenRequest.h"

#include <QString>
#include <optional>

// Stands in for screens opened by name: an empty panel takes the registered screen's place and
// the request it was opened with is kept, so that a test sees what an opener hands over.
namespace ScreenStandIns {
// Replaces the screen of that name for the rest of the test program.
void install(const QString &name);
// The request the stand-in was last made with; nothing when it was not made since forget().
std::optional<OpenRequest> lastRequest(const QString &name);
void forget();
} // namespace ScreenStandIns
