#include "storage/SafeFile.h"
#include "storage/TMemIniFile.h"
#include "tests/storage/PermissionChecks.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <ostream>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString denied = QString::fromUtf8("Dateizugriff verweigert");
// A user other than the one running the test: nobody, or where that is the tester, another.
uid_t otherUser() {
    return geteuid() == 65534 ? 1000 : 65534;
}

struct Outcome {
    int code;
    QString message;
};

Outcome outcomeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return {e.ErrorCode(), e.Message()};
    } catch (const Exception& e) {
        return {-100, e.Message()};
    }
    return {0, QStringLiteral("(no error)")};
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The kernel's refusal to follow another user's link in a sticky, world-writable folder, switched
// on for the test where it is off and the test may switch it; back as it was afterwards.
class ProtectedSymlinks {
public:
    ProtectedSymlinks() {
        std::ifstream in("/proc/sys/fs/protected_symlinks");
        int value = -1;
        in >> value;
        if (value == 1)
            return;
        if (value != 0 || geteuid() != 0) {
            m_skip = "fs.protected_symlinks is off and cannot be switched on by this user";
            return;
        }
        std::ofstream out("/proc/sys/fs/protected_symlinks");
        out << 1;
        out.close();
        m_restore = bool(out);
        if (!m_restore)
            m_skip = "fs.protected_symlinks cannot be switched on here";
    }
    ~ProtectedSymlinks() {
        if (m_restore) {
            std::ofstream out("/proc/sys/fs/protected_symlinks");
            out << 0;
        }
    }
    const char* skipReason() const { return m_skip; }

private:
    const char* m_skip = nullptr;
    bool m_restore = false;
};

// Runs action in a child process and tells how it ended: its exit code, or -signal. A child still
// running after the time limit is killed and counts as hung.
int inChild(const std::function<int()>& action, int limitSeconds = 10) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(unsigned(limitSeconds));
        _exit(action());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The error number of an action as a child's exit code: 0, the number, or 200 for the
// not-a-plain-file refusal.
int errorOf(const std::function<void()>& action) {
    const Outcome outcome = outcomeOf(action);
    if (outcome.code == NotRegularFileError)
        return outcome.message == denied ? 200 : 201;
    return outcome.code >= 0 && outcome.code < 200 ? outcome.code : 202;
}

class FileSafetyTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Another user plants links in a shared folder (sticky and writable by all, as /tmp) that point
// at the victim's files; the victim saves to the link's name. The kernel refuses to follow such
// a link, and so the save is refused, by cause, and the victim's files stay as they were: also
// a link that points nowhere makes nothing. The victim's own link in the same folder still works.
TEST_F(FileSafetyTest, AnotherUsersLinkInASharedFolderIsRefusedByTheKernel) {
    const ProtectedSymlinks protection;
    if (protection.skipReason())
        GTEST_SKIP() << protection.skipReason();
    const QString shared = path("shared");
    const QString home = path("home");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(chmod(native(shared).constData(), 01777), 0);
    ASSERT_NO_FATAL_FAILURE(put(home + "/notes.txt", "the victim's notes"));
    ASSERT_NO_FATAL_FAILURE(put(shared + "/terminal.ini", "[ComPort]\r\nComPort=COM1\r\n"));

    const auto plant = [&](const QString& name, const QString& target, uid_t owner) {
        const QByteArray link = native(shared + "/" + name);
        ::unlink(link.constData());
        return symlink(native(target).constData(), link.constData()) == 0 &&
               lchown(link.constData(), owner, owner) == 0;
    };
    if (!plant("probe", home + "/notes.txt", otherUser()))
        GTEST_SKIP() << "needs root to plant a link owned by another user";

    // terminal.ini as read at start; another user swaps in a link before the close.
    TMemIniFile ini(shared + "/terminal.ini");
    ini.WriteString("ComPort", "BaudRate", "4800");

    struct Case {
        const char* what;
        QString target; // what the planted link points at
        std::function<void(const QString& link)> save;
        int code;
        QString message;
    };
    const auto program = [](FileKinds kinds) {
        return [kinds](const QString& link) { SafeFile::SaveFile(link, "\x01\x02", kinds); };
    };
    const QString iniDenied = QString("Datei \"%1\" kann nicht erstellt werden. %2")
                                  .arg(shared + "/terminal.ini", qt_error_string(EACCES));
    const Case cases[] = {
        {"korvu's save over a file", home + "/notes.txt", program(FileKinds::AnyKind), EACCES,
         denied},
        {"the window's save over a file", home + "/notes.txt", program(FileKinds::RegularOnly),
         EACCES, denied},
        {"a save through a link to nothing", home + "/new.kvu", program(FileKinds::AnyKind), EACCES,
         denied},
        {"terminal.ini swapped for a link", home + "/notes.txt",
         [&](const QString&) { ini.UpdateFile(); }, -100, iniDenied},
    };
    const char* names[] = {"x.kvu", "y.kvu", "z.kvu", "terminal.ini"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString link = shared + "/" + names[n++];
        ASSERT_TRUE(plant(QFileInfo(link).fileName(), c.target, otherUser()));
        Outcome outcome{};
        {
            const PermissionChecks checks; // a victim without root's overrides, where possible
            outcome = outcomeOf([&] { c.save(link); });
        }
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    EXPECT_EQ(contentOf(home + "/notes.txt"), "the victim's notes");
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"notes.txt"});

    // The same with a victim who is no administrator, in a folder of their own.
    const uid_t victim = 1000;
    const QString own = path("victim");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_NO_FATAL_FAILURE(put(own + "/notes.txt", "the user's notes"));
    ASSERT_EQ(chmod(native(m_dir.path()).constData(), 0755), 0);
    for (const QString& mine : {own, own + "/notes.txt"})
        ASSERT_EQ(chown(native(mine).constData(), victim, victim), 0);
    ASSERT_EQ(chmod(native(own).constData(), 0700), 0);
    for (const char* target : {"/notes.txt", "/new.kvu"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(plant("user.kvu", own + target, otherUser()));
        const int result = inChild([&] {
            if (setgroups(0, nullptr) != 0 || setgid(victim) != 0 || setuid(victim) != 0)
                return 254;
            return errorOf([&] { SafeFile::SaveFile(shared + "/user.kvu", "\x01\x02"); });
        });
        EXPECT_EQ(result, EACCES);
    }
    EXPECT_EQ(contentOf(own + "/notes.txt"), "the user's notes");
    EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"notes.txt"});

    // The victim's own link: followed, its file replaced, the link kept.
    ASSERT_TRUE(plant("own.kvu", home + "/notes.txt", geteuid()));
    EXPECT_EQ(outcomeOf([&] { SafeFile::SaveFile(shared + "/own.kvu", "mine"); }).code, 0);
    EXPECT_EQ(contentOf(home + "/notes.txt"), "mine");
    EXPECT_TRUE(QFileInfo(shared + "/own.kvu").isSymLink());
}

// A save through one's own link that points nowhere is refused as cp refuses it: nothing is made
// where the link points, wherever that is, and the link stays.
TEST_F(FileSafetyTest, ASaveThroughALinkThatPointsNowhereMakesNothing) {
    const QString target = path("elsewhere/new.kvu");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_EQ(symlink(native(target).constData(), native(path("link.kvu")).constData()), 0);
    for (const FileKinds kinds : {FileKinds::AnyKind, FileKinds::RegularOnly}) {
        const Outcome outcome =
            outcomeOf([&] { SafeFile::SaveFile(path("link.kvu"), "\x01\x02", kinds); });
        EXPECT_EQ(outcome.code, DanglingLinkError);
        EXPECT_EQ(outcome.message, "Dateizugriff verweigert");
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QFileInfo(path("link.kvu")).isSymLink());
    }
    EXPECT_EQ(SystemReason(DanglingLinkError), "Not writing through a link that points nowhere");
}

// Where only plain files are taken, a pipe (with or without the other side), a device or a
// socket is refused at once, by cause, and left as it was; a link to one is no different. Where
// every kind is taken, the save into a pipe without a reader is refused at once as well.
TEST_F(FileSafetyTest, PipesDevicesAndSocketsNeverHoldUpTheWindow) {
    const QString fifo = path("pipe.kvu");
    ASSERT_EQ(mkfifo(native(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, path("link-to-pipe.kvu")));
    const QString socketPath = path("socket.kvu");
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, native(socketPath).constData(), sizeof address.sun_path);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const auto read = [](const QString& file, FileKinds kinds) {
        return [=] { return errorOf([&] { SafeFile::ReadFile(file, 1024, kinds); }); };
    };
    const auto save = [](const QString& file, FileKinds kinds) {
        return [=] { return errorOf([&] { SafeFile::SaveFile(file, "ab", kinds); }); };
    };
    const auto regular = FileKinds::RegularOnly;
    struct Case {
        const char* what;
        std::function<int()> action;
        int result;
    };
    const Case cases[] = {
        {"read a pipe without writer", read(fifo, regular), 200},
        {"save to a pipe without reader", save(fifo, regular), 200},
        {"read through a link to a pipe", read(path("link-to-pipe.kvu"), regular), 200},
        {"save through a link to a pipe", save(path("link-to-pipe.kvu"), regular), 200},
        {"read a device", read("/dev/zero", regular), 200},
        {"save to a device", save("/dev/null", regular), 200},
        {"read a socket", read(socketPath, regular), 200},
        {"save to a socket", save(socketPath, regular), 200},
        {"korvu's save to a pipe without reader", save(fifo, FileKinds::AnyKind), ENXIO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inChild(c.action), c.result) << c.what;

    // With a writer waiting on the other side, the window still takes nothing from the pipe.
    const int writer = inChild([&] {
        const int fd = open(native(fifo).constData(), O_RDWR); // both ends: never waits
        const Outcome outcome = outcomeOf([&] { SafeFile::ReadFile(fifo, 1024, regular); });
        return outcome.code == NotRegularFileError ? 0 : 1 + (fd < 0);
    });
    EXPECT_EQ(writer, 0);
    close(server);
    struct stat st {};
    ASSERT_EQ(lstat(native(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Under a file-size limit a save fails with its own error rather than ending the program, and
// leaves neither a temporary file nor a part of the new one; an old file keeps its content.
TEST_F(FileSafetyTest, AFileSizeLimitFailsTheSaveAndLeavesNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(put(path("old.kvu"), "old program"));
    for (const QString& file : {path("old.kvu"), path("new.kvu")}) {
        const int result = inChild([&] {
            SafeFile::IgnoreFileSizeSignal();
            rlimit limit{100, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            return errorOf([&] { SafeFile::SaveFile(file, QByteArray(200, 'x')); });
        });
        EXPECT_EQ(result, EFBIG) << file.toStdString();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"old.kvu"});
    EXPECT_EQ(contentOf(path("old.kvu")), "old program");
}

// Another writer puts bytes behind the new end while a save overwrites a file in place: the
// save is stopped at each of its writes (by tracing its system calls) and the bytes go in there.
// The saved file ends where the new program ends, longer or shorter than the old one.
TEST_F(FileSafetyTest, AnInPlaceSaveEndsTheFileWhereTheProgramEnds) {
    const QString locked = path("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString file = locked + "/prog.kvu";
    for (const int newSize : {120, 6}) {
        SCOPED_TRACE(testing::Message() << "new size " << newSize);
        ASSERT_EQ(chmod(native(locked).constData(), 0755), 0);
        ASSERT_NO_FATAL_FAILURE(put(file, QByteArray(20, 'o')));
        ASSERT_EQ(chmod(native(locked).constData(), 0555), 0); // no new file: in place
        const QByteArray program(newSize, 'n');

        const pid_t child = fork();
        if (child == 0) {
            const PermissionChecks checks;
            if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
                _exit(100);
            raise(SIGSTOP);
            SaveStrategy used{};
            const Outcome outcome = outcomeOf([&] { used = SafeFile::SaveFile(file, program); });
            _exit(outcome.code != 0 ? 101 : used == SaveStrategy::InPlace ? 0 : 102);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFSTOPPED(status)) {
            GTEST_SKIP() << "system calls cannot be traced here";
        }
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        const int other = open(native(file).constData(), O_WRONLY);
        ASSERT_GE(other, 0);
        int writesSeen = 0;
        bool entering = true;
        for (;;) {
            ASSERT_EQ(ptrace(PTRACE_SYSCALL, child, nullptr, nullptr), 0);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status) || WIFSIGNALED(status))
                break;
            if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80))
                continue;
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                close(other);
                GTEST_SKIP() << "system call details cannot be read here";
            }
            entering = info.op == PTRACE_SYSCALL_INFO_ENTRY;
            if (entering && (info.entry.nr == SYS_pwrite64 || info.entry.nr == SYS_write)) {
                ++writesSeen;
                ASSERT_EQ(pwrite(other, "JUNK", 4, 150), 4);
            }
        }
        close(other);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_GT(writesSeen, 0);
        EXPECT_EQ(contentOf(file), program);
    }
    chmod(native(locked).constData(), 0755);
}

// A folder that takes no new file: a writable terminal.ini in it is saved in place, as a
// program file would be.
TEST_F(FileSafetyTest, TerminalIniIsSavedInPlaceWhereTheFolderTakesNoNewFile) {
    const QString locked = path("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString file = locked + "/terminal.ini";
    ASSERT_NO_FATAL_FAILURE(put(file, "[ComPort]\r\nComPort=COM3\r\nBaudRate=300\r\n\r\n"));
    ASSERT_EQ(chmod(native(locked).constData(), 0555), 0);
    Outcome outcome{};
    {
        const PermissionChecks checks;
        if (!checks.active())
            GTEST_SKIP() << "cannot switch off root's permission override";
        outcome = outcomeOf([&] {
            TMemIniFile ini(file);
            ini.WriteString("ComPort", "BaudRate", "9600");
            ini.UpdateFile();
        });
    }
    chmod(native(locked).constData(), 0755);
    EXPECT_EQ(outcome.message, "(no error)");
    EXPECT_EQ(contentOf(file), "[ComPort]\r\nComPort=COM3\r\nBaudRate=9600\r\n\r\n");
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"terminal.ini"});
}

} // namespace
