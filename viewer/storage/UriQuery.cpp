/*
 * Rebuilds a URI by copying the stretches between changed values unaltered and putting the
 * replacements in between, so separators, other items and the fragment come through as written.
 */
#include "storage/UriQuery.h"

#include <cstring>

namespace {

// The item [from, end) is "key=value": the value's start, else -1.
int ValueStart(const char* text, int from, int end, const char* key) {
    const int keyLength = static_cast<int>(strlen(key));
    // The item must be longer than the key, which keeps the look at the next character inside it.
    // For the key "pass", "passwd=x" fails because 'w' stands where '=' must be.
    if (end - from <= keyLength || strncmp(text + from, key, keyLength) != 0) return -1;
    return text[from + keyLength] == '=' ? from + keyLength + 1 : -1;
}

}  // namespace

bool UriQuery::replaceValues(const StringC& uri, const char* key, const Change& change, StringC& out) {
    const char* text = uri.CStr();
    const char* query = strchr(text, '?');
    StringC result;
    int copied = 0;
    if (query != nullptr) {
        const char* fragment = strchr(query, '#');
        const int queryEnd = fragment ? static_cast<int>(fragment - text) : uri.Length();
        for (int from = static_cast<int>(query - text) + 1; from <= queryEnd;) {
            const char* amp = static_cast<const char*>(memchr(text + from, '&', queryEnd - from));
            const int end = amp ? static_cast<int>(amp - text) : queryEnd;
            const int value = ValueStart(text, from, end, key);
            if (value >= 0) {
                StringC replacement;
                if (!change(StringC(text, value, end - value), replacement)) return false;
                // For "a?pass=x&b=1" the value spans 7 to 8: "a?pass=" is copied, the replacement
                // follows, and copying resumes at 8 with "&b=1".
                result += StringC(text, copied, value - copied);
                result += replacement;
                copied = end;
            }
            from = end + 1;
        }
    }
    result += text + copied;
    // Assigned only after all changes succeeded, so a failure leaves out untouched.
    out = result;
    return true;
}
