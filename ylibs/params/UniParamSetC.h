#pragma once

#include <cstdint>

#include "foundation/StringC.h"
#include "params/ParamNameTreeC.h"
#include "params/UniParamValueC.h"

// A named value set: its database id and its values by parameter code name.
class UniParamSetC {
public:
    UniParamSetC(const StringC& name, int32_t id) : name_(name), id_(id) {}

    StringC GetName() const { return name_; }
    int32_t GetId() const { return id_; }
    // Set by a back end when the set was deleted from the database.
    bool IsDeleted() const { return deleted_ != 0; }
    void MarkDeleted() { deleted_ = 1; }

    ParamNameTreeC<UniParamValueC>& Values() { return values_; }
    const ParamNameTreeC<UniParamValueC>& Values() const { return values_; }

private:
    StringC name_;
    int32_t id_;
    uint8_t deleted_ = 0;
    ParamNameTreeC<UniParamValueC> values_;
};
