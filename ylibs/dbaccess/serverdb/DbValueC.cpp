/*
 * Keeps the buffer and the length word that a driver reads or fills for one value, and gives the
 * buffer back as text or integer.
 */
#include "dbaccess/serverdb/DbValueC.h"

#include <cstring>

// indicator_ starts from size_, so size_ must stay declared before it in the class; a non-null
// initial must have size readable bytes.
DbValueC::DbValueC(int32_t typeCode, int32_t size, const void* initial, int32_t direction)
    : direction_(direction), typeCode_(typeCode), size_(size > 0 ? size : 0), indicator_(size_) {
    if (size_ == 0) {
        indicator_ = kODBCNullData;
        return;
    }
    // One byte more than asked, always zero: a full text buffer still ends.
    data_ = std::make_unique<unsigned char[]>(size_ + 1);
    if (initial != nullptr) memcpy(data_.get(), initial, size_);
}

DbValueC::~DbValueC() = default;

const char* DbValueC::Text() const {
    if (!wholeText_.empty()) return wholeText_.c_str();
    return data_ ? reinterpret_cast<const char*>(data_.get()) : "";
}

int32_t DbValueC::Int32() const {
    int32_t value = 0;
    if (size_ >= static_cast<int32_t>(sizeof value)) memcpy(&value, data_.get(), sizeof value);
    return value;
}
