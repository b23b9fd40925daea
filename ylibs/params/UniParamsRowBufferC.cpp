#include "params/UniParamsRowBufferC.h"

#include <new>

UniParamsRowBufferC::UniParamsRowBufferC(std::initializer_list<uint32_t> sizes) {
    for (uint32_t size : sizes) columns_.push_back(Column{std::vector<char>(size), 0, 0});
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

const char* UniParamsRowBufferC::Text(int column) const {
    const Column& c = columns_[column];
    return IsNull(column) || c.text.empty() ? "" : c.text.data();
}

UniParamGroupC* UniParamsRowBufferC::NewGroup() const {
    return new (std::nothrow) UniParamGroupC(Int(0), Text(1), Text(2), Text(3));
}
