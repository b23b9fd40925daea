// ExpandEnvironment on any text, with a few variables set.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ExpandEnvironment.h"
#include "FuzzCheck.h"

namespace {

bool SetVariables() {
    setenv("A", "value", 1);
    setenv("PCT", "50%%", 1);  // a value that holds "%%" itself
    setenv("EMPTY", "", 1);
    unsetenv("UNSET");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool set = SetVariables();
    (void)set;
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const StringC expanded = ExpandEnvironment(StringC(text.c_str()));
    if (text.find('%') == std::string::npos) FUZZ_CHECK(text == expanded.CStr());
    return 0;
}
