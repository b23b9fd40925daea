// ordopeer: the test server of the remote road as a program. It listens on
// 127.0.0.1, prints "127.0.0.1,<port>" on a line of its own, serves until its
// standard input ends, and exits 0 (2 when it cannot start).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "PeerSecureChannel.h"
#include "PeerServerC.h"

namespace {

const char kUsage[] =
    "USAGE: ordopeer --users <file> [--port <n>] [--yss on|off] [--method <n>] [--variant <n>] [--extended]\n"
    "                [--refuse-access <result>] [--refuse-auth <result>] [--silent login|link]\n"
    "                [--key-out <file>] [--database <file>]\n";

// Where --key-out writes the server's public key (PKCS#1 DER) for the client to trust.
std::string g_keyOut;

bool Number(const char* text, uint32_t* out) {
    char* end = nullptr;
    const unsigned long long value = strtoull(text, &end, 0);
    if (*text == '\0' || *end != '\0' || value > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

// One option with its value (when it takes one); false when it is not understood.
bool ApplyOption(const std::string& name, const char* value, PeerConfigC* config) {
    uint32_t number = 0;
    if (name == "--extended") return config->script.extended = true;
    if (value == nullptr) return false;
    if (name == "--users") {
        StringC error;
        if (config->users.Load(value, &error)) return true;
        fprintf(stderr, "ordopeer: %s\n", error.CStr());
        return false;
    }
    if (name == "--key-out") return !(g_keyOut = value).empty();
    if (name == "--database") return !(config->database = value).empty();
    if (name == "--yss") return (config->secure = strcmp(value, "on") == 0) || strcmp(value, "off") == 0;
    if (name == "--silent" && strcmp(value, "login") == 0) return config->script.silent = true;
    if (name == "--silent" && strcmp(value, "link") == 0) return config->linkSilent = true;
    if (!Number(value, &number)) return false;
    if (name == "--port" && number <= 0xFFFF) config->port = static_cast<uint16_t>(number);
    else if (name == "--method" && number <= 0xFF) config->script.method = static_cast<uint8_t>(number);
    else if (name == "--variant" && number <= 0xFF) config->script.variant = static_cast<uint8_t>(number);
    else if (name == "--refuse-access") config->script.accessRefusal = number;
    else if (name == "--refuse-auth") config->script.authRefusal = number;
    else return false;
    return true;
}

bool ParseArguments(int argc, char** argv, PeerConfigC* config) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool takesValue = name != "--extended";
        const char* value = takesValue && i + 1 < argc ? argv[++i] : nullptr;
        if (!ApplyOption(name, value, config)) {
            fprintf(stderr, "ordopeer: bad option %s\n%s", name.c_str(), kUsage);
            return false;
        }
    }
    return true;
}

void WaitForEndOfInput() {
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    PeerConfigC config;
    config.keepLog = false;  // nobody reads the log of this process
    if (!ParseArguments(argc, argv, &config)) return 2;
    PeerServerC server(config);
    if (!server.Start()) {
        fprintf(stderr, "ordopeer: cannot listen on 127.0.0.1,%u\n", config.port);
        return 2;
    }
    if (!g_keyOut.empty()) {
        const BinaryBufferC key = PeerPublicKey();
        std::ofstream out(g_keyOut, std::ios::binary);
        out.write(reinterpret_cast<const char*>(key.Data()), key.Length());
        if (!out.flush()) {
            fprintf(stderr, "ordopeer: cannot write %s\n", g_keyOut.c_str());
            return 2;
        }
    }
    printf("%s\n", server.Address().c_str());
    fflush(stdout);
    WaitForEndOfInput();
    return 0;
}
