#pragma once

// What the settings screen's test programs share: answering its file and folder choosers, and
// counting the settings rows a save must keep at one.

#include "ModalAnswerer.h"

#include <QSqlDatabase>
#include <QString>

namespace SettingScreenFixture {
// Answers the next file or folder dialog with `path` (empty: cancels it).
void choose(ModalAnswerer &answerer, const QString &path);
int settingsRows(const QSqlDatabase &db);
} // namespace SettingScreenFixture
