#pragma once

#include <cstdint>
#include <variant>

#include "foundation/BinaryBufferC.h"
#include "foundation/DateTimeC.h"
#include "foundation/StringC.h"

// Value kinds; the database's parameter type ids use the same numbers.
enum UniParamKindE {
    UNIPARAM_INTEGER = 0,
    UNIPARAM_STRING = 1,
    UNIPARAM_DATETIME = 2,
    UNIPARAM_BINARY = 3,
    UNIPARAM_NONE = 255,
};

// A typed parameter value: its kind, the code name of its parameter and a
// payload of the kind (none for UNIPARAM_NONE).
class UniParamValueC {
public:
    // The local calendar years a date-time's text form is read back in; a
    // date-time payload of any other year is refused.
    static constexpr int kFirstDateYear = 1970;
    static constexpr int kLastDateYear = 2037;

    UniParamValueC() = default;
    // The payload is copied from `payload` (int32_t, StringC, DateTimeC or
    // BinaryBufferC by kind) when it is not null, else parsed from `text`.
    // *ok tells whether that worked; a kind outside 0..3 never works.
    UniParamValueC(const StringC& name, int kind, const char* text, const void* payload, bool* ok = nullptr);
    UniParamValueC(const UniParamValueC& other);
    UniParamValueC(UniParamValueC&& other) noexcept;
    UniParamValueC& operator=(const UniParamValueC& other);
    virtual ~UniParamValueC() = default;

    int GetKind() const { return kind_; }
    const StringC& GetName() const { return name_; }
    int32_t GetInt() const;
    DateTimeC GetDateTime() const;
    BinaryBufferC GetBinary() const;
    StringC GetText() const;
    // Pointer to the payload in the form the constructor takes; null for none.
    const void* GetPayload() const;

    // Each replaces the payload only when the value has the matching kind.
    void SetInt(int32_t value);
    void SetString(const StringC& value);
    void SetDateTime(const DateTimeC& value);
    void SetBinary(const BinaryBufferC& value);

    // Parses the text anew in the value's own kind.
    bool Parse(const char* text);
    // Name, kind and text anew, as the constructor takes them, reusing the
    // blocks the value holds: a reader that fills one value per row costs no
    // allocation per row once they have grown. False when the text does not parse.
    bool Refill(const char* name, int kind, const char* text);

    // Set by a back end when the stored value was deleted.
    bool IsDeleted() const { return deleted_ != 0; }
    void MarkDeleted() { deleted_ = 1; }

private:
    using PayloadT = std::variant<std::monostate, int32_t, StringC, DateTimeC, BinaryBufferC>;

    bool TakePayload(const void* payload);

    int32_t kind_ = UNIPARAM_NONE;
    StringC name_;
    PayloadT payload_;
    int32_t deleted_ = 0;
};
