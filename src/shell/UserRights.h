#pragma once

// Roles of users (USER_Roll).
enum UserRole { RoleAdmin = 0, RoleSalesManager = 1, RoleViewer = 2 };

// What a user may do. UserRights::allows is the one place that decides it for every screen and store.
enum class UserRight {
    AddRecord,      // open an editor for a new record
    EditRecord,     // open a stored record for changing (otherwise it opens read-only)
    ChangeRecord,   // save changes, choose pictures
    DeleteRecord,
    RecordPayment,
    ReversePayment,
    ManageUsers,
    ManageSettings,
};

namespace UserRights {
// Whether a user of `role` may do `right`. A role this program does not know has a viewer's rights.
bool allows(int role, UserRight right);
} // namespace UserRights
