// The shared main of the widget tests: one QApplication in the test environment.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestEnvironment.h"

int main(int argc, char** argv) {
    if (!viewertest::PrepareTestEnvironment()) return 1;
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    viewertest::RemoveTestFolder();
    return result;
}
