/*
 * Looks settings up in an INI file that is read anew each time a key is opened. openKey loads the
 * key's values into memory, findValue searches them and closeKey drops them; getValue runs that
 * whole path for one value. A failing step leaves its reason in the shared status field, where
 * mapError translates system results into status codes. valueExistsInOpenKey needs a successful
 * openKey before it.
 */
#include "viewerlib/RegistryC.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/Trace.h"

namespace {

// System results, numbered as the registry interface numbers them.
constexpr int kResultSuccess = 0;
constexpr int kResultFileNotFound = 2;
constexpr int kResultPathNotFound = 3;
constexpr int kResultAccessDenied = 5;
constexpr int kResultGeneralFailure = 31;
constexpr int kResultInvalidParameter = 87;
constexpr int kResultMoreData = 234;
constexpr int kResultNoMoreItems = 259;
constexpr int kResultNoAccess = 998;

const char* const kDefaultFile = "/etc/korvel/registry.ini";

// A missing file gives 2, which openKey hands to mapError as a key result, so the caller sees
// REGISTRY_KEY_NOT_FOUND.
int ResultOfErrno(int error) {
    switch (error) {
        case ENOENT: return kResultFileNotFound;
        case ENOTDIR: return kResultPathNotFound;
        case EACCES:
        case EPERM: return kResultAccessDenied;
        default: return kResultGeneralFailure;
    }
}

// The text between leading and trailing blanks, tabs and line ends.
StringC Trimmed(const char* begin, const char* end) {
    while (begin < end && strchr(" \t\r\n", *begin) != nullptr) ++begin;
    while (end > begin && strchr(" \t\r\n", end[-1]) != nullptr) --end;
    return StringC(begin, 0, static_cast<int>(end - begin));
}

// Key paths compare without ASCII case and without trailing backslashes.
bool SameKey(const StringC& a, const char* b) {
    size_t lengthA = a.Length();
    size_t lengthB = strlen(b);
    while (lengthA > 0 && a.CStr()[lengthA - 1] == '\\') --lengthA;
    while (lengthB > 0 && b[lengthB - 1] == '\\') --lengthB;
    // Lengths must agree first, so a mere prefix does not match: "SYSTEM\A\" and "system\a" both
    // count 8 characters and match, "SYSTEM\AB" counts 9.
    return lengthA == lengthB && strncasecmp(a.CStr(), b, lengthA) == 0;
}

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

RegistryC::RegistryC() {
    const char* file = getenv("SORVI_REGISTRY_FILE");
    // A variable that is set but empty counts as unset. The path is fixed here for the life of the
    // object.
    root = file != nullptr && *file != '\0' ? file : kDefaultFile;
}

bool RegistryC::checkName(const char* name) {
    status = REGISTRY_SUCCESS;
    if (name == nullptr) {
        status = REGISTRY_INVALID_PARAMETER;
        return false;
    }
    // readKey splits a line at its first '=', so no value name it stores can hold one.
    if (strchr(name, '=') != nullptr) {
        status = REGISTRY_BAD_NAME;
        return false;
    }
    return true;
}

bool RegistryC::checkLength(const char* name) {
    // The scan stops after kMaxNameLength + 1 characters: 1023 pass, 1024 are refused however long
    // the name is. A null name counts as empty.
    const size_t length = name != nullptr ? strnlen(name, kMaxNameLength + 1) : 0;
    if (length == 0 || length > kMaxNameLength) {
        status = REGISTRY_BAD_NAME;
        return false;
    }
    return true;
}

bool RegistryC::openKey(const char* keyName, bool forReading) {
    status = REGISTRY_SUCCESS;
    // The old key goes first, so a failed open leaves no key open.
    closeKey();
    if (!checkLength(keyName)) return false;
    if (!forReading) return mapError(kResultAccessDenied, true);
    std::vector<StringPairC> values;
    bool found = false;
    const int result = readKey(keyName, values, found);
    if (result != kResultSuccess) return mapError(result, true);
    // A section without values is still found and opens as an empty key; only a missing section
    // ends here.
    if (!found) return mapError(kResultFileNotFound, true);
    key = std::move(values);
    return true;
}

int RegistryC::readKey(const char* keyName, std::vector<StringPairC>& values, bool& found) const {
    // The "e" mode closes the file in programs started later; the unique_ptr closes it on every
    // return.
    std::unique_ptr<FILE, FileCloser> file(fopen(root.CStr(), "re"));
    if (!file) return ResultOfErrno(errno);
    char* line = nullptr;
    size_t capacity = 0;
    bool inKey = false;
    ssize_t length;
    errno = 0;
    while ((length = getline(&line, &capacity, file.get())) >= 0) {
        const StringC text = Trimmed(line, line + length);
        const char* t = text.CStr();
        if (t[0] == '\0' || t[0] == ';' || t[0] == '#') continue;
        if (t[0] == '[' && t[text.Length() - 1] == ']') {
            inKey = SameKey(StringC(t, 1, text.Length() - 2), keyName);
            // Sections of the same key add up: values from a second one are appended after those
            // of the first.
            found = found || inKey;
            continue;
        }
        // Only the first '=' separates, so "a=b=c" gives the name "a" and the value "b=c". Lines
        // outside the key or without '=' are skipped.
        const char* equals = strchr(t, '=');
        if (inKey && equals != nullptr) values.emplace_back(Trimmed(t, equals), Trimmed(equals + 1, t + text.Length()));
    }
    // errno is taken before free, which could change it.
    const int error = ferror(file.get()) ? errno : 0;
    free(line);
    return error != 0 ? ResultOfErrno(error) : kResultSuccess;
}

void RegistryC::closeKey() { key.reset(); }

// The returned pointer leads into the open key and is valid only until closeKey or the next
// openKey.
const StringC* RegistryC::findValue(const char* valueName) {
    if (!checkLength(valueName)) return nullptr;
    if (!key) {
        mapError(kResultInvalidParameter, false);
        return nullptr;
    }
    // A later line overrides an earlier one.
    for (auto pair = key->rbegin(); pair != key->rend(); ++pair) {
        if (strcasecmp(pair->first().CStr(), valueName) == 0) return &pair->second();
    }
    mapError(kResultFileNotFound, false);
    return nullptr;
}

bool RegistryC::valueExistsInOpenKey(const char* valueName) {
    status = REGISTRY_SUCCESS;
    return findValue(valueName) != nullptr;
}

bool RegistryC::getValue(const char* keyName, const char* valueName, char* buffer, int size) {
    if (!checkName(keyName) || !checkName(valueName)) return false;
    if (!openKey(keyName, true)) return false;
    bool ok = false;
    if (buffer == nullptr || size <= 0) {
        status = REGISTRY_INVALID_PARAMETER;
    } else if (const StringC* value = findValue(valueName)) {
        // The NUL needs a byte too: with size 5, a value of 4 characters fits and one of 5 is
        // refused. The buffer stays untouched on refusal.
        if (value->Length() >= size) {
            mapError(kResultMoreData, false);
        } else {
            memcpy(buffer, value->CStr(), static_cast<size_t>(value->Length()) + 1);
            ok = true;
        }
    }
    // This comes after the copy, since value points into the key, and it leaves status as the
    // steps above set it.
    closeKey();
    return ok;
}

bool RegistryC::mapError(int result, bool keyMeant) {
    switch (result) {
        case kResultSuccess: status = REGISTRY_SUCCESS; return true;
        case kResultAccessDenied:
        case kResultNoAccess: status = REGISTRY_ACCESS_DENIED; break;
        case kResultFileNotFound:
        case kResultPathNotFound: status = keyMeant ? REGISTRY_KEY_NOT_FOUND : REGISTRY_VALUE_NOT_FOUND; break;
        case kResultInvalidParameter: status = REGISTRY_INVALID_PARAMETER; break;
        case kResultMoreData: status = REGISTRY_MORE_DATA; break;
        case kResultNoMoreItems: status = REGISTRY_NO_MORE_ITEMS; break;
        default: status = REGISTRY_OTHER_ERROR; break;
    }
    // A trace line, not standard output: the viewer has no console.
    DebugPrintLevelMask(2, TRACE_MASK_DEFAULT, "Return code = %d (%Xh)\n", result, static_cast<unsigned>(result));
    return false;
}
