#pragma once

#include <QStringList>

#include <functional>
#include <utility>

// The hooks of all dialogs and boxes, for the tests' check at the end of each test.
namespace TestHooks {
// The names of the hooks that still hold an answer; each is cleared.
QStringList TakeLeftOver();
// A hook makes itself known once; takeAnswer clears it and tells whether it held one.
void Register(const char* name, std::function<bool()> takeAnswer);
} // namespace TestHooks

// Where tests answer a dialog or box in place of a person. An answer is for the next one only:
// taken, it is gone, so that an answer meant for one dialog never reaches a later one, and one
// that no dialog took is still set when the test ends, which the tests' check reports.
template <typename Signature> class TestHook {
public:
    explicit TestHook(const char* name) {
        TestHooks::Register(name, [this] { return bool(take()); });
    }
    TestHook(const TestHook&) = delete;
    TestHook& operator=(const TestHook&) = delete;

    void set(std::function<Signature> answer) { m_answer = std::move(answer); }
    bool isSet() const { return bool(m_answer); }
    // The answer, which the hook no longer holds; empty when none was set.
    std::function<Signature> take() { return std::exchange(m_answer, {}); }

private:
    std::function<Signature> m_answer;
};
