/*
 * Sets a row's ids and text views from C strings without copying the characters. Null is mapped to
 * an empty view, since building a string_view from a null pointer is undefined.
 */
#include "params/UniParamRowC.h"

namespace {

std::string_view TextOf(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

}  // namespace

UniParamRowC::UniParamRowC(int32_t id, int32_t typeId, const char* codeName, const char* displayName,
                           const char* description, const char* groupCodeName)
    : id(id),
      codeName(TextOf(codeName)),
      displayName(TextOf(displayName)),
      description(TextOf(description)),
      typeId(typeId),
      groupCodeName(TextOf(groupCodeName)) {}
