#pragma once

#include <cstdint>

#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"
#include "foundation/YMsgArrayClass.h"
#include "net/client/OapCodes.h"
#include "net/client/OapRowRespC.h"
#include "net/client/YMsgNamedValueC.h"

class OAPClientC;
class YMsgClass;
class YRPCClass;
class YRPCCommandCursorC;

// An SQL interface to the parameter database behind the server: one server
// transaction, auto-commit, commit, statements, result columns bound to the
// caller's buffers, rows fetched one by one. Each operation is one OAP request
// of object 3. Used on the caller's thread only.
class OrdoOapUniparamAPI {
public:
    static constexpr uint8_t kObject = oap::kDatabaseObject;
    using Method = oap::DatabaseMethod;
    using enum oap::DatabaseMethod;
    // Binding kinds, as the column definitions carry them.
    enum Kind : uint32_t { kInteger = 1, kBuffer = 2 };

    explicit OrdoOapUniparamAPI(YRPCClass* rpc);
    virtual ~OrdoOapUniparamAPI();
    OrdoOapUniparamAPI(const OrdoOapUniparamAPI&) = delete;
    OrdoOapUniparamAPI& operator=(const OrdoOapUniparamAPI&) = delete;

    // Creates the client and a server transaction; false leaves no client.
    bool Connect();
    // Removes the transaction and the client; false when there was none.
    bool Disconnect();

    bool SetAutoCommit(bool on);
    bool Commit();
    bool Execute(const char* statement);
    // Column numbers travel as 16 bits; a buffer needs room for its NUL.
    bool Bind(uint32_t column, int32_t* target);
    bool Bind(uint32_t column, char* buffer, uint32_t size);
    // The next row into the bound buffers, which are cleared first: a column
    // the row lacks (a NULL) reads as 0 or "", and each text is cut to the
    // buffer's size less one and terminated.
    bool HasNext();
    // After HasNext returned false: true when the rows had ended, false when
    // the fetch failed.
    bool AtEnd() const { return atEnd_; }
    // Ends the statement.
    bool Close();
    StringC GetErrorMessage() const { return errorMessage_; }

    // The client's wait for each answer; a server silent that long gets no
    // further request (see OAPClientC::SetResultWait).
    void SetResultWait(int ms);

private:
    struct BindingC {
        uint32_t kind = 0;
        void* buffer = nullptr;
        uint32_t size = 0;
        uint32_t written = 0;  // leading bytes that may be non-zero: the caller's at first, then a row's
    };

    bool AddBinding(uint32_t column, uint32_t kind, void* buffer, uint32_t size);
    // SetAutoCommit, Commit, Execute and the request of Close.
    bool Operation(const char* name, uint8_t method, const YMsgClass& request, unsigned* clientResult = nullptr);
    bool StartRows();
    void EndRows(const char* trace);
    void ClearBuffers();
    bool StoreRow(const YMsgValueArrayC& row);
    bool StoreValue(int column, const YMsgDynValueC& value);
    bool TextBytes(const YMsgDynValueC& value, const unsigned char** data, unsigned* length);

    PagedArrayC<BindingC> bindings_;  // by column number
    OAPClientC* client_ = nullptr;
    YRPCClass* rpc_;
    StringC errorMessage_;
    YRPCCommandCursorC* cursor_ = nullptr;
    bool atEnd_ = false;
    int resultWaitMs_;
    OapRowRespC row_;  // the fetched row, reused from row to row
    YMsgArrayClass octets_;  // the form of a code-6 text column, read in place
    StringC text_;
};
