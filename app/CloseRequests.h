#pragma once

#include <functional>

// When the window may close. Every close request (the close box, the system's close key, a
// termination signal) runs the close handler at once; while a reaction runs (a box or dialog
// waiting for the person, a link command that has not made its last step) the window itself
// stays until the outermost one is done, and only then closes.
class CloseRequests {
public:
    // closeWindow: asks the window to close again once a held request is due; the request that
    // this brings counts as the held one, so its handler does not run twice.
    explicit CloseRequests(std::function<void()> closeWindow);

    // A close request. Runs closeHandler unless it is the held request being carried out;
    // returns whether the window may close now.
    bool request(const std::function<void()>& closeHandler);

    // Brackets each reaction, nested ones included, and each link command from start to end.
    void enterReaction() { ++m_depth; }
    void leaveReaction();

    bool reactionRunning() const { return m_depth > 0; }
    bool closeHeld() const { return m_held; }

private:
    std::function<void()> m_closeWindow;
    int m_depth = 0;
    bool m_held = false;
    bool m_carryingOut = false;
};
