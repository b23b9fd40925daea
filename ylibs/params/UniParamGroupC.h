/*
 * Holds a group's id and its three texts, which are set at construction and have no setters. The
 * getters return the texts as StringC objects by value, so a result does not refer to the group's
 * members.
 */
#pragma once

#include <cstdint>

#include "foundation/StringC.h"

// A parameter group as read from the database.
class UniParamGroupC {
public:
    UniParamGroupC(int32_t id, const StringC& codeName, const StringC& displayName, const StringC& description)
        : id_(id), codeName_(codeName), displayName_(displayName), description_(description) {}

    int32_t GetId() const { return id_; }
    StringC GetCodeName() const { return codeName_; }
    StringC GetDisplayName() const { return displayName_; }
    StringC GetDescription() const { return description_; }

private:
    int32_t id_;
    StringC codeName_;
    StringC displayName_;
    StringC description_;
};
