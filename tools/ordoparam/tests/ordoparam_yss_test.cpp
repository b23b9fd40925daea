// End-to-end tests of --db-type oap with --yss on: the built ordoparam against
// the test server program, which runs YSS with one key pair per process,
// writes its public key with --key-out, accepts any client key and serves a
// copy of the example parameter database.
#include <openssl/evp.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "OrdoparamRunner.h"
#include "PeerProcessC.h"
#include "foundation/BinaryBufferC.h"
#include "net/secure/RSAKeyC.h"

namespace {

using ordoparamtest::PeerProcessC;
using ordoparamtest::RunOptions;
using ordoparamtest::SortedLines;
using ordoparamtest::ToolRun;

// Names the environment variable through which a run learns the file of the public key it may
// trust.
const char kKeyVariable[] = "ORDOPARAM_YSS_PEER_KEY";

// SHA-256 of the bytes as "ab:cd:...".
std::string Fingerprint(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    // Room for the longest piece, a colon and two digits, and the terminating zero.
    char pair[4];
    for (unsigned int i = 0; i < length; ++i) {
        // Only the first byte goes without a colon, so the 32 bytes of a SHA-256 give 64 digits
        // and 31 colons, 95 characters.
        snprintf(pair, sizeof pair, i ? ":%02x" : "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Each test gets its own database, filled from the example script. The server and the local sqlite
// runs work on that one file, so a local run supplies the output a remote run is compared with and
// shows what a remote import has stored. StartPeer has to come before a run that trusts peer.der,
// as the server writes that file.
class OrdoparamYssTest : public ordoparamtest::OrdoparamTest {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        unsetenv(kKeyVariable);  // the runs trust only what a case gives them
        ordoparamtest::WriteFile(Path("users"), "u 83878c91171338902e0fe0fb97a8c47a\n");  // password "p"
        database = Path("params.db");
        const std::string example = std::string(ORDOPARAM_TEST_DATA) + "/../examples/example.sql";
        // The shell sees both paths in single quotes, so blanks in them do no harm, but a quote
        // character would end them. If the script fails, the fatal assertion keeps the test body
        // from running.
        ASSERT_EQ(system(("sqlite3 '" + database + "' < '" + example + "' 2>&1").c_str()), 0);
    }

    // The same mode on the same file without the server.
    ToolRun Sqlite(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db-type", "sqlite", "--db", database});
        return Run(args);
    }

    // For runs that are meant to succeed: anything on stderr fails the test. The connection
    // options go in front, so args holds just the mode and its options.
    ToolRun Oap(const std::string& address, std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"--db-type", "oap", "--db", address, "--user", "u", "--pass", "p", "--yss", "on"});
        RunOptions options;
        options.env = {{"ORDOPARAM_OAP_WAIT_MS", "10000"}, {kKeyVariable, Path("peer.der")}};
        const ToolRun run = Run(args, options);
        EXPECT_EQ(run.err, "");
        return run;
    }

    // A secure server; its public key goes to peer.der.
    std::unique_ptr<PeerProcessC> StartPeer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--users", Path("users"), "--yss",      "on",
                                      "--key-out", Path("peer.der"), "--database", database};
        // The extra options follow the usual ones, so a case can add to the server's setup without
        // repeating it.
        args.insert(args.end(), extra.begin(), extra.end());
        auto peer = std::make_unique<PeerProcessC>(args);
        // A fatal assertion is only possible in a function returning void, so this one records the
        // failure and goes on.
        EXPECT_FALSE(peer->Address().empty());
        return peer;
    }

    // trustedKey: the file ORDOPARAM_YSS_PEER_KEY names; empty leaves it unset.
    ToolRun RunYss(const std::string& address, const char* password, const std::string& trustedKey) {
        // Unlike Oap, this leaves stderr and the exit code to the caller, since refused runs are
        // wanted here too.
        RunOptions options;
        options.env = {{"ORDOPARAM_OAP_WAIT_MS", "10000"}};
        // SetUp has removed the variable from the test's own environment, so leaving it out here
        // does not let an outer value through.
        if (!trustedKey.empty()) options.env.emplace_back(kKeyVariable, trustedKey);
        const ToolRun run = Run({"--db-type", "oap", "--db", address, "--user", "u", "--pass", password, "--yss", "on",
                                 "--verbose", "--mode", "list"},
                                options);
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;  // where a sanitizer build reports
        return run;
    }

    // What --verbose prints up to the login, compared letter for letter, so the spelling has to
    // stay that of the tool.
    static std::string Progress(const std::string& address) {
        return "Connecting to " + address +
               "\nConnected\nStaring OEP connection\nOEP connection established\nStarting authentication\n";
    }

    std::string database;
};

TEST_F(OrdoparamYssTest, LogsInOverYssWithThePeersKeyTrusted) {
    auto peer = StartPeer();
    const ToolRun run = RunYss(peer->Address(), "p", Path("peer.der"));
    // After the login the listing has to equal that of a local run on the same file.
    EXPECT_EQ(run.out, Progress(peer->Address()) + "Logged in\n" + Sqlite({"--mode", "list"}).out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}

// The sets after GLOBAL come in the order of the set cache (as with --db-type odbc).
TEST_F(OrdoparamYssTest, ExportAndImportOverYss) {
    auto peer = StartPeer();
    const ToolRun local = Sqlite({"--mode", "export"});
    const ToolRun remote = Oap(peer->Address(), {"--mode", "export"});
    EXPECT_EQ(remote.exitCode, 0) << remote.out;
    // Sorting takes the order of the sets out of the comparison, so just the lines themselves have
    // to agree.
    EXPECT_EQ(SortedLines(remote.out), SortedLines(local.out));
    // The part before the first line starting with Site must also agree in order. If no such line
    // exists, find returns npos and substr yields the whole output.
    EXPECT_EQ(remote.out.substr(0, remote.out.find("\nSite")), local.out.substr(0, local.out.find("\nSite")));

    // Inside quotes a doubled quote stands for one, so the set is site'A and the value a'b. The
    // export has to write the same quoting again.
    ordoparamtest::WriteFile(Path("import.csv"), "'site''A','Server name',ServerName,'a''b'\n");
    const ToolRun import = Oap(peer->Address(), {"--mode", "import", "--file", Path("import.csv"), "--create-sets"});
    EXPECT_EQ(import.exitCode, 0) << import.out;
    // Read back locally from the file, so the check does not rest on what the server answers.
    const std::string exported = Sqlite({"--mode", "export"}).out;
    EXPECT_NE(exported.find("'site''A','Server name',ServerName,'a''b'\n"), std::string::npos) << exported;
}

TEST_F(OrdoparamYssTest, UntrustedPeerKeyIsRefusedWithItsFingerprint) {
    RSAKeyC other;
    BinaryBufferC otherDer;
    // A well-formed key that is not the server's, so the second case is refused for the difference
    // and not for an unreadable file.
    ASSERT_TRUE(other.Generate(512, 3) && other.GetPublicDER(otherDer));
    ordoparamtest::WriteFile(Path("other.der"),
                             std::string(reinterpret_cast<const char*>(otherDer.Data()), otherDer.Length()));
    struct Case {
        const char* what;
        std::string trustedKey;
        std::string reason;
    };
    const Case cases[] = {
        {"no trusted key", "", "ORDOPARAM_YSS_PEER_KEY is not set"},
        {"another key", Path("other.der"), "it differs from the key given by ORDOPARAM_YSS_PEER_KEY"},
        {"missing key file", Path("missing.der"), "ORDOPARAM_YSS_PEER_KEY: cannot read the key file " + Path("missing.der")},
    };
    // The server must be up before the refusal text is built, because the fingerprint is taken
    // from the peer.der it writes. The same server then serves the three cases, so a refused
    // connection must not end it.
    auto peer = StartPeer();
    const std::string address = peer->Address();
    const std::string progress = "Connecting to " + address + "\nConnected\nStaring OEP connection\n";
    const std::string refusal = "OEP connection failed "
                                "(OEP_ERR_YSS_INVALID_CERTIFICATE): the peer's public key (SHA-256 " +
                                Fingerprint(ordoparamtest::ReadFile(Path("peer.der"))) + ") is not trusted: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunYss(address, "p", c.trustedKey);
        // The output stops before "OEP connection established": the key is refused before
        // authentication starts.
        EXPECT_EQ(run.out, progress);
        EXPECT_TRUE(run.err.starts_with(refusal)) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with("\nDatabase access error\n")) << run.err;
        EXPECT_EQ(run.exitCode, 2);
        // The refusal has to end the run at once instead of using up the 10000 ms of
        // ORDOPARAM_OAP_WAIT_MS.
        EXPECT_LT(run.seconds, 10.0);
    }
}

// Over a plain link the same request is refused (ordoparam_oap_test).
TEST_F(OrdoparamYssTest, ClearPasswordIsSentOverTrustedYss) {
    auto peer = StartPeer({"--method", "0"});
    const ToolRun good = RunYss(peer->Address(), "p", Path("peer.der"));
    EXPECT_TRUE(good.out.starts_with(Progress(peer->Address()) + "Logged in\n")) << good.out;
    // The counterpart with a wrong password shows that the server does check it: the link is
    // established, but "Logged in" never appears.
    const ToolRun wrong = RunYss(peer->Address(), "q", Path("peer.der"));
    EXPECT_EQ(wrong.out, Progress(peer->Address()));
    EXPECT_EQ(wrong.err, "Login failure\nDatabase access error\n");
    EXPECT_EQ(wrong.exitCode, 2);
}

}  // namespace
