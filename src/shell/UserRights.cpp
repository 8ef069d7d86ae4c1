/*
 * Each right falls in a sales group allowed to administrators and sales managers, or in an
 * admin-only group; viewers and unknown role numbers get false for every right.
 */
#include "UserRights.h"

namespace UserRights {

bool allows(int role, UserRight right)
{
    const bool admin = role == RoleAdmin;
    const bool seller = admin || role == RoleSalesManager;
    switch (right) {
    case UserRight::AddRecord:
    case UserRight::EditRecord:
    case UserRight::ChangeRecord:
    case UserRight::RecordPayment:
    case UserRight::ReversePayment:
        return seller;
    case UserRight::DeleteRecord:
    case UserRight::ManageUsers:
    case UserRight::ManageSettings:
        return admin;
    }
    return false;
}

} // namespace UserRights
