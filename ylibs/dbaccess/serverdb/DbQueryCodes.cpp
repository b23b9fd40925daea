/*
 * Maps action and object codes to names through two arrays indexed by code. Both functions check
 * the range first and return a fixed "unknown" name outside it, so the result is a static string
 * for any code and is not to be freed.
 */
#include "dbaccess/serverdb/DbQueryCodes.h"

namespace {

// Action codes start at 1, so code 3 reads entry 2.
constexpr const char* kActionNames[] = {
    "OAP_ACTION_UPDATE",
    "OAP_ACTION_DELETE",
    "OAP_ACTION_GET",
    "OAP_ACTION_GETLIST",
};

// The index is the object code. Raising kDbLastObject without adding a name here would leave a
// null entry.
constexpr const char* kObjectNames[kDbLastObject + 1] = {
    "OAP_OBJECT_COUNTER",
    "OAP_OBJECT_LOG",
    "OAP_OBJECT_HOST_PROFILE",
    "OAP_OBJECT_HOST",
    "OAP_OBJECT_ACCESS_TYPE",
    "OAP_OBJECT_SEC_ELEM",
    "OAP_OBJECT_SEC_PROFILE",
    "OAP_OBJECT_USER",
    "OAP_OBJECT_USER_VIEW",
    "OAP_OBJECT_USER_QUERY",
    "OAP_OBJECT_USER_REPORT",
    "OAP_OBJECT_PSWD_HISTORY",
    "OAP_OBJECT_SESSION",
    "OAP_OBJECT_SESSION_FILM",
    "OAP_OBJECT_SYS_TICKET",
    "OAP_OBJECT_BACKUP_METHOD=",
    "OAP_OBJECT_TAPE",
    "OAP_OBJECT_BACKUP",
    "OAP_OBJECT_SYS_MAPPING",
    "OAP_OBJECT_TSS_HOST",
    "OAP_OBJECT_TSS_GUEST",
    "OAP_OBJECT_TSS_GROUP",
    "OAP_OBJECT_TSS_ROLE",
    "OAP_OBJECT_TSS_RIGHT",
    "OAP_OBJECT_TSS_CONN",
    "OAP_OBJECT_TSS_SEC_LOG",
    "OAP_OBJECT_TSS_LOG",
    "OAP_OBJECT_SCRIPT",
    "OAP_OBJECT_SERVER",
    "OAP_OBJECT_FILM_CONTENTS",
    "OAP_OBJECT_VERSION_INFO",
    "OAP_OBJECT_HAC_AGENT",
    "OAP_OBJECT_ACCESS_SLOT",
};

}  // namespace

const char* ActionName(int32_t action) {
    if (action < DB_ACTION_UPDATE || action > DB_ACTION_GETLIST) return "OAP_ACTION_UNKNOWN";
    return kActionNames[action - DB_ACTION_UPDATE];
}

const char* ObjectName(int32_t objectCode) {
    // kDbInvalidCode (255) ends here as well.
    if (objectCode < 0 || objectCode > kDbLastObject) return "OAP_OBJECT_UNKNOWN";
    return kObjectNames[objectCode];
}
