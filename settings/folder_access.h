#pragma once
// Opens the shared settings folder to every user of the machine: the resident
// program, the processes the still-image service starts and companion
// programs run as different users and all write there.

#include <windows.h>
#include <aclapi.h>

#include "frame/owners.h"

// existing (may be null) plus an entry that lets Authenticated Users read,
// write, create and delete, inherited by files and subfolders, but not change
// permissions or owner. The result is owned by result. On failure the detail
// code names the step ("0002" the group, "0004" the list).
bool BuildUsersModifyAcl(PACL existing, LocalOwner& result);

// Does the list already let Authenticated Users read, write, create and
// delete, for files and subfolders alike (an inherited entry counts too)?
bool HasUsersModifyEntry(PACL list);

// How a folder's list is written (SetNamedSecurityInfoA's form).
using AclWriter = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL,
                                 PACL);

// Adds that entry to the folder's own list when it is missing. Reading needs
// no special right; writing needs the right to change permissions, which only
// the folder's owner and administrators have: when the write is refused,
// start-up goes on (the entry is then usually there from the first start) and
// a line goes to the debugger. Nothing to do without a folder. Detail codes:
// "0002" to "0004" for the failing step.
bool GrantUsersAccess(const char* folder, AclWriter write = SetNamedSecurityInfoA);
