#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/HashTableC.h"

// Named, typed parameters that other code reads and writes by name without
// knowing the object's class. The object publishes a readable entry (where
// the value is, or the value itself) or a writable one (where a written
// value goes, and how many bytes fit there).
class PluginC {
public:
    // Types of readable entries.
    enum : uint32_t {
        PARAM_INT64_AT = 1,   // data: address of a 64-bit integer
        PARAM_STRING_AT = 2,  // data: address of a char* variable
        PARAM_INT32 = 3,      // data: the 32-bit integer itself
    };

    PluginC();
    virtual ~PluginC();
    PluginC(const PluginC&) = delete;
    PluginC& operator=(const PluginC&) = delete;

    virtual const char* GetName() = 0;
    // Writers: false when no writable entry has the name or the value does not
    // fit the entry's room. A null address is traced and still reports true.
    virtual bool SetInt32(const char* name, int32_t value);
    virtual bool SetInt64(const char* name, int64_t value);
    virtual bool SetString(const char* name, const char* text);
    // Readers: false when no readable entry has the name; an entry of another
    // type reports true and leaves the output unchanged.
    virtual bool GetString(const char* name, const char** out);
    virtual bool GetInt64(const char* name, int64_t* out);
    virtual bool GetInt32(const char* name, int32_t* out);

protected:
    // False when the name is already published in that table.
    bool PublishReadable(const char* name, uint32_t type, uintptr_t data);
    bool PublishWritable(const char* name, void* address, size_t room);

private:
    struct Entry {
        uint32_t type = 0;
        uintptr_t data = 0;
        size_t room = 0;
        bool present = false;
    };

    // The writable entry with room for size bytes; null when there is none.
    void* Writable(const char* name, size_t size, bool* found);
    Entry Readable(const char* name, uint32_t type, bool* typed);

    HashTableC<Entry> readable_;
    HashTableC<Entry> writable_;
};
