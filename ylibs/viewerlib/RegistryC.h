#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/StringC.h"
#include "viewerlib/StringPairC.h"

// Status codes of RegistryC.
constexpr int32_t REGISTRY_SUCCESS = 0;
constexpr int32_t REGISTRY_ACCESS_DENIED = 1;
constexpr int32_t REGISTRY_KEY_NOT_FOUND = 3;
constexpr int32_t REGISTRY_VALUE_NOT_FOUND = 5;
constexpr int32_t REGISTRY_BAD_NAME = 6;
constexpr int32_t REGISTRY_INVALID_PARAMETER = 7;
constexpr int32_t REGISTRY_MORE_DATA = 9;
constexpr int32_t REGISTRY_NO_MORE_ITEMS = 10;
constexpr int32_t REGISTRY_OTHER_ERROR = 12;

// Reads machine-wide settings from an INI file: a section per key path
// ("[SYSTEM\...\Name\]"), "name=value" lines. Key and value names compare
// without regard to ASCII case, and a trailing "\" of a key path is optional.
// The file is /etc/korvel/registry.ini unless SORVI_REGISTRY_FILE names another.
class RegistryC {
public:
    static constexpr int kMaxNameLength = 1023;

    RegistryC();

    // False with status 7 for no name, 6 for a name holding "=".
    bool checkName(const char* name);
    // Loads the key's values; the file is read-only, so opening for writing is refused.
    bool openKey(const char* keyName, bool forReading);
    void closeKey();
    bool valueExistsInOpenKey(const char* valueName);
    // The text value, NUL-terminated, into buffer; a value that leaves no room
    // for the NUL is refused with status 9.
    bool getValue(const char* keyName, const char* valueName, char* buffer, int size);
    // Sets status from a system result; true only for success.
    bool mapError(int result, bool keyMeant);

    int32_t getStatus() const { return status; }
    const StringC& getFile() const { return root; }

private:
    // Sets status 6 for an empty or over-long name.
    bool checkLength(const char* name);
    // The open key's value of that name; status 5 when it has none.
    const StringC* findValue(const char* valueName);
    // The values of the key, or a system result when the file cannot be read.
    int readKey(const char* keyName, std::vector<StringPairC>& values, bool& found) const;

    int32_t status = REGISTRY_SUCCESS;
    std::optional<std::vector<StringPairC>> key;
    StringC root;
};
