/*
 * Works out why a serial port could not be opened or stopped working, and puts the cause into
 * words. Diagnose first gathers facts (the device behind the name, attached adapters, processes
 * that hold it, permissions, lock file) and then settles on one Problem from these facts and from
 * the failure's step and system error. The device comes first because the later checks compare
 * against it. The text methods read only what Diagnose stored: explanation gives the long form,
 * summary a few words, and report lists the facts whatever the problem is.
 */
#include "link/PortDiagnosis.h"

#include "link/PortDevice.h"
#include "link/SystemAdvice.h"
#include "program/PrintableBytes.h"
#include "storage/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Names from the system are shown as they are, except characters that would steer a terminal.
QString shown(const QString& text) {
    return PrintableText(text);
}

// A path as a shell command takes it.
QString quoted(const QString& path) {
    // A path made only of these characters means the same to a shell with or without quotes;
    // anything else, a space or a dollar sign for instance, goes between single quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:@,=-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString q = shown(path);
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

// Small system files (a process's name, a lock file) are read in full; anything larger is no
// such file. Only plain files: the lock folder is open to every user, and a pipe planted there
// under a lock's name would hold the diagnosis, and the window, in open().
QByteArray readSystemFile(const QString& path, qint64 limit = 64 * 1024) {
    FileContent content;
    // A true result is a failure; callers get empty bytes and treat the file as if it held
    // nothing.
    if (SafeFile::TryReadFile(QFile::encodeName(path), limit, FileKinds::RegularOnly, &content))
        return {};
    return content.bytes;
}

bool isNumber(const QString& name) {
    // With at most 18 digits the name fits a qint64, whose largest value has 19, so the later
    // toLongLong cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(name).hasMatch();
}

#ifdef Q_OS_UNIX
struct GroupEntry {
    QString name;
    QStringList members;
};

// Searches a file in the form of /etc/group, name:password:gid:members. For gid 20 the line
// "dialout:x:20:user1,user2" gives the name dialout and two members. A gid that the file does not
// list gives nothing, and Diagnose then shows the bare number.
std::optional<GroupEntry> groupOf(const QString& groupFile, unsigned gid) {
    const QList<QByteArray> lines = readSystemFile(groupFile, 4 * 1024 * 1024).split('\n');
    for (const QByteArray& line : lines) {
        const QStringList fields = QString::fromLocal8Bit(line).split(u':');
        bool ok = false;
        // A field that is no number converts to 0 and would pass for the group with gid 0, hence
        // the test of ok, which && evaluates after the conversion has set it.
        if (fields.size() >= 4 && fields[2].toUInt(&ok) == gid && ok)
            return GroupEntry{fields[0], fields[3].trimmed().split(u',', Qt::SkipEmptyParts)};
    }
    return std::nullopt;
}
#endif

// Empty when the process has ended meanwhile or its comm file cannot be read; processText then
// shows the PID alone.
QString processName(const QString& procRoot, qint64 pid) {
    return QString::fromLocal8Bit(
        readSystemFile(QStringLiteral("%1/%2/comm").arg(procRoot).arg(pid)).trimmed());
}

QString processText(const SeenProcess& process) {
    if (process.program.isEmpty())
        return QStringLiteral("PID %1").arg(process.pid);
    return QStringLiteral("%1 (PID %2)").arg(shown(process.program)).arg(process.pid);
}

#ifdef Q_OS_UNIX
QString modeText(mode_t mode) {
    // Only character devices and folders get a letter of their own; every other type shows as "-".
    QString text = S_ISCHR(mode)   ? QStringLiteral("c")
                   : S_ISDIR(mode) ? QStringLiteral("d")
                                   : QStringLiteral("-");
    const char* letters = "rwxrwxrwx";
    // 0400 is the owner's read bit, and each shift moves one place on, down to the others' execute
    // bit. A character device with mode 0660 reads crw-rw----.
    for (int i = 0; i < 9; ++i)
        text += (mode & (0400 >> i)) ? QChar::fromLatin1(letters[i]) : QChar(u'-');
    return text;
}

QString userName(uid_t uid) {
    // getpwuid returns storage that a later call may overwrite, so the name is turned into a
    // QString at once. A uid without an account shows as its number.
    if (const passwd* pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

// Whether the user's ids grant these permission bits (rw = 6) on a file: the owner's bits for
// its owner, the group's for a member of its group, the others' for the rest.
bool grants(const UserIdentity& user, const struct stat& st, mode_t bits) {
    if (user.uid == 0)
        return true;
    // The first class that fits decides alone, as in the kernel: an owner whose own bits lack
    // write is refused even if the group's bits would allow it. For rw (6) the owner's mask is
    // 0600 and the group's 0060.
    if (user.uid == st.st_uid)
        return (st.st_mode & (bits << 6)) == (bits << 6);
    if (user.gid == st.st_gid || user.loginGroups.contains(unsigned(st.st_gid)))
        return (st.st_mode & (bits << 3)) == (bits << 3);
    return (st.st_mode & bits) == bits;
}

// Whether the user may delete a file from a folder: write and search on the folder, and in a
// folder with the sticky bit (as the lock folder has) only one's own files.
bool mayDelete(const UserIdentity& user, const QString& file, const QString& folder) {
    struct stat dirStat {
    }, fileStat{};
    // The folder is followed through links, but the file is not: deleting removes the link itself,
    // so the link's own owner counts.
    if (::stat(QFile::encodeName(folder).constData(), &dirStat) != 0 ||
        ::lstat(QFile::encodeName(file).constData(), &fileStat) != 0)
        return false;
    if (user.uid == 0)
        return true;
    // 3 is write (2) plus search (1); removing a name from a folder needs both, while the file's
    // own mode plays no part.
    if (!grants(user, dirStat, 3))
        return false;
    // Under the sticky bit the owner of the folder may delete as well as the owner of the file.
    return !(dirStat.st_mode & S_ISVTX) || fileStat.st_uid == user.uid ||
           dirStat.st_uid == user.uid;
}
#endif

// Whether an open line failed because its device hung up: a terminal answers every request on a
// hung-up line, and every read once the other end has closed, with EIO. That is the device's own
// word; the name, looked at afterwards, may already belong to another device (a pseudo-terminal's
// number is handed out again at once, an adapter plugged in again takes the same name).
bool hungUp(const EComPort& failure) {
#ifdef Q_OS_UNIX
    return failure.SystemError() == EIO;
#else
    Q_UNUSED(failure);
    return false;
#endif
}

// The errors that tell a lock file could not be written.
bool lockUnwritable(int error) {
#ifdef EDQUOT
    if (error == EDQUOT)
        return true;
#endif
    return error == EFBIG || error == ENOSPC || error == EROFS;
}

} // namespace

UserIdentity UserIdentity::OfProcess() {
    UserIdentity user;
#ifdef Q_OS_UNIX
    // The effective ids are taken, since opening and deleting files is judged by them and not by
    // the real ones.
    user.uid = ::geteuid();
    user.gid = ::getegid();
    // A size of 0 asks only for the number of groups; the second call fills the list.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(size_t(count), 0);
        // This is -1 when the call fails, for example because the list has grown since it was
        // counted; the loop then adds no group.
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            user.loginGroups << unsigned(groups[size_t(i)]);
    }
    user.name = userName(user.uid);
#endif
    return user;
}

// The permission step already writes a provisional m_problem, which the chain at the end keeps or
// replaces. Without a failure the port is judged as if it were about to be opened, so a caller may
// also ask in advance.
PortDiagnosis PortDiagnosis::Diagnose(const QString& port, const std::optional<EComPort>& failure,
                                      const SystemRoots& roots, const UserIdentity& user) {
    PortDiagnosis d;
    d.m_port = port;
    d.m_failureError = failure ? failure->SystemError() : 0;
    d.m_user = user.name.isEmpty() ? QString::number(user.uid) : user.name;

    // The device the name leads to; /dev is read from its root.
    const PortDevice named = DeviceOfPort(port, roots.dev);
    const QString given = named.path;
    const QString devRoot = QDir::cleanPath(roots.dev);
    d.m_exists = named.exists;
    d.m_device = named.device;
    // The device as this system shows it, for comparing with links' targets.
    const QString canonical = named.exists
                                  ? QFileInfo(named.device.startsWith(QStringLiteral("/dev/"))
                                                  ? devRoot + named.device.mid(4)
                                                  : named.device)
                                        .canonicalFilePath()
                                  : QString();

    // Adapters attached, by their stable names.
    const QString byId = devRoot + QStringLiteral("/serial/by-id");
    for (const QFileInfo& link : QDir(byId).entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        // Spelled under the real /dev even when the links were read from another root, because
        // this is the name a user can type.
        const QString name = QStringLiteral("/dev/serial/by-id/") + link.fileName();
        const QString tty = QFileInfo(target).fileName();
        // A link that leads nowhere has no target name and is listed by its own name alone.
        d.m_attached << (tty.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, tty));
        // Both sides are fully resolved paths in the folder that was read, so they compare equal
        // whatever links lead to it.
        if (d.m_exists && target == canonical)
            d.m_byIdOfDevice << name;
    }

    // Processes: the braille service, and those holding the device open.
    const qint64 self = QCoreApplication::applicationPid();
    const QDir proc(roots.proc);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!isNumber(entry))
            continue;
        const qint64 pid = entry.toLongLong();
        const QString name = processName(roots.proc, pid);
        // Looked for before the test of m_exists, because brltty matters to the verdict exactly
        // when the port is missing.
        if (name == u"brltty")
            d.m_brltty = true;
        // Without a device there is nothing to hold, and this program's own open line must not be
        // reported as a foreign holder.
        if (!d.m_exists || pid == self)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        // Other users' descriptors are normally closed to an ordinary user. The flag records that
        // an empty list of holders does not prove that nobody has the device open.
        if (!fds.isReadable()) {
            d.m_holdersVisible = false;
            continue;
        }
        // Descriptor links to a serial port lead to a device file, so the System filter is needed
        // for them to be listed.
        for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            // The device is compared in both spellings, since they differ when /dev is read from a
            // folder of its own.
            if (target == d.m_device || target == canonical) {
                d.m_holders << SeenProcess{pid, name};
                // One match is enough: a process that has the device open twice is still listed
                // once.
                break;
            }
        }
    }

#ifdef Q_OS_UNIX
    // Stays false when the device is missing or cannot be looked at, so that m_mayOpen does not
    // claim access.
    bool modeAllows = false;
    if (d.m_exists) {
        struct stat st {};
        if (::stat(QFile::encodeName(canonical).constData(), &st) == 0) {
            d.m_owner = userName(st.st_uid);
            d.m_mode = modeText(st.st_mode);
            const auto group = groupOf(roots.groupFile, unsigned(st.st_gid));
            d.m_group = group ? group->name : QString::number(st.st_gid);
            // The primary group is recorded in the user's account and often not in the member
            // list, so both are checked.
            d.m_userInGroupDatabase =
                user.gid == st.st_gid || (group && group->members.contains(user.name));
            // Read and write are both needed (6). On a refusal, membership is blamed only where it
            // would help: the group itself has rw, and the user is not the owner, who is judged by
            // the owner's bits alone. With mode 0660 and group dialout, a user outside the group
            // gets NotInGroup, and one listed in the group file but without the group in this
            // login gets GroupNotInLogin. Mode 0600 gives NoAccess to anyone else but root.
            modeAllows = grants(user, st, 6);
            // Joining the group root to reach a device is no advice to give.
            if (!modeAllows && user.uid != st.st_uid && d.m_group != u"root" &&
                (st.st_mode & 060) == 060)
                d.m_problem =
                    d.m_userInGroupDatabase ? Problem::GroupNotInLogin : Problem::NotInGroup;
            else if (!modeAllows)
                d.m_problem = Problem::NoAccess;
        }
    }

    // The lock, by the device's own name and by the name the port was given.
    QStringList lockNames{LockFileName(d.m_device)};
    // A port given as a by-id link can be locked under two names, LCK..ttyUSB0 and
    // LCK..serial_by-id_ with the link's name; a plain ttyUSB0 yields the same name twice and is
    // checked once.
    if (!lockNames.contains(LockFileName(given)))
        lockNames << LockFileName(given);
    for (const QString& name : lockNames) {
        const QString file = QStringLiteral("%1/%2").arg(QDir::cleanPath(roots.lockFolder), name);
        const LockFile judged = LockFile::Judge(file, roots.proc);
        // The first name with anything under it ends the search, so the lock under the device's
        // own name takes precedence over one under the given name.
        if (judged.state() == LockFile::State::None)
            continue;
        Lock lock;
        lock.file = file;
        lock.state = judged.state();
        lock.kind = judged.kind();
        lock.pid = judged.pid();
        lock.running = judged.state() == LockFile::State::Held;
        lock.program = judged.program();
        // Worked out from ids and mode bits without trying it; it decides whether the suggested rm
        // command starts with sudo.
        lock.removable = mayDelete(user, file, roots.lockFolder);
        d.m_lock = lock;
        break;
    }
    // Set even when no lock was found, because the text for LockNotWritable has to name a file
    // that may never have come into being.
    d.m_lockFile =
        QStringLiteral("%1/%2").arg(QDir::cleanPath(roots.lockFolder), LockFileName(d.m_device));
    // A stale lock does not block by itself, as it may be taken over, but m_mayOpen also requires
    // that this user can remove it.
    const bool lockInTheWay = d.m_lock && d.m_lock->state != LockFile::State::Stale;
    d.m_mayOpen = d.m_exists && modeAllows && !lockInTheWay && !(d.m_lock && !d.m_lock->removable);
#endif

#ifndef Q_OS_UNIX
    // Windows tells by its error number alone: there are no device files, groups or lock files
    // to look at, and COM names are its own.
    return d;
#endif
    const bool lineFailed = failure && (failure->Step() == EComPort::Failed::Read ||
                                        failure->Step() == EComPort::Failed::Write);
    // No failure counts as an open, which lets the whole chain below run for a question asked in
    // advance.
    const bool openFailed = !failure || failure->Step() == EComPort::Failed::Open;
    static const QRegularExpression windowsName(QStringLiteral("^COM[0-9]+$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The first branch that fits gives the verdict, so the order matters. A failed read or write
    // comes first: the line was open by then, so neither a lock nor the permissions noted above
    // can be the cause.
    if (lineFailed) {
        // A device that hung up counts as gone even if its name exists again. Any other error on a
        // device that is still there gets no cause here.
        d.m_problem = d.m_exists && !hungUp(*failure) ? Problem::None : Problem::Vanished;
    } else if (!openFailed) {
        // A failure at some other step is neither about access nor about a lock, so the
        // provisional permission problem is cleared.
        d.m_problem = Problem::None;
    } else if (d.m_exists && d.m_lock && d.m_lock->state != LockFile::State::Stale) {
        // The lock is judged before the device is opened: it is what stood in the way.
        d.m_problem = d.m_lock->running ? Problem::LockedByProcess : Problem::BadLock;
    } else if (d.m_exists && failure && lockUnwritable(failure->SystemError())) {
        // These errors come from writing the lock file, not from the device, so they are tested
        // before the permissions get their say.
        d.m_problem = Problem::LockNotWritable;
    } else if (!d.m_exists) {
        // A COM name is explained as such even while brltty runs, because stopping that service
        // would not make such a port appear. The match ignores case, so com3 counts too.
        if (windowsName.match(port).hasMatch())
            d.m_problem = Problem::WindowsName;
        else if (d.m_brltty)
            d.m_problem = Problem::TakenByBrltty;
        else
            d.m_problem = Problem::NoSuchDevice;
    } else if (d.m_problem != Problem::None) {
        // The device's permissions already stand in the way.
    } else if (d.m_lock) {
        // Only a stale lock can arrive here, as every other state was caught above.
        d.m_problem = Problem::StaleLock;
    } else if (failure && failure->SystemError() == EBUSY) {
        // EBUSY says that someone holds the device. If the scan found nobody, the holder is out of
        // this user's sight, and the text points to a command that can name it.
        d.m_problem = d.m_holders.isEmpty() ? Problem::HeldUnseen : Problem::HeldByProcess;
    }
    return d;
}

// The cases for locks use m_lock without a test, which holds because Diagnose chooses
// LockedByProcess, BadLock and StaleLock only when it is set. A new way of choosing them must keep
// that.
QString PortDiagnosis::explanation() const {
    const QString port = shown(m_port);
    const QString device = shown(m_device);
    const QString attached =
        m_attached.isEmpty()
            ? QStringLiteral("No serial adapter is attached (nothing in /dev/serial/by-id).")
            : QStringLiteral("Attached: %1.").arg(shown(m_attached.join(QStringLiteral(", "))));
    // There is no default label, so a compiler can warn when a Problem is added without a text.
    switch (m_problem) {
    case Problem::None:
#ifndef Q_OS_UNIX
        // The system's own words for its number.
        if (m_failureError != 0)
            return SystemReason(m_failureError) + u'.';
#endif
        break;
    case Problem::NoSuchDevice:
        return QStringLiteral("There is no port %1. %2").arg(port, attached);
    case Problem::WindowsName:
        return QStringLiteral("There is no port %1: that is a Windows name. Linux names serial "
                              "ports /dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0, ... %2")
            .arg(port, attached);
    case Problem::TakenByBrltty:
        return QStringLiteral("There is no port %1, and brltty (the braille display service) is "
                              "running: it takes USB serial adapters such as CH340 and CP210x for "
                              "itself. %2")
            .arg(port, BrlttyAdvice());
    case Problem::Vanished:
        return QStringLiteral("The port %1 has gone (the adapter was unplugged or the device hung "
                              "up). Plug the adapter in again, then open the port again.")
            .arg(port);
    case Problem::NotInGroup:
        // The group and the user each appear twice, once in the sentence and once in the command,
        // in the order adduser expects: user, then group.
        return QStringLiteral("%1 belongs to the group %2, and the user %3 is not in it. Add the "
                              "user with \"sudo adduser %3 %2\", then log out and in again.")
            .arg(device, shown(m_group), shown(m_user));
    case Problem::GroupNotInLogin:
        return QStringLiteral("%1 belongs to the group %2. The user %3 is in it, but this login "
                              "does not have it yet: log out and in again.")
            .arg(device, shown(m_group), shown(m_user));
    case Problem::NoAccess:
        // One arg call fills all five places together, so the numbers may stand out of order in
        // the text. m_mode needs no shown(), as modeText builds it from fixed letters.
        return QStringLiteral("%1 has the mode %3 (owner %2, group %4): the user %5 may not read "
                              "and write it. A udev rule can give the port to a group.")
            .arg(device, shown(m_owner), m_mode, shown(m_group), shown(m_user));
    case Problem::LockedByProcess:
        // holderText brings its own request to end the program, so the sentence reads "ttyUSB0 is
        // in use by PID 812: end it first."
        return QStringLiteral("%1 is %2. Its lock file %3 stays until that program ends.")
            .arg(port, holderText(), shown(m_lock->file));
    case Problem::BadLock:
        // kind() supplies the middle of the sentence, such as "a named pipe". The path appears
        // twice, once made readable for the sentence and once quoted for the shell.
        return QStringLiteral("The lock file %1 is %2, not a lock that a program writes; anyone "
                              "may write the lock folder. Look at it, then remove it with "
                              "\"%3rm %4\".")
            .arg(shown(m_lock->file), m_lock->kind,
                 m_lock->removable ? QString() : QStringLiteral("sudo "), quoted(m_lock->file));
    case Problem::LockNotWritable:
        return QStringLiteral("The lock file %1 could not be written: %2.")
            .arg(shown(m_lockFile), lockWriteCause());
    case Problem::StaleLock:
        return QStringLiteral("%1 is locked by a program that has ended (PID %2): the lock file "
                              "%3 is left over. Remove it with \"%4rm %5\".")
            .arg(port)
            .arg(m_lock->pid)
            .arg(shown(m_lock->file), m_lock->removable ? QString() : QStringLiteral("sudo "),
                 quoted(m_lock->file));
    case Problem::HeldByProcess: {
        QStringList holders;
        for (const SeenProcess& p : m_holders)
            holders << processText(p);
        return QStringLiteral("%1 is held open by %2. End %3 first.")
            .arg(port, holders.join(QStringLiteral(", ")),
                 holders.size() == 1 ? QStringLiteral("that program")
                                     : QStringLiteral("those programs"));
    }
    case Problem::HeldUnseen:
        // The command takes the resolved device, because a bare name such as ttyUSB0 would be
        // looked for in the working folder.
        return QStringLiteral("%1 is held open by another program, which this user cannot see; "
                              "\"sudo fuser -v %2\" names it.")
            .arg(port, quoted(m_device));
    }
    return {};
}

// Problems that look alike from outside share one text here, while explanation tells them apart.
// Without a problem the result is empty.
QString PortDiagnosis::summary() const {
    switch (m_problem) {
    case Problem::None:
        break;
    case Problem::NoSuchDevice:
    case Problem::WindowsName:
    case Problem::TakenByBrltty:
        return QStringLiteral("no such port");
    case Problem::Vanished:
        return QStringLiteral("the port has gone");
    case Problem::NotInGroup:
    case Problem::GroupNotInLogin:
    case Problem::NoAccess:
        return QStringLiteral("permission denied");
    case Problem::LockedByProcess:
        return holderText();
    case Problem::HeldByProcess:
    case Problem::HeldUnseen:
        return QStringLiteral("in use by another program");
    case Problem::BadLock:
        return QStringLiteral("its lock file is %1").arg(m_lock->kind);
    case Problem::LockNotWritable:
        return QStringLiteral("the lock file cannot be written");
    case Problem::StaleLock:
        return QStringLiteral("locked by a program that has ended");
    }
    return {};
}

// Used by both explanation and summary, so its wording must fit after "is" and also stand alone.
// It is empty without a lock.
QString PortDiagnosis::holderText() const {
    if (!m_lock)
        return {};
    if (m_lock->program.isEmpty())
        return QStringLiteral("in use by PID %1: end it first").arg(m_lock->pid);
    return QStringLiteral("in use by PID %1 (%2): end it first")
        .arg(m_lock->pid)
        .arg(shown(m_lock->program));
}

QString PortDiagnosis::lockWriteCause() const {
    // The cases mirror the errors that lockUnwritable accepts; a number added there without a case
    // here gets the system's own text.
    switch (m_failureError) {
    case EFBIG:
        return QStringLiteral("no file may grow (the file size limit, ulimit -f, is too small)");
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota is worded like a full file system. The guard matches the one in
    // lockUnwritable, for systems that do not define the number.
    case EDQUOT:
#endif
        return QStringLiteral("its file system is full");
    case EROFS:
        return QStringLiteral("its file system is read-only");
    default:
        break;
    }
    return QString::fromLocal8Bit(strerror(m_failureError));
}

// The lock and brltty lines are always present, while owner, access, holders and by-id names
// appear only when the device exists.
QStringList PortDiagnosis::report() const {
    QStringList lines;
    if (!m_exists) {
        lines << QStringLiteral("device: none");
    } else {
        lines << QStringLiteral("device: %1").arg(shown(m_device));
        lines << QStringLiteral("owner: %1, group: %2, mode: %3")
                     .arg(shown(m_owner), shown(m_group), m_mode);
        lines << QStringLiteral("this user (%1): %2")
                     .arg(shown(m_user), m_mayOpen ? QStringLiteral("may open it")
                                                   : QStringLiteral("may not open it"));
    }
    if (!m_lock) {
        lines << QStringLiteral("lock file: none");
    } else {
        // Only these two states carry a process id. Judge looks up a program name for a running
        // holder alone, so a stale lock reads "PID 4242, ended (left over)"; the other states are
        // described by their kind.
        if (m_lock->state == LockFile::State::Held || m_lock->state == LockFile::State::Stale)
            lines << QStringLiteral("lock file: %1, %2, %3")
                         .arg(shown(m_lock->file), processText({m_lock->pid, m_lock->program}),
                              m_lock->running ? QStringLiteral("running")
                                              : QStringLiteral("ended (left over)"));
        else
            lines << QStringLiteral("lock file: %1, %2").arg(shown(m_lock->file), m_lock->kind);
    }
    if (m_exists) {
        QStringList holders;
        for (const SeenProcess& p : m_holders)
            holders << processText(p);
        QString text =
            holders.isEmpty() ? QStringLiteral("none seen") : holders.join(QStringLiteral(", "));
        // Added to the list whether it is empty or not, since even named holders may not be the
        // only ones.
        if (!m_holdersVisible)
            text += QStringLiteral(" (the processes of other users cannot be seen)");
        lines << QStringLiteral("held open by: ") + text;
        lines << QStringLiteral("by-id names: ") +
                     (m_byIdOfDevice.isEmpty() ? QStringLiteral("none")
                                               : shown(m_byIdOfDevice.join(QStringLiteral(", "))));
    }
    lines << QStringLiteral("brltty: ") +
                 (m_brltty ? QStringLiteral("running") : QStringLiteral("not running"));
    return lines;
}
