#include "tests/support/TestListeners.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Window tests need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The ports this suite opens, in its own process and in every program it starts, are the
    // pseudo-terminals it makes: a test build refuses any other device (korvu test guard).
    qputenv("KORVU_TEST_PTYS_ONLY", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Ending events reach the listeners last added first: what these report at a test's end
    // is printed under that test.
    for (const TestListenerMaker& make : ExtraTestListeners())
        ::testing::UnitTest::GetInstance()->listeners().Append(make());
    return RUN_ALL_TESTS();
}
