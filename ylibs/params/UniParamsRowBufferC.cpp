/*
 * Holds one result row at a time in columns whose sizes a factory sets for each statement. A back
 * end binds the buffers or stores values through the setters, and the readers fetch them by the
 * same column numbers. A factory's sizes must therefore follow the column order of its SELECT.
 */
#include "params/UniParamsRowBufferC.h"

#include <cstring>
#include <new>

UniParamsRowBufferC::UniParamsRowBufferC(std::initializer_list<uint32_t> sizes) {
    for (uint32_t size : sizes) columns_.push_back(Column{std::vector<char>(size), 0, 0, {}});
}

// group_id, group_code_name, group_display_name, group_description
UniParamsRowBufferC UniParamsRowBufferC::Groups() { return UniParamsRowBufferC{0, 33, 129, 256}; }

// param_id, param_code_name, param_display_name, description, ten flags, param_type_id, group_code_name
UniParamsRowBufferC UniParamsRowBufferC::Params() {
    return UniParamsRowBufferC{0, 129, 129, 2049, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33};
}

// param_set_id, param_set_name
UniParamsRowBufferC UniParamsRowBufferC::Sets() { return UniParamsRowBufferC{0, 129}; }

// param_id, param_code_name, param_type_id, param_value
UniParamsRowBufferC UniParamsRowBufferC::Values() { return UniParamsRowBufferC{0, 129, 0, 4001}; }

// param_id, min_value, max_value
UniParamsRowBufferC UniParamsRowBufferC::Ranges() { return UniParamsRowBufferC{0, 4001, 4001}; }

// enum_name, enum_value, param_id
UniParamsRowBufferC UniParamsRowBufferC::Enums() { return UniParamsRowBufferC{65, 4001, 0}; }

UniParamsRowBufferC UniParamsRowBufferC::Id() { return UniParamsRowBufferC{0}; }

void UniParamsRowBufferC::SetNumber(int column, int32_t value) {
    columns_[column].number = value;
    // Clears a kNull left by an earlier row, which would make Int return 0.
    columns_[column].indicator = 0;
}

bool UniParamsRowBufferC::SetText(int column, const char* text) {
    Column& c = columns_[column];
    const size_t length = strlen(text);
    try {
        // Room for the NUL is counted here but not in the indicator: "abc" needs 4 bytes and
        // stores 3.
        if (c.text.size() < length + 1) c.text.resize(length + 1);
    } catch (const std::bad_alloc&) {
        c.indicator = kNull;
        return false;
    }
    memcpy(c.text.data(), text, length + 1);
    c.indicator = static_cast<int64_t>(length);
    return true;
}

const char* UniParamsRowBufferC::Text(int column) const {
    const Column& c = columns_[column];
    // A whole value wins over both the buffer and the indicator, so a binder must set it back to
    // empty for a row that fits.
    if (!c.whole.empty()) return c.whole.c_str();
    return IsNull(column) || c.text.empty() ? "" : c.text.data();
}

UniParamGroupC* UniParamsRowBufferC::NewGroup() const {
    return new (std::nothrow) UniParamGroupC(Int(0), Text(1), Text(2), Text(3));
}
