#pragma once
#include <QString>

class QWidget;

// The rights of the session's role, checked when the user acts. Each check that fails
// tells the user why in the shared wording and answers false.
namespace RoleCheck {
// Deleting: administrators only.
bool mayDelete(QWidget *owner);
// Opening an editor for a new record: everyone but viewers.
bool mayAdd(QWidget *owner);
// Saving and choosing pictures: administrators and sales managers (the main window's ShowError otherwise).
bool mayChange(QWidget *owner);

QString deleteRefusedMessage();
QString insertRefusedMessage();
QString changeRefusedMessage();
} // namespace RoleCheck
