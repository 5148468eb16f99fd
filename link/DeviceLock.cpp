/*
 * Moves a device lock from one object to another, gives it up at the end of its life, and keeps
 * the single hook that tests can plant. m_held says which object owns the lock file, and a move
 * clears it in the source.
 */
#include "link/DeviceLock.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

struct Hook {
    DeviceLock::Moment moment = DeviceLock::Moment::BeforeLock;
    std::function<void()> run;
};

// Port threads may open ports at once: the hook is taken by one of them only.
QMutex& hookMutex() {
    static QMutex mutex;
    return mutex;
}

Hook& nextHook() {
    static Hook hook;
    return hook;
}

} // namespace

// The members have their defaults by now, so the release inside the assignment finds no lock held.
DeviceLock::DeviceLock(DeviceLock&& other) noexcept {
    *this = std::move(other);
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this == &other)
        return *this;
    // Our own lock goes first, since the lines below overwrite what identifies its file.
    release();
    m_port = std::move(other.m_port);
    m_device = std::move(other.m_device);
    m_lockFile = std::move(other.m_lockFile);
    m_rdev = other.m_rdev;
    m_characterDevice = other.m_characterDevice;
    m_held = std::exchange(other.m_held, false);
    m_lockInode = other.m_lockInode;
    m_lockFileSystem = other.m_lockFileSystem;
    return *this;
}

DeviceLock::~DeviceLock() {
    release();
}

void DeviceLock::SetNextHook(Moment moment, std::function<void()> hook) {
    const QMutexLocker locker(&hookMutex());
    nextHook() = Hook{moment, std::move(hook)};
}

void DeviceLock::RunHook(Moment moment) {
    std::function<void()> run;
    {
        const QMutexLocker locker(&hookMutex());
        if (!nextHook().run || nextHook().moment != moment)
            return;
        // Taken out under the mutex but run after it is freed, so a hook may set the next one
        // without a deadlock.
        run = std::exchange(nextHook().run, nullptr);
    }
    run();
}
