/*
 * Translates a status code into a fixed text by using it as an array index.
 */
#include "dbaccess/serverdb/DbResultC.h"

namespace {

// The position is the code, so entry 9 belongs to DB_RESULT_NO_MORE_DATA; a text inserted in the
// middle would shift those after it.
constexpr const char* kResultTexts[] = {
    "OK",
    "Initialize request error",
    "Tried use not initialized request",
    "Send request error ",
    "Receive response error",
    "Error occured during binding data to send",
    "Request already initialized",
    "Invalid handle of request",
    "Request does not exist",
    "No more data ",
    "Close request error",
    "Set sql query error",
    "Request not allowed for this entity",
    "SQL error occured ",
    "Object does not exist in DB",
    "0 rows were updated",
    "Object already exist",
    "Object cannot be deleted",
};

// Taken from the array, so the range check follows when a text is added.
constexpr int32_t kResultTextCount = sizeof kResultTexts / sizeof kResultTexts[0];

}  // namespace

const char* DbResultText(int32_t status) {
    if (status < 0 || status >= kResultTextCount) return "Unknown";
    return kResultTexts[status];
}
