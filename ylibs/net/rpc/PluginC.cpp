/*
 * Keeps two tables of named entries and moves values in and out through them. A derived class
 * first publishes its variables or values; after that the Set methods resolve a name through
 * Writable and the Get methods through Readable. Entries hold raw addresses, so a published
 * variable must live as long as others can still use its name.
 */
#include "net/rpc/PluginC.h"

#include <cstring>

#include "foundation/Trace.h"

namespace {

unsigned NameLength(const char* name) { return name ? static_cast<unsigned>(strlen(name)) : 0; }

// Returns false, so that a writer can trace the refusal and return in one statement.
bool NotSet(const char* name) {
    DebugPrintLevelMask(0, 0, "PluginC: param %s not set\n", name ? name : "");
    return false;
}

void NotGet(const char* name) { DebugPrintLevelMask(0, 0, "PluginC: param %s not get\n", name ? name : ""); }

}  // namespace

PluginC::PluginC() : readable_(3), writable_(3) {}

PluginC::~PluginC() = default;

bool PluginC::PublishReadable(const char* name, uint32_t type, uintptr_t data) {
    return readable_.Insert(name, NameLength(name), Entry{type, data, 0, true});
}

bool PluginC::PublishWritable(const char* name, void* address, size_t room) {
    return writable_.Insert(name, NameLength(name), Entry{0, reinterpret_cast<uintptr_t>(address), room, true});
}

void* PluginC::Writable(const char* name, size_t size, bool* found) {
    const Entry entry = writable_.Find(name, NameLength(name));
    *found = entry.present && (entry.data == 0 || entry.room >= size);
    // Writers must test found, not the pointer: null with found true means an entry published with
    // a null address, which fits a value of any size.
    if (!*found) return nullptr;
    if (entry.data == 0) NotSet(name);
    return reinterpret_cast<void*>(entry.data);
}

bool PluginC::SetInt32(const char* name, int32_t value) {
    bool found = false;
    void* at = Writable(name, sizeof value, &found);
    if (!found) return NotSet(name);
    if (at) memcpy(at, &value, sizeof value);
    return true;
}

bool PluginC::SetInt64(const char* name, int64_t value) {
    bool found = false;
    void* at = Writable(name, sizeof value, &found);
    if (!found) return NotSet(name);
    if (at) memcpy(at, &value, sizeof value);
    return true;
}

bool PluginC::SetString(const char* name, const char* text) {
    if (text == nullptr) text = "";
    // The terminating zero needs room too: "abc" takes 4 bytes, so an entry with room for 3
    // refuses it.
    const size_t size = strlen(text) + 1;
    bool found = false;
    void* at = Writable(name, size, &found);
    if (!found) return NotSet(name);
    if (at) memcpy(at, text, size);
    return true;
}

PluginC::Entry PluginC::Readable(const char* name, uint32_t type, bool* typed) {
    const Entry entry = readable_.Find(name, NameLength(name));
    *typed = entry.present && entry.type == type;
    // An unknown name and a wrong type are both traced here; the reader tells them apart by
    // entry.present.
    if (!*typed) NotGet(name);
    return entry;
}

bool PluginC::GetString(const char* name, const char** out) {
    bool typed = false;
    const Entry entry = Readable(name, PARAM_STRING_AT, &typed);
    // The entry holds the address of the pointer, so the reader gets what the variable points to
    // now, not a copy of the text.
    if (typed && out && entry.data != 0) *out = *reinterpret_cast<const char* const*>(entry.data);
    return entry.present;
}

bool PluginC::GetInt64(const char* name, int64_t* out) {
    bool typed = false;
    const Entry entry = Readable(name, PARAM_INT64_AT, &typed);
    if (typed && out && entry.data != 0) *out = *reinterpret_cast<const int64_t*>(entry.data);
    return entry.present;
}

bool PluginC::GetInt32(const char* name, int32_t* out) {
    bool typed = false;
    const Entry entry = Readable(name, PARAM_INT32, &typed);
    // Here data is the value itself, so zero is a valid result and not a sign of a null address.
    if (typed && out) *out = static_cast<int32_t>(entry.data);
    return entry.present;
}
