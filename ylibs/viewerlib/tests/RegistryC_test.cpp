#include "viewerlib/RegistryC.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tavo Host for NT Service\\";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/registry-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        file_ = folder_ + "/registry.ini";
        setenv("SORVI_REGISTRY_FILE", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SORVI_REGISTRY_FILE");
        std::filesystem::remove_all(folder_);
    }
    void Write(const std::string& text) { std::ofstream(file_) << text; }

    std::string folder_;
    std::string file_;
};

TEST_F(RegistryTest, FileNamedByTheEnvironment) {
    EXPECT_EQ(RegistryC().getFile().CStr(), file_);
    unsetenv("SORVI_REGISTRY_FILE");
    EXPECT_STREQ(RegistryC().getFile().CStr(), "/etc/korvel/registry.ini");
}

TEST_F(RegistryTest, ReadsTextValues) {
    const std::string forty(40, 'x');
    Write("; site settings\n"
          "[Other\\Key]\n"
          "EventMessageFile=/wrong\n"
          "\n"
          "[system\\currentcontrolset\\services\\eventlog\\application\\tavo host for nt service]\r\n"
          "  EventMessageFile =  /var/log/tavo/journal  \r\n"
          "# a comment\n"
          "Forty=" + forty + "\n"
          "Empty=\n"
          "Twice=1\n"
          "Twice=2\n");
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"EventMessageFile", "/var/log/tavo/journal"},
        {"eventmessagefile", "/var/log/tavo/journal"},
        {"Forty", forty.c_str()},
        {"Empty", ""},
        {"Twice", "2"},
    };
    for (const Case& c : cases) {
        RegistryC registry;
        char buffer[260];
        memset(buffer, '#', sizeof buffer);
        EXPECT_TRUE(registry.getValue(kKey, c.value, buffer, sizeof buffer)) << c.value;
        EXPECT_EQ(registry.getStatus(), REGISTRY_SUCCESS);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST_F(RegistryTest, StatusCodesOfFailedReads) {
    Write("[Key]\nValue=12345\n[" + std::string(1023, 'k') + "]\nValue=long\n");
    const std::string key1023(1023, 'k');
    const std::string key1024(1024, 'k');
    const std::string value1024(1024, 'v');
    struct Case {
        const char* key;
        const char* value;
        int size;
        bool noBuffer;
        int32_t status;
    };
    const Case cases[] = {
        {"Key", "Value", 6, false, REGISTRY_SUCCESS},
        {"Key\\", "Value", 6, false, REGISTRY_SUCCESS},
        {key1023.c_str(), "Value", 6, false, REGISTRY_SUCCESS},
        {"Missing", "Value", 6, false, REGISTRY_KEY_NOT_FOUND},
        {"Key", "Missing", 6, false, REGISTRY_VALUE_NOT_FOUND},
        {key1024.c_str(), "Value", 6, false, REGISTRY_BAD_NAME},
        {"", "Value", 6, false, REGISTRY_BAD_NAME},
        {"Key", value1024.c_str(), 6, false, REGISTRY_BAD_NAME},
        {"Key", "Val=ue", 6, false, REGISTRY_BAD_NAME},
        {"K=ey", "Value", 6, false, REGISTRY_BAD_NAME},
        {nullptr, "Value", 6, false, REGISTRY_INVALID_PARAMETER},
        {"Key", nullptr, 6, false, REGISTRY_INVALID_PARAMETER},
        {"Key", "Value", 0, false, REGISTRY_INVALID_PARAMETER},
        {"Key", "Value", 6, true, REGISTRY_INVALID_PARAMETER},
        // Five characters fill a buffer of 5: no room for the NUL.
        {"Key", "Value", 5, false, REGISTRY_MORE_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "(null)").substr(0, 20) + " / " + (c.value ? c.value : "(null)"));
        RegistryC registry;
        char buffer[16] = "untouched";
        const bool ok = registry.getValue(c.key, c.value, c.noBuffer ? nullptr : buffer, c.size);
        EXPECT_EQ(ok, c.status == REGISTRY_SUCCESS);
        EXPECT_EQ(registry.getStatus(), c.status);
        if (!ok) {
            EXPECT_STREQ(buffer, "untouched");
        }
    }
}

TEST_F(RegistryTest, FileThatCannotBeRead) {
    RegistryC missing;
    char buffer[16];
    EXPECT_FALSE(missing.getValue("Key", "Value", buffer, sizeof buffer));
    EXPECT_EQ(missing.getStatus(), REGISTRY_KEY_NOT_FOUND);

    std::filesystem::create_directory(file_);
    RegistryC folder;
    EXPECT_FALSE(folder.getValue("Key", "Value", buffer, sizeof buffer));
    EXPECT_EQ(folder.getStatus(), REGISTRY_OTHER_ERROR);
}

TEST_F(RegistryTest, OpenKeyAndValueExists) {
    Write("[Key]\nValue=1\n");
    RegistryC registry;
    EXPECT_FALSE(registry.valueExistsInOpenKey("Value"));
    EXPECT_EQ(registry.getStatus(), REGISTRY_INVALID_PARAMETER);
    EXPECT_FALSE(registry.openKey("Key", false));
    EXPECT_EQ(registry.getStatus(), REGISTRY_ACCESS_DENIED);
    ASSERT_TRUE(registry.openKey("Key", true));
    EXPECT_TRUE(registry.valueExistsInOpenKey("Value"));
    EXPECT_FALSE(registry.valueExistsInOpenKey("Other"));
    EXPECT_EQ(registry.getStatus(), REGISTRY_VALUE_NOT_FOUND);
    registry.closeKey();
    EXPECT_FALSE(registry.valueExistsInOpenKey("Value"));
}

}  // namespace
