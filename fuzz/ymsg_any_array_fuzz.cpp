// YMsgAnyArrayClass, the sparse array of the remote calls, over self-describing
// values (the configuration's element) and over octet arrays. Input: a byte
// whose bit 0 picks the element type and whose other bits pick a cut-off
// point, then the array's bytes. A decoded array takes exactly the bytes its
// length word gives, encodes, and its encoding decodes to the same encoding;
// shorter input reports how many bytes are missing.
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgDynValueC.h"
#include "net/rpc/YMsgAnyArrayClass.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encoding(const YMsgClass& field) {
    const unsigned char* message = field.Message();
    FUZZ_CHECK(message != nullptr);
    return Bytes(message, message + field.Size());
}

template <class E>
void Check(const uint8_t* data, size_t size, unsigned cut) {
    using ArrayC = YMsgAnyArrayClass<E>;
    const int length = static_cast<int>(size);
    ArrayC array;
    if (!array.Decode(data, length)) {
        FUZZ_CHECK(array.Status() != 0);
        if (size < 2) FUZZ_CHECK(array.Status() == static_cast<int>(2 - size));
        return;
    }
    const int total = (data[0] << 8 | data[1]) + 2;
    FUZZ_CHECK(total <= length);
    FUZZ_CHECK(array.WideSize() == static_cast<uint64_t>(total));
    const Bytes encoding = Encoding(array);
    FUZZ_CHECK(encoding.size() == static_cast<size_t>(total));

    ArrayC again;
    FUZZ_CHECK(again.Decode(encoding.data(), static_cast<int>(encoding.size())));
    FUZZ_CHECK(Encoding(again) == encoding);
    FUZZ_CHECK(again.Count() == array.Count());

    // The length word bounds the decode when the caller gives no limit.
    ArrayC unbounded;
    FUZZ_CHECK(unbounded.Decode(data, -1));
    FUZZ_CHECK(Encoding(unbounded) == encoding);

    ArrayC copy;
    copy.At(0x1234, true);
    FUZZ_CHECK(copy.Assign(array));
    FUZZ_CHECK(Encoding(copy) == encoding);

    // Cut short, it names the bytes still missing.
    const int have = static_cast<int>(cut % static_cast<unsigned>(total));
    ArrayC shortened;
    FUZZ_CHECK(!shortened.Decode(data, have));
    FUZZ_CHECK(shortened.Status() == (have < 2 ? 2 - have : total - have));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned selector = data[0];
    ++data;
    --size;
    if (selector & 1)
        Check<YMsgArrayClass>(data, size, selector >> 1);
    else
        Check<YMsgDynValueC>(data, size, selector >> 1);
    return 0;
}
