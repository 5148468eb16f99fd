#pragma once

#include <initializer_list>
#include <unistd.h>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

// Root's overrides of modes and owners switched off for this thread while it lives, so what
// refuses a normal user refuses root as well; nothing to switch off for a normal user.
class PermissionChecks {
public:
    PermissionChecks() {
#ifdef __linux__
        m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_switched = syscall(SYS_capset, &m_header, reduced) == 0;
        m_active = m_switched;
#else
        m_active = geteuid() != 0;
#endif
    }
    ~PermissionChecks() {
#ifdef __linux__
        if (m_switched)
            syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    bool active() const {
        return m_active;
    }

private:
    bool m_active = false;
    bool m_switched = false;
#ifdef __linux__
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
#endif
};
