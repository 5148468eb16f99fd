#pragma once

#include "link/EComPort.h"
#include "link/LockFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The places the diagnosis reads. Tests point them at a folder of their own.
struct SystemRoots {
    QString dev = QStringLiteral("/dev");
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");
    QString groupFile = QStringLiteral("/etc/group");
    // Where serial locks ("LCK..ttyUSB0") are kept; /run/lock on current systems.
    QString lockFolder = QStringLiteral("/var/lock");
};

// Who wants to use the port: the user's ids and the groups this login carries (which may lag
// behind the group database until the user logs in again).
struct UserIdentity {
    unsigned uid = 0;
    unsigned gid = 0;
    QList<unsigned> loginGroups;
    QString name;
    static UserIdentity OfProcess();
};

// A process seen on the system.
struct SeenProcess {
    qint64 pid = 0;
    QString program; // empty when it cannot be seen
};

// Why a serial port cannot be used and what to do about it, found from what the system shows:
// the device node, the group database, lock files and the processes that hold the device.
// Nothing is opened to find it.
class PortDiagnosis {
public:
    enum class Problem {
        None,            // nothing stands in the way that can be seen
        NoSuchDevice,    // the port does not exist
        WindowsName,     // "COM1" on a system that names its ports /dev/tty...
        TakenByBrltty,   // the adapter's port is missing while the braille service runs
        Vanished,        // the port was open and has gone
        NotInGroup,      // the device's group may use it; the user is not in that group
        GroupNotInLogin, // the user is in the group, but this login does not carry it yet
        NoAccess,        // the device's mode lets neither the user nor its group use it
        LockedByProcess, // a lock file names a running process
        StaleLock,       // a lock file names a process that has ended
        BadLock,         // something that is no lock stands under the lock's name
        LockNotWritable, // the lock file could not be written
        HeldByProcess,   // another process has the device open (exclusive, no lock)
        HeldUnseen,      // the device is held exclusively; the holder cannot be seen
    };

    struct Lock {
        QString file;
        LockFile::State state = LockFile::State::None;
        QString kind; // what stands under the lock's name
        qint64 pid = 0;
        bool running = false;
        QString program;
        bool removable = false; // this user may delete the file
    };

    // Looks at the port named as it was given to be opened (a bare name is a device of /dev).
    // With the failure of an open or of an open line, the diagnosis explains that failure.
    static PortDiagnosis Diagnose(const QString& port, const std::optional<EComPort>& failure = {},
                                  const SystemRoots& roots = {},
                                  const UserIdentity& user = UserIdentity::OfProcess());

    Problem problem() const { return m_problem; }
    // What stands in the way and the fix, in English sentences naming the port; empty for None.
    QString explanation() const;
    // The cause in a few words ("permission denied", "in use by another program"); empty for
    // None.
    QString summary() const;
    // Every finding, one "name: value" line each, for a report on the port.
    QStringList report() const;

    const QString& port() const { return m_port; }
    // The device as the system names it ("/dev/ttyUSB0"), after links are followed.
    const QString& device() const { return m_device; }
    bool exists() const { return m_exists; }
    // By the device's owner, group and mode, and what holds it.
    bool userMayOpen() const { return m_mayOpen; }
    const QString& groupName() const { return m_group; }
    const std::optional<Lock>& lock() const { return m_lock; }
    const QList<SeenProcess>& holders() const { return m_holders; }
    // "/dev/serial/by-id/NAME" of every attached adapter, each with its device.
    const QStringList& attached() const { return m_attached; }
    bool brlttyRunning() const { return m_brltty; }

private:
    QString holderText() const;
    QString lockWriteCause() const;

    QString m_port;
    int m_failureError = 0;
    QString m_lockFile; // the device's lock file, whether there is one or not
    QString m_device;
    bool m_exists = false;
    bool m_mayOpen = false;
    QString m_owner;
    QString m_group;
    QString m_mode;
    QString m_user;
    bool m_userInGroupDatabase = false;
    std::optional<Lock> m_lock;
    QList<SeenProcess> m_holders;
    bool m_holdersVisible = true;
    QStringList m_attached;
    QStringList m_byIdOfDevice;
    bool m_brltty = false;
    Problem m_problem = Problem::None;
};
