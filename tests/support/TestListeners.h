#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Listeners a test program adds to its run; QtTestMain adds them after GoogleTest's own printer.
using TestListenerMaker = std::function<::testing::TestEventListener*()>;
inline std::vector<TestListenerMaker>& ExtraTestListeners() {
    static std::vector<TestListenerMaker> makers;
    return makers;
}
