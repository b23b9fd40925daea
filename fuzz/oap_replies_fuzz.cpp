// The OAP reply decoders over one result record of a remote call, read as the
// OAP client reads it. Input: a selector byte (mod 4), then the record:
//   0: the answer of a transaction call, a self-describing value holding a
//      named-value list (TID, Status), with its trace dump;
//   1: an answer envelope carrying a row response (result, message, row);
//   2: an answer envelope carrying a result response (result, message);
//   3: a request envelope carrying the column definitions of a fetch, as the
//      test server reads them.
// What decodes takes exactly the bytes its lengths give, encodes, and its
// encoding decodes to the same encoding. (Texts are compared through their
// encodings: a received text that ends at a NUL before its length encodes
// that length with zeros.)
#include <cstdint>
#include <type_traits>
#include <vector>

#include "FuzzCheck.h"
#include "net/client/OapAnswerEnvelopeC.h"
#include "net/client/OapColumnDefC.h"
#include "net/client/OapRequestEnvelopeC.h"
#include "net/client/OapResultRespC.h"
#include "net/client/OapRowRespC.h"
#include "net/client/YMsgNamedValues.h"
#include "net/rpc/YMsgAnyArrayClass.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encoding(const YMsgClass& field) {
    const unsigned char* message = field.Message();
    FUZZ_CHECK(message != nullptr);
    return Bytes(message, message + field.Size());
}

// A decoded field: its size, and an encoding that reads back as itself.
template <class F>
Bytes CheckDecoded(const F& field, size_t available) {
    FUZZ_CHECK(field.Status() == 0);
    FUZZ_CHECK(field.WideSize() <= available);
    const Bytes encoding = Encoding(field);
    FUZZ_CHECK(encoding.size() == field.WideSize());
    F again;
    FUZZ_CHECK(again.Decode(encoding.data(), static_cast<int>(encoding.size())));
    FUZZ_CHECK(Encoding(again) == encoding);
    return encoding;
}

// What the client reads of a value: its kind, an integer, text or bytes, a
// named entry, the trace dump.
void ReadValue(const YMsgDynValueC& value) {
    uint32_t number = 0;
    const bool integer = GetIntegerValue(value, number);
    FUZZ_CHECK(!integer || value.Flag() == YMSG_KIND_INTEGER);
    value.GetString();
    value.ToBuffer();
    DynValueToString(value);
}

void CheckTransactionAnswer(const uint8_t* data, size_t size) {
    YMsgDynValueC answer;
    if (!answer.Decode(data, static_cast<int>(size))) return;
    CheckDecoded(answer, size);
    ReadValue(answer);
    YMsgDynValueC tid;
    const bool found = GetNamedValue(answer, "TID", tid);
    YMsgNamedValueArrayC list;
    const bool isList = answer.Flag() == YMSG_KIND_NAMED_LIST && answer.GetValue(list);
    FUZZ_CHECK(found == (isList && FindIndex(list, "TID") >= 0));
    if (found) ReadValue(tid);
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) ReadValue(list.At(i)->GetValue());

    // A list that reads takes a new entry, which reads back.
    YMsgDynValueC changed = answer;
    if (SetNamedValue(changed, "Status", MakeDynInteger(7))) {
        FUZZ_CHECK(isList);
        YMsgDynValueC status;
        uint32_t number = 0;
        FUZZ_CHECK(GetNamedValue(changed, "Status", status) && GetIntegerValue(status, number) && number == 7);
    }
}

template <class R>
void CheckAnswerEnvelope(const uint8_t* data, size_t size) {
    OapAnswerEnvelopeC envelope;
    if (!envelope.Decode(data, static_cast<int>(size))) return;
    CheckDecoded(envelope, size);
    R response;
    const bool whole = envelope.GetResponse(response);
    // Reading the response in place agrees with reading its copy.
    OapAnswerEnvelopeC inPlace;
    R direct;
    FUZZ_CHECK(inPlace.DecodeWithResponse(data, static_cast<int>(size), direct) == whole);
    if (!whole) return;
    const Bytes encoding = Encoding(response);
    FUZZ_CHECK(Encoding(direct) == encoding);
    R again;
    FUZZ_CHECK(again.Decode(encoding.data(), static_cast<int>(encoding.size())) && Encoding(again) == encoding);
    response.GetMessage();
    if constexpr (std::is_same_v<R, OapRowRespC>) {
        const YMsgValueArrayC& values = response.Row();
        for (int i = values.NextUsed(-1); i >= 0; i = values.NextUsed(i)) ReadValue(*values.At(i));
    }
}

void CheckColumnRequest(const uint8_t* data, size_t size) {
    OapRequestEnvelopeC envelope;
    if (!envelope.Decode(data, static_cast<int>(size))) return;
    CheckDecoded(envelope, size);
    YMsgAnyArrayClass<OapColumnDefC> columns;
    if (!envelope.GetRequest(columns)) return;
    const Bytes encoding = Encoding(columns);
    YMsgAnyArrayClass<OapColumnDefC> again;
    FUZZ_CHECK(again.Decode(encoding.data(), static_cast<int>(encoding.size())) && Encoding(again) == encoding);
    for (int i = columns.NextUsed(-1); i >= 0; i = columns.NextUsed(i)) columns.At(i)->GetType();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned selector = data[0] % 4;
    ++data;
    --size;
    switch (selector) {
        case 0:
            CheckTransactionAnswer(data, size);
            break;
        case 1:
            CheckAnswerEnvelope<OapRowRespC>(data, size);
            break;
        case 2:
            CheckAnswerEnvelope<OapResultRespC>(data, size);
            break;
        default:
            CheckColumnRequest(data, size);
    }
    return 0;
}
