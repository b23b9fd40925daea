/*
 * Checks how the values of encrypted parameters become stored text and return from it: the text
 * and its checksum are packed into a message, the message goes through the cipher, and the result
 * is kept as hex. The fixture loads an example database and collects trace lines, since some
 * failures are told apart only by what they trace. A test that needs working encryption must call
 * SetCipher first; the others rely on its absence. The last tests take the same path through real
 * rows, writing by parameter name and reading back by set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ParamsTestDb.h"
#include "foundation/HexCoding.h"
#include "foundation/Trace.h"
#include "params/CipherC.h"
#include "params/UniParamCryptMsgC.h"

using namespace paramstest;

namespace {

// Stand-in cipher: XOR with 0x5a and a 4-byte trailer, so that sizes change both ways.
class TestCipher : public CipherC {
public:
    // Returns the number of bytes written, or -1 when the buffer has no room for the trailer as
    // well: 12 bytes in need 16 out.
    int Encrypt(const unsigned char* in, int length, unsigned char* out, int size, int) override {
        if (size < length + 4) return -1;
        for (int i = 0; i < length; ++i) out[i] = in[i] ^ 0x5a;
        for (int i = 0; i < 4; ++i) out[length + i] = "TEST"[i];
        return length + 4;
    }
    // The trailer is compared before anything is written, so input that is cut short or comes from
    // another cipher gives -1 instead of garbage. The length test must come first, because it
    // keeps the trailer's start inside the input. XOR with the same byte then restores the text.
    int Decrypt(const unsigned char* in, int length, unsigned char* out, int size, int) override {
        if (length < 4 || size < length - 4) return -1;
        if (std::string(reinterpret_cast<const char*>(in) + length - 4, 4) != "TEST") return -1;
        for (int i = 0; i < length - 4; ++i) out[i] = in[i] ^ 0x5a;
        return length - 4;
    }
    int EncryptedSize(int length) override { return length + 4; }
    // Input shorter than the trailer gives a negative size: 2 bytes give -2.
    int DecryptedSize(int length) override { return length - 4; }
};

class CryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File("crypt.db");
        ASSERT_EQ(RunSql(path, ExampleSql()), "");
        db = std::make_unique<TestDb>(path);
        ASSERT_TRUE(db->Load(0));
        // The writer is installed after Load, so trace holds only what the test itself causes. It
        // captures this fixture, which is why TearDown must remove it before the fixture is
        // destroyed.
        SetTraceWriter([this](std::string_view line) { trace.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    }
    void TearDown() override {
        DebugStreamC::Enable(0);
        SetTraceWriter(nullptr);
    }
    bool Traced(const std::string& text) const {
        for (const auto& line : trace) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so declaring dir before db keeps the directory until
    // the database object is gone.
    TempDir dir;
    std::string path;
    std::unique_ptr<TestDb> db;
    TestCipher cipher;
    std::vector<std::string> trace;
};

}  // namespace

// The empty text can't tell this from the usual CRC-32, which also gives 0 for it. The digits can:
// the usual form, with its inverted start and end, gives 0xcbf43926.
TEST(UniParamsCrypt, ChecksumIsARawCrc32FromZero) {
    EXPECT_EQ(UniParamsDbC::ValueChecksum(""), 0u);
    EXPECT_EQ(UniParamsDbC::ValueChecksum("123456789"), 0x2dfd2d88u);
}

TEST(UniParamsCrypt, MessageIsTextThenChecksum) {
    UniParamCryptMsgC message;
    ASSERT_TRUE(message.Set("ab", 0x01020304));
    ASSERT_EQ(message.Size(), 8);
    // Both numbers have their high byte first: 00 02 is the text length and 01 to 04 the checksum,
    // so 2 + 2 + 4 = 8 bytes. The comparison passes the size explicitly because the first byte is
    // zero and would end a C string.
    const unsigned char expected[] = {0x00, 0x02, 'a', 'b', 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message.Message()), 8),
              std::string(reinterpret_cast<const char*>(expected), 8));
    UniParamCryptMsgC decoded;
    ASSERT_TRUE(decoded.Decode(expected, 8));
    EXPECT_STREQ(decoded.GetText().CStr(), "ab");
    EXPECT_EQ(decoded.GetChecksum(), 0x01020304u);
}

TEST_F(CryptTest, PlainParametersPassUnchanged) {
    // An unknown name is treated like a plain parameter: its text passes through and no error is
    // returned.
    for (const char* name : {"ServerName", "NoSuchParam"}) {
        StringC text("not hex at all");
        bool encrypted = false;
        EXPECT_EQ(db->EncodeStoredValue(name, &text, UNIPARAM_STRING, &encrypted), UNIPARAM_STRING);
        EXPECT_FALSE(encrypted);
        EXPECT_EQ(db->DecodeStoredValue(name, &text, UNIPARAM_STRING), UNIPARAM_STRING);
        EXPECT_STREQ(text.CStr(), "not hex at all");
    }
}

TEST_F(CryptTest, WithoutCipherEncryptedValuesFail) {
    // Even the empty text is refused here, although with a cipher it decodes to empty. Neither
    // failing call changes the text, so one variable serves both.
    for (const char* stored : {"0a0b", ""}) {
        StringC text(stored);
        bool encrypted = false;
        EXPECT_EQ(db->EncodeStoredValue("DbPassword", &text, UNIPARAM_STRING, &encrypted), UNIPARAM_NONE);
        EXPECT_FALSE(encrypted);
        EXPECT_EQ(db->DecodeStoredValue("DbPassword", &text, UNIPARAM_STRING), UNIPARAM_NONE);
        EXPECT_STREQ(text.CStr(), stored);
    }
    EXPECT_TRUE(Traced("Error: missing Crypt when writing encrypted parameter!\n"));
    EXPECT_TRUE(Traced("Error: missing Crypt when reading encrypted parameter!\n"));
}

TEST_F(CryptTest, EncodeThenDecodeGivesTheText) {
    db->SetCipher(&cipher);
    for (const char* plain : {"secret", "it's", "x"}) {
        StringC text(plain);
        bool encrypted = false;
        ASSERT_EQ(db->EncodeStoredValue("DbPassword", &text, UNIPARAM_STRING, &encrypted), UNIPARAM_STRING);
        EXPECT_TRUE(encrypted);
        // 2 length bytes, the text, 4 checksum bytes, 4 trailer bytes, as hex.
        EXPECT_EQ(text.Length(), 2 * (2 + static_cast<int>(strlen(plain)) + 4 + 4));
        EXPECT_EQ(db->DecodeStoredValue("DbPassword", &text, UNIPARAM_STRING), UNIPARAM_STRING);
        EXPECT_STREQ(text.CStr(), plain);
    }
    // An empty stored value is accepted as an empty text, though it has neither length, checksum
    // nor trailer.
    StringC empty("");
    EXPECT_EQ(db->DecodeStoredValue("DbPassword", &empty, UNIPARAM_STRING), UNIPARAM_STRING);
    EXPECT_STREQ(empty.CStr(), "");
}

TEST_F(CryptTest, BadStoredFormsFail) {
    db->SetCipher(&cipher);
    StringC text("secret");
    ASSERT_EQ(db->EncodeStoredValue("DbPassword", &text, UNIPARAM_STRING, nullptr), UNIPARAM_STRING);
    std::string hex = text.CStr();

    // Flip a bit of the checksum (the last byte before the trailer).
    std::string tampered = hex;
    // The last 8 hex digits are the trailer. For "secret" the hex has 32 digits, so this is index
    // 23, the low digit of the last checksum byte.
    size_t at = tampered.size() - 8 - 1;
    tampered[at] = tampered[at] == '0' ? '1' : '0';
    std::string longLength = hex;
    // The length 6 starts with a zero byte, stored as 0x5a. Changing it to 0x6a decrypts to 0x30,
    // which makes the length 0x3006, or 12294, far beyond the message.
    longLength[0] = longLength[0] == '5' ? '6' : '5';  // the high byte of the text length
    // The other three fail earlier: "zz" is not hex, "0a0b" is only 2 bytes and so shorter than
    // the trailer, and the last has lost its final trailer byte.
    const std::string cases[] = {tampered, longLength, "zz", "0a0b", hex.substr(0, hex.size() - 2)};
    for (const std::string& stored : cases) {
        StringC value(stored.c_str());
        EXPECT_EQ(db->DecodeStoredValue("DbPassword", &value, UNIPARAM_STRING), UNIPARAM_NONE) << stored;
        EXPECT_STREQ(value.CStr(), stored.c_str());
    }
    EXPECT_TRUE(Traced("checksum mismatch: "));
}

TEST_F(CryptTest, EncryptedValuesThroughTheDatabase) {
    db->SetCipher(&cipher);
    ASSERT_TRUE(db->AddParamValue("SiteNorth", "DbPassword", "s3cret")) << db->GetErrorText().CStr();
    std::string stored = QueryOne(path, "SELECT param_value FROM param_value WHERE param_id=11 AND param_set_id=2");
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_EQ(stored.size(), 2u * (2 + 6 + 4 + 4));

    ASSERT_NE(db->FindSet("GLOBAL"), nullptr);  // drop SiteNorth from the cache
    EXPECT_EQ(db->LastError(), UERR_CRYPT_ERROR);  // GLOBAL's value is not of this cipher
    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(north->Values().Find("DbPassword"), nullptr);
    EXPECT_STREQ(north->Values().Find("DbPassword")->GetText().CStr(), "s3cret");

    // The row is replaced in its encrypted form, and ReadParamValue below must decode it again to
    // give the new text.
    ASSERT_TRUE(db->SetParamValue("SiteNorth", "DbPassword", "n3w"));
    std::string rewritten = QueryOne(path, "SELECT param_value FROM param_value WHERE param_id=11 AND param_set_id=2");
    EXPECT_NE(rewritten, stored);
    UniParamValueC value;
    ASSERT_TRUE(db->ReadParamValue(north, "DbPassword", &value));
    EXPECT_STREQ(value.GetText().CStr(), "n3w");
}

TEST_F(CryptTest, OtherValuesOfASetAreStillRead) {
    // No cipher is set, so DbPassword can't be decoded. FindSet still returns the set without that
    // value, so a caller must look at LastError even when the pointer is not null.
    UniParamSetC* global = db->FindSet("GLOBAL");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(db->LastError(), UERR_CRYPT_ERROR);
    EXPECT_EQ(global->Values().Find("DbPassword"), nullptr);
    EXPECT_NE(global->Values().Find("CertFingerprint"), nullptr);
    EXPECT_NE(global->Values().Find("ServerName"), nullptr);
}
