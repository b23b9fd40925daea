#include "SetRecordsC.h"

#include <cstring>
#include <new>

namespace {

// Records written in pieces of this size stay few and in the cache.
constexpr size_t kWriteBytes = size_t{1} << 16;

}  // namespace

void SetRecordsC::Begin() {
    Drop();
    mark_ = out_.Mark();
}

bool SetRecordsC::EndValue(const char* codeName) {
    try {
        if (!inOrder_) return Insert(codeName, spans_.empty() ? 0 : spans_.back().end, Size());
        const size_t begin = ends_.empty() ? 0 : ends_.back();
        if (!ends_.empty() && strcmp(codeName, names_.c_str() + lastName_) <= 0) {
            return StartTree() && Insert(codeName, begin, Size());
        }
        lastName_ = names_.size();
        names_.append(codeName).push_back('\0');
        ends_.push_back(Size());
        if (mark_ >= 0 && text_.size() >= kWriteBytes) {
            fwrite(text_.data(), 1, text_.size(), out_.File());
            written_ += text_.size();
            text_.clear();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SetRecordsC::StartTree() {
    inOrder_ = false;
    if (written_ > 0) {
        std::string text;
        if (!out_.TakeBack(mark_, &text)) return false;
        text += text_;
        text_.swap(text);
        written_ = 0;
    }
    size_t begin = 0;
    const char* name = names_.c_str();
    for (size_t end : ends_) {
        if (!Insert(name, begin, end)) return false;
        begin = end;
        name += strlen(name) + 1;
    }
    names_ = std::string();
    ends_ = std::vector<size_t>();
    return true;
}

// A name read again takes the place of its first record, as in the model's tree.
bool SetRecordsC::Insert(const char* codeName, size_t begin, size_t end) {
    spans_.push_back(Span{begin, end});
    return tree_.Insert(codeName, end > begin ? &spans_.back() : nullptr);
}

void SetRecordsC::End() {
    FILE* out = out_.File();
    if (inOrder_) {
        fwrite(text_.data(), 1, text_.size(), out);
    } else {
        tree_.ForEach([&](const char*, void* payload) {
            const auto* span = static_cast<const Span*>(payload);
            fwrite(text_.data() + span->begin, 1, span->end - span->begin, out);
        });
    }
    Drop();
}

void SetRecordsC::Drop() {
    mark_ = -1;
    written_ = 0;
    text_.clear();
    names_.clear();
    ends_.clear();
    lastName_ = 0;
    inOrder_ = true;
    tree_.Clear();
    spans_.clear();
}
