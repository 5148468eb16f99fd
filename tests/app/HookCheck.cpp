#include "app/TestHook.h"
#include "tests/support/TestListeners.h"

namespace {

// An answer set for a dialog or box that never came is a test that did not go as it meant to;
// cleared here, it cannot answer a dialog of the next test either.
class LeftOverHooks : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        const QStringList left = TestHooks::TakeLeftOver();
        if (!left.isEmpty())
            ADD_FAILURE() << "answer left set for a dialog that never came: "
                          << left.join(QStringLiteral(", ")).toStdString();
    }
};

[[maybe_unused]] const bool added = [] {
    ExtraTestListeners().push_back([] { return new LeftOverHooks; });
    return true;
}();

} // namespace
