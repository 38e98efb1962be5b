#include "settings/folder_access.h"

#include "texts/coded_message.h"
#include "frame/debug_lines.h"

namespace {

// Detail codes of the access grant: the step that failed. PrepareSettingsFolder
// reports the grant's failure with a detail of its own.
constexpr char kNoUsersSid[] = "0002";
constexpr char kNoSecurityInfo[] = "0003";
constexpr char kAclNotBuilt[] = "0004";

constexpr DWORD kModifyRights =
    FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
constexpr BYTE kInheritedByAll = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

bool AuthenticatedUsers(BYTE (&sid)[SECURITY_MAX_SID_SIZE]) {
    DWORD size = sizeof(sid);
    return CreateWellKnownSid(WinAuthenticatedUserSid, nullptr, sid, &size) != FALSE;
}

}  // namespace

bool BuildUsersModifyAcl(PACL existing, LocalOwner& result) {
    BYTE users[SECURITY_MAX_SID_SIZE];
    if (!AuthenticatedUsers(users)) {
        SetDetailCode(kNoUsersSid);
        return false;
    }
    EXPLICIT_ACCESSA access = {};
    access.grfAccessPermissions = kModifyRights;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = reinterpret_cast<LPSTR>(users);
    if (SetEntriesInAclA(1, &access, existing, reinterpret_cast<PACL*>(result.out())) !=
        ERROR_SUCCESS) {
        SetDetailCode(kAclNotBuilt);
        return false;
    }
    return true;
}

bool HasUsersModifyEntry(PACL list) {
    BYTE users[SECURITY_MAX_SID_SIZE];
    if (!list || !AuthenticatedUsers(users)) {
        return false;
    }
    for (DWORD i = 0; i < list->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void**>(&ace)) ||
            ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        if ((ace->Header.AceFlags & kInheritedByAll) == kInheritedByAll &&
            (ace->Header.AceFlags & INHERIT_ONLY_ACE) == 0 &&
            (ace->Mask & kModifyRights) == kModifyRights && EqualSid(&ace->SidStart, users)) {
            return true;
        }
    }
    return false;
}

bool GrantUsersAccess(const char* folder, AclWriter write) {
    if (!folder || !*folder) {
        return true;
    }
    PACL existing = nullptr;
    LocalOwner descriptor;
    if (GetNamedSecurityInfoA(
            folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &existing, nullptr,
            reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.out())) != ERROR_SUCCESS) {
        SetDetailCode(kNoSecurityInfo);
        return false;
    }
    if (HasUsersModifyEntry(existing)) {
        return true;
    }
    LocalOwner acl;
    if (!BuildUsersModifyAcl(existing, acl)) {
        return false;
    }
    if (write(const_cast<char*>(folder), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
              nullptr, static_cast<PACL>(acl.get()), nullptr) != ERROR_SUCCESS) {
        OutputDebugStringA(debug_line::kFolderAccessUnchanged);
    }
    return true;
}
