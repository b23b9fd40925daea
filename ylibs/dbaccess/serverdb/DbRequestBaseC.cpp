/*
 * Builds and copies the records of the layer, taking its own copy of each text and time so that
 * the caller's arguments may go away afterwards.
 */
#include "dbaccess/serverdb/DbRequestBaseC.h"

DbRequestBaseC::DbRequestBaseC(int32_t id, const DateTimeC* created, const char* eventType, int32_t serialNo,
                               const char* host, const char* description)
    : id_(id),
      created_(CopyTime(created)),
      eventType_(CopyText(eventType)),
      serialNo_(serialNo),
      host_(CopyText(host)),
      description_(CopyText(description)) {}

// The time sits in a unique_ptr, so it is cloned here and the two records share nothing.
DbRequestBaseC::DbRequestBaseC(const DbRequestBaseC& other)
    : code_(other.code_),
      id_(other.id_),
      created_(CopyTime(other.created_.get())),
      eventType_(other.eventType_),
      serialNo_(other.serialNo_),
      host_(other.host_),
      description_(other.description_) {}

DbRequestBaseC::~DbRequestBaseC() = default;

DbRequestBaseC::OptionalText DbRequestBaseC::CopyText(const char* text) {
    // Null stays absent and is distinct from an empty text.
    if (text == nullptr) return std::nullopt;
    return StringC(text);
}

std::unique_ptr<DateTimeC> DbRequestBaseC::CopyTime(const DateTimeC* time) {
    return time != nullptr ? std::make_unique<DateTimeC>(*time) : nullptr;
}
