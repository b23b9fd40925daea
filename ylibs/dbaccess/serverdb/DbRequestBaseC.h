#pragma once

#include "foundation/DateTimeC.h"
#include "foundation/StringC.h"

#include <cstdint>
#include <memory>
#include <optional>

// A record of the server-database layer: a request's key fields, and the
// row a cursor hands back. Texts and the time are owned copies or absent.
class DbRequestBaseC {
public:
    DbRequestBaseC(int32_t id, const DateTimeC* created, const char* eventType, int32_t serialNo, const char* host,
                   const char* description);
    DbRequestBaseC(const DbRequestBaseC& other);
    DbRequestBaseC& operator=(const DbRequestBaseC&) = delete;
    virtual ~DbRequestBaseC();

    // The key is the id (-1 when unset).
    void SetKey(int32_t key) { id_ = key; }
    int32_t GetKey() const { return id_; }
    int32_t GetObjectCode() const { return code_; }

    int32_t GetId() const { return id_; }
    // Null when absent.
    const DateTimeC* GetCreated() const { return created_.get(); }
    const char* GetEventType() const { return TextOf(eventType_); }
    int32_t GetSerialNo() const { return serialNo_; }
    const char* GetHost() const { return TextOf(host_); }
    const char* GetDescription() const { return TextOf(description_); }

protected:
    using OptionalText = std::optional<StringC>;

    static OptionalText CopyText(const char* text);
    static std::unique_ptr<DateTimeC> CopyTime(const DateTimeC* time);
    static const char* TextOf(const OptionalText& text) { return text ? text->CStr() : nullptr; }

private:
    int32_t code_ = 0;
    int32_t id_;
    std::unique_ptr<DateTimeC> created_;
    OptionalText eventType_;
    int32_t serialNo_;
    OptionalText host_;
    OptionalText description_;
};
