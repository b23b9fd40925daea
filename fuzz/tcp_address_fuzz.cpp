// TCPConnectionClass::Connect's reading of "host,port". The connection is an
// accepted one without a socket, so that its table refuses every connect it
// is given and nothing goes out to the network.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "net/transport/CommEvents.h"
#include "net/transport/CommunicationBaseAsynchClass.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "foundation/BasicSemClass.h"
#include "foundation/PollWait.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What Connect must accept: a host of at most kMaxAddress characters, a comma
// and a port word below 32 characters; a decimal port lies in 1..65535.
bool Acceptable(const std::string& address) {
    const size_t comma = address.find(',');
    if (comma == std::string::npos || comma > static_cast<size_t>(CommunicationBaseAsynchClass::kMaxAddress)) {
        return false;
    }
    size_t start = comma + 1;
    while (start < address.size() && IsBlank(address[start])) ++start;
    size_t end = start;
    while (end < address.size() && !IsBlank(address[end])) ++end;
    const std::string port = address.substr(start, end - start);
    if (port.empty() || port.size() >= 32) return false;
    if (port.find_first_not_of("0123456789") != std::string::npos) return true;
    return port.size() <= 5 && std::strtoul(port.c_str(), nullptr, 10) >= 1 &&
           std::strtoul(port.c_str(), nullptr, 10) <= 65535;
}

TCPConnectionClass& Connection() {
    static WinSockClass winSock;
    static auto* connection = new TCPConnectionClass(winSock, 1000, nullptr, 0, 0);  // lives to the end
    return *connection;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCPConnectionClass& connection = Connection();
    const std::string address(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const bool accepted = connection.Connect(address.c_str());
    FUZZ_CHECK(accepted == Acceptable(address));
    if (accepted) {
        // The refusal comes back as a disconnect, without a socket being made.
        FUZZ_CHECK(PollWaitOne(connection.GetHandle()->GetHandle(), 10000) == 3);
        uint32_t code = COMM_NONE;
        FUZZ_CHECK(connection.GetCommEvent(&code, nullptr) && code == COMM_DISCONECTED);
    }
    FUZZ_CHECK(connection.State() == TCP_CONN_ONLINE);
    return 0;
}
