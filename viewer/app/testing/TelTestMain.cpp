/*
 * Runs the tests with one TELApp alive, which they reach through App(); the pointer behind it is
 * set only while the tests run.
 */
#include "TelTestMain.h"

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/TELApp.h"

namespace teltest {

namespace {

TELApp*& Application() {
    static TELApp* app = nullptr;
    return app;
}

}  // namespace

const std::string& TestFolder() { return viewertest::TestFolder(); }

TELApp& App() { return *Application(); }

}  // namespace teltest

int main(int argc, char** argv) {
    if (!viewertest::PrepareTestEnvironment()) return 1;
    int result = 0;
    {
        // The inner block destroys the application before the test folder is removed.
        TELApp app(argc, argv);
        teltest::Application() = &app;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        teltest::Application() = nullptr;
    }
    viewertest::RemoveTestFolder();
    return result;
}
