#include "link/LockFile.h"
#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs make as the user nobody where this test may change users (as root), else as itself: the
// lock folder is open to every user, and what is planted there is another user's file.
void asAnotherUser(const std::function<void()>& make) {
    if (::geteuid() != 0) {
        make();
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        make();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class LockFolder {
public:
    LockFolder() { ::chmod(QFile::encodeName(dir.path()).constData(), 01777); }
    QString path(const char* name = "LCK..ttyUSB0") const {
        return dir.filePath(QString::fromLatin1(name));
    }
    QTemporaryDir dir;
};

} // namespace

// Every usual form of a lock, naming this test, a running program of another name, and a
// process that has ended: a running process holds the line, whatever its name; only an ended
// one's lock is stale.
TEST(LockFile, EveryFormNamesItsProcessAndARunningOneHoldsTheLine) {
    const OtherProgram other;
    const qint64 self = QCoreApplication::applicationPid();
    const QString selfName =
        QString::fromLocal8Bit(contentOf(QStringLiteral("/proc/%1/comm").arg(self)).trimmed());
    struct Holder {
        const char* what;
        qint64 pid;
        LockFile::State state;
        QString program;
    };
    const Holder holders[] = {
        {"this test", self, LockFile::State::Held, selfName},
        {"another program", other.pid(), LockFile::State::Held, QStringLiteral("sleep")},
        {"an ended process", endedProcess(), LockFile::State::Stale, QString()},
    };
    struct Form {
        const char* what;
        std::function<QByteArray(qint64)> content;
    };
    const Form forms[] = {
        {"ten places",
         [](qint64 pid) { return QByteArray::number(pid).rightJustified(10) + '\n'; }},
        {"bare number", [](qint64 pid) { return QByteArray::number(pid) + '\n'; }},
        {"no line end", [](qint64 pid) { return QByteArray::number(pid); }},
        {"name and user",
         [](qint64 pid) { return QByteArray::number(pid).rightJustified(10) + " minicom root\n"; }},
        {"three lines", [](qint64 pid) { return QByteArray::number(pid) + "\nkorvu\nhost\n"; }},
        {"four bytes",
         [](qint64 pid) {
             const qint32 binary = qint32(pid);
             return QByteArray(reinterpret_cast<const char*>(&binary), 4);
         }},
    };
    for (const Holder& holder : holders) {
        for (const Form& form : forms) {
            LockFolder folder;
            const QByteArray content = form.content(holder.pid);
            asAnotherUser([&] { put(folder.path(), content); });
            const LockFile lock = LockFile::Judge(folder.path());
            const std::string row = std::string(holder.what) + ", " + form.what;
            EXPECT_EQ(lock.state(), holder.state) << row;
            EXPECT_EQ(lock.pid(), holder.pid) << row;
            EXPECT_EQ(lock.program(), holder.program) << row;
            EXPECT_EQ(lock.standsInTheWay(), holder.state == LockFile::State::Held) << row;
            // Judging changes nothing.
            EXPECT_EQ(contentOf(folder.path()), content) << row;
        }
    }
}

// What is no lock under a lock's name, planted by another user in the folder every user may
// write: refused at once with its kind, without waiting in open() and without reading more than
// a lock's size.
TEST(LockFile, WhatIsNoLockIsRefusedAtOnceWithItsKind) {
    struct Planted {
        const char* what;
        std::function<void(const QByteArray&)> make;
        LockFile::State state;
        QString kind;
    };
    const Planted planted[] = {
        {"pipe", [](const QByteArray& p) { ::mkfifo(p.constData(), 0666); },
         LockFile::State::NotAFile, QStringLiteral("a named pipe")},
        {"link to /dev/zero", [](const QByteArray& p) { ::symlink("/dev/zero", p.constData()); },
         LockFile::State::NotAFile, QStringLiteral("a symbolic link")},
        {"link to a lock",
         [](const QByteArray& p) {
             put(QFile::decodeName(p) + ".real", "      4242\n");
             ::symlink((p + ".real").constData(), p.constData());
         },
         LockFile::State::NotAFile, QStringLiteral("a symbolic link")},
        {"folder", [](const QByteArray& p) { ::mkdir(p.constData(), 0777); },
         LockFile::State::NotAFile, QStringLiteral("a folder")},
        {"3 GB file",
         [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0644);
             if (fd >= 0) {
                 // Sparse: the size a reader would see, without the disk space.
                 EXPECT_EQ(::ftruncate(fd, off_t(3) << 30), 0);
                 ::close(fd);
             }
         },
         LockFile::State::TooLarge, QStringLiteral("larger than 1024 bytes")},
        {"1025 bytes",
         [](const QByteArray& p) { put(QFile::decodeName(p), QByteArray(1025, '7')); },
         LockFile::State::TooLarge, QStringLiteral("larger than 1024 bytes")},
        {"empty file", [](const QByteArray& p) { put(QFile::decodeName(p), {}); },
         LockFile::State::NoProcess, QStringLiteral("a file that names no process")},
        {"text", [](const QByteArray& p) { put(QFile::decodeName(p), "locked by me\n"); },
         LockFile::State::NoProcess, QStringLiteral("a file that names no process")},
        {"process 0", [](const QByteArray& p) { put(QFile::decodeName(p), "         0\n"); },
         LockFile::State::NoProcess, QStringLiteral("a file that names no process")},
    };
    for (const Planted& p : planted) {
        LockFolder folder;
        const QByteArray native = QFile::encodeName(folder.path());
        asAnotherUser([&] { p.make(native); });
        QElapsedTimer took;
        took.start();
        const LockFile lock = LockFile::Judge(folder.path());
        // Waiting in open() would be for ever; a busy machine may take its time all the same.
        EXPECT_LT(took.elapsed(), 5000) << p.what;
        EXPECT_EQ(lock.state(), p.state) << p.what;
        EXPECT_EQ(lock.kind(), p.kind) << p.what;
        EXPECT_EQ(lock.file(), folder.path()) << p.what;
        EXPECT_TRUE(lock.standsInTheWay()) << p.what;
        EXPECT_FALSE(lock.removeStale()) << p.what;
    }
}

// Only the stale lock that was judged is taken away: one put in its place meanwhile stays.
TEST(LockFile, OnlyTheJudgedStaleLockIsRemoved) {
    LockFolder folder;
    const QByteArray stale = QByteArray::number(endedProcess()).rightJustified(10) + '\n';
    put(folder.path(), stale);
    const LockFile first = LockFile::Judge(folder.path());
    ASSERT_EQ(first.state(), LockFile::State::Stale);
    EXPECT_TRUE(first.removeStale());
    EXPECT_FALSE(QFile::exists(folder.path()));

    put(folder.path(), stale);
    const LockFile second = LockFile::Judge(folder.path());
    ASSERT_TRUE(QFile::remove(folder.path()));
    put(folder.path() + ".new", "      4242\n");
    ASSERT_TRUE(QFile::rename(folder.path() + ".new", folder.path()));
    EXPECT_FALSE(second.removeStale());
    EXPECT_EQ(contentOf(folder.path()), "      4242\n");
}

TEST(LockFile, NoFileIsNoLock) {
    LockFolder folder;
    const LockFile lock = LockFile::Judge(folder.path());
    EXPECT_EQ(lock.state(), LockFile::State::None);
    EXPECT_FALSE(lock.standsInTheWay());
}

// The binary form is known by its size of four bytes before any reading as text, so that a
// process id whose bytes also read as a short text is read as the number it is; a text number
// fills its line.
TEST(LockFile, FourBytesAreTheBinaryFormAndATextNumberFillsItsLine) {
    const struct {
        const char* what;
        QByteArray content;
        qint64 pid;
    } rows[] = {
        {"8249, binary, reads as \"9 \"", QByteArray("\x39\x20\x00\x00", 4), 8249},
        {"2608, binary, reads as \"0\\n\"", QByteArray("\x30\x0A\x00\x00", 4), 2608},
        {"three digits and a line end", "123\n", 123},
        {"four digits, no line end", "1234", 1234},
        {"ten places", "      4242\n", 4242},
        {"name and user", "      4242 minicom root\n", 4242},
        {"Qt's lines", "4242\nkorvu\nhost\n", 4242},
        {"five bytes that are no text", QByteArray("\x39\x20\x00\x00\x00", 5), 0},
        {"a number with more on its line", "4242x\n", 0},
        {"a number before a NUL", QByteArray("42\0\n", 4), 0},
        {"four bytes naming no process id", QByteArray("\xFF\xFF\xFF\x7F", 4), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LockFile::ProcessId(row.content), row.pid) << row.what;
}
