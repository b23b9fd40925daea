#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/StringC.h"
#include "params/UniParamEnumC.h"
#include "params/UniParamValueC.h"

// Attribute bits of a parameter definition.
enum UniParamAttributeE {
    UNIPARAM_IS_ARRAY = 0x001,
    UNIPARAM_IS_READ_ONLY = 0x002,
    UNIPARAM_IS_ADVANCED = 0x004,
    UNIPARAM_IS_HIDDEN = 0x008,
    UNIPARAM_IS_PASSWORD = 0x010,
    UNIPARAM_IS_PATH = 0x020,
    UNIPARAM_IS_ENCRYPTED = 0x040,
    UNIPARAM_IS_WRITE_ONLY = 0x080,
    UNIPARAM_IS_MULTILINE = 0x100,
};

// A parameter definition: kind, names, attribute bits, range and enumeration.
class UniParamC {
public:
    UniParamC() = default;
    // An empty display name shows the code name. The texts are copied, the
    // values taken over; the enumeration entries are copied, the caller keeps
    // its array.
    UniParamC(std::string_view codeName, std::string_view groupCodeName, int kind, std::string_view displayName,
              std::string_view description, uint32_t attributes, UniParamValueC minimum, UniParamValueC maximum,
              int enumCount, const UniParamEnumC* enums);
    UniParamC(const UniParamC& other);
    UniParamC& operator=(const UniParamC& other);
    UniParamC(UniParamC&& other) noexcept = default;
    UniParamC& operator=(UniParamC&& other) noexcept = default;

    int GetKind() const { return kind_; }
    const char* GetCodeName() const { return Text(kCodeName); }
    const char* GetGroupCodeName() const { return Text(kGroupCodeName); }
    const char* GetDisplayName() const { return Text(kDisplayName); }
    const char* GetDescription() const { return Text(kDescription); }
    uint32_t GetAttributes() const { return attributes_; }
    UniParamValueC GetMinValue() const { return RangeEnd(0); }
    UniParamValueC GetMaxValue() const { return RangeEnd(1); }
    // Number of entries; *enums points at the first when there are any.
    int GetEnums(const UniParamEnumC** enums) const;

private:
    // Range and enumeration apart: most definitions have neither, and a
    // database holds many definitions. The common range, of integers named
    // after the parameter, is kept as its two numbers; any other as its two
    // values.
    struct Limits {
        bool numbers = false;
        int32_t ends[2] = {0, 0};
        std::vector<UniParamValueC> values;  // minimum and maximum, or none
        std::vector<UniParamEnumC> enums;
    };

    enum TextE { kCodeName, kGroupCodeName, kDisplayName, kDescription, kTexts };

    const char* Text(TextE text) const { return texts_ ? texts_.get() + starts_[text] : ""; }
    void KeepTexts(const std::string_view (&texts)[kTexts]);
    size_t TextBytes() const;
    // The minimum (0) or maximum (1); kind none without a range.
    UniParamValueC RangeEnd(int end) const;
    // Whether value is kept in Limits as a number alone.
    bool IsNamedNumber(const UniParamValueC& value) const;

    int32_t kind_ = UNIPARAM_NONE;
    uint32_t attributes_ = 0;  // beside the kind: a model holds many definitions
    // The four texts in one block, each ended by NUL, and where each starts:
    // one allocation for a definition, of which a model holds many.
    std::unique_ptr<char[]> texts_;
    uint32_t starts_[kTexts] = {};
    std::unique_ptr<Limits> limits_;  // null: no range and no enumeration
};
