#include "app/CloseRequests.h"

#include <utility>

CloseRequests::CloseRequests(std::function<void()> closeWindow)
    : m_closeWindow(std::move(closeWindow)) {}

bool CloseRequests::request(const std::function<void()>& closeHandler) {
    if (m_carryingOut)
        return true;
    closeHandler();
    if (m_depth > 0) {
        m_held = true;
        return false;
    }
    return true;
}

void CloseRequests::leaveReaction() {
    --m_depth;
    // A reaction nested in another one (a receive event while a notice is open) must not end the
    // window under the outer one.
    if (!m_held || m_depth > 0)
        return;
    m_held = false;
    m_carryingOut = true;
    m_closeWindow();
    m_carryingOut = false;
}
