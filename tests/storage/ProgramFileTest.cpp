/*
 * Saves and reads real files in a temporary folder of each test's own, then checks bytes, sizes,
 * folder entries, modes and inodes, so that leftover helper files and replaced files show. Tests
 * of refusals run the call through failureOf, which turns the exception into a code and a message
 * that can be compared later. Umask, limits, signal handling and permission checks belong to the
 * process or thread, so a test changes them just around the calls that need them and puts them
 * back afterwards. Folders made read-only get their write permission back at the end, because the
 * temporary folder must be removable.
 */
#include "storage/SafeFile.h"
#include "tests/storage/PermissionChecks.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared letter for letter with the exception's text. An error number without a text of its own
// is expected as "E/A-Fehler" and the number, such as 28 for ENOSPC.
const QString notFound = QString::fromUtf8("Datei nicht gefunden");
const QString badName = QString::fromUtf8("Ungültiger Dateiname");
const QString tooMany = QString::fromUtf8("Zu viele geöffnete Dateien");
const QString denied = QString::fromUtf8("Dateizugriff verweigert");

// A code of 0 means that the action ended without an exception.
struct Failure {
    int code;
    QString message;
};

// Catches EInOutError alone; another exception passes through and fails the test. An action that
// succeeds gives code 0 and a readable text, so a missing refusal shows clearly in the test's
// output.
Failure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return {e.ErrorCode(), e.Message()};
    }
    return {0, QStringLiteral("(no error)")};
}

// Byte i is i * 7 + i / 256, cut to 8 bits. As 7 is odd, the 256 bytes of a block all differ, and
// i / 256 shifts each block: byte 0 is 0, byte 256 is 1793, cut to 1. A lost or repeated block of
// 256 therefore shows. A shorter pattern is the start of a longer one, which the read limit test
// relies on.
QByteArray pattern(int length) {
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 7 + i / 256);
    return bytes;
}

// A resource limit lowered while it lives.
class LimitLowered {
public:
    // Lowers the soft limit only. The hard limit stays as it was, so a process without privileges
    // may raise the soft one again in the destructor. The soft value must not be above the hard
    // one.
    LimitLowered(int resource, rlim_t soft) : m_resource(resource) {
        getrlimit(m_resource, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        setrlimit(m_resource, &lowered);
    }
    // Runs at the end of the block even when an assertion returns or an exception leaves it, so
    // the limit cannot reach into later tests.
    ~LimitLowered() { setrlimit(m_resource, &m_saved); }

private:
    int m_resource;
    rlimit m_saved;
};

class ProgramFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Hidden and System bring in names with a leading dot, dangling links and pipes, so a helper
    // file left by a save is seen too. QDir sorts by name unless told otherwise, which lets tests
    // compare with a fixed list.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(ProgramFileTest, RoundTripsEveryByteUnchanged) {
    const QByteArray all = allByteValues();
    // Starts with NUL, line feed, carriage return and 0x1A, at which C-string or text-mode
    // handling would cut or convert the content.
    const QByteArray high = bytesOf({0x00, 0x0A, 0x0D, 0x1A}) + allByteValues(0x80, 0xFF);
    // One file saved over and over: each shorter content must replace a longer one whole.
    const QByteArray cases[] = {
        all,
        QByteArray(),
        QByteArray(200, '\0'),
        high,
        bytesOf({0x07, 0x05, 0x0E, 0x00, 0x09, 0x11, 0xFF}),
        bytesOf({0x01, 0x02, 0x0D, 0x0A, 0x1A, 0x00}),
        bytesOf({0x0D}),
    };
    const QString file = path("program.kvu");
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().left(40).constData());
        SafeFile::SaveFile(file, bytes);
        EXPECT_EQ(contentOf(file), bytes);
        const FileContent read = SafeFile::ReadFile(file, 1 << 20);
        EXPECT_EQ(read.bytes, bytes);
        EXPECT_EQ(read.size, bytes.size());
    }
    // After seven saves to one name nothing else may be left in the folder.
    EXPECT_EQ(entries(m_dir.path()), QStringList{"program.kvu"});
}

TEST_F(ProgramFileTest, NewFileFollowsUmaskAndReplacedFileKeepsItsMode) {
    struct Case {
        bool existing;
        mode_t mask;  // the process's umask during the save
        mode_t mode;  // the old file's mode, if any
        mode_t after; // the saved file's mode
    };
    // A new file gets 0666 without the bits of the mask: 0666 with mask 022 gives 0644. An old
    // file's mode must ignore the mask: 0604 under 077 would otherwise become 0600.
    const Case cases[] = {
        {false, 022, 0, 0644},   {false, 0, 0, 0666},     {false, 077, 0, 0600},
        {true, 022, 0640, 0640}, {true, 077, 0604, 0604}, {true, 0, 0755, 0755},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = path(QString("f%1.kvu").arg(n++));
        const QByteArray name = QFile::encodeName(file);
        if (c.existing) {
            put(file, "old");
            // chmod takes no notice of the umask, so the old file has exactly the mode of the
            // case, whatever put gave it.
            ASSERT_EQ(chmod(name.constData(), c.mode), 0);
        }
        // umask returns the previous mask, which goes back right after the save, before an
        // assertion can leave the test.
        const mode_t saved = umask(c.mask);
        SafeFile::SaveFile(file, "new");
        umask(saved);
        struct stat st {};
        ASSERT_EQ(stat(name.constData(), &st), 0);
        // 07777 drops the file type bits and keeps the permissions with setuid, setgid and sticky.
        EXPECT_EQ(st.st_mode & 07777, c.after) << file.toStdString();
        EXPECT_EQ(contentOf(file), "new");
    }
}

TEST_F(ProgramFileTest, SavingThroughALinkReplacesItsFileAndKeepsTheLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    put(path("real/old.kvu"), "old content");
    struct Case {
        QString link;
        QString target; // as written into the link
        QString file;   // the file it names
    };
    // The order matters: chain.kvu points to relative.kvu, which the round before has made. A
    // relative target counts from the link's folder, not from the current directory.
    const Case cases[] = {
        {path("absolute.kvu"), path("real/old.kvu"), path("real/old.kvu")},
        {path("relative.kvu"), "real/../real/old.kvu", path("real/old.kvu")},
        {path("chain.kvu"), "relative.kvu", path("real/old.kvu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        ASSERT_EQ(
            symlink(QFile::encodeName(c.target).constData(), QFile::encodeName(c.link).constData()),
            0);
        // The link's own name is the content, so each round saves different bytes and those of an
        // earlier round cannot pass.
        const QByteArray bytes = QFileInfo(c.link).fileName().toUtf8();
        SafeFile::SaveFile(c.link, bytes);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(contentOf(c.file), bytes);
    }
    // A link that points nowhere is not written through, as cp refuses it: nothing is made.
    ASSERT_EQ(symlink("real/new.kvu", QFile::encodeName(path("dangling.kvu")).constData()), 0);
    EXPECT_THROW(SafeFile::SaveFile(path("dangling.kvu"), "dangling"), EInOutError);
    EXPECT_TRUE(QFileInfo(path("dangling.kvu")).isSymLink());
    // Neither the link's missing target nor a helper file may appear beside old.kvu.
    EXPECT_EQ(entries(path("real")), QStringList{"old.kvu"});
}

TEST_F(ProgramFileTest, ReadStopsAtTheLimitButTellsTheRealSize) {
    struct Case {
        int length;
        qint64 limit;
        int read;
    };
    // Lengths lie below, at and above the limit. With 65600 bytes and limit 201, 201 bytes come
    // back but size stays 65600, which is how a caller can tell that content was cut. Limit 0
    // reads nothing and still gives size 10.
    const Case cases[] = {
        {65600, 1 << 20, 65600}, {65600, 201, 201}, {201, 201, 201},
        {200, 201, 200},         {0, 1 << 20, 0},   {10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes, limit " << c.limit);
        const QString file = path("big.kvu");
        put(file, pattern(c.length));
        const FileContent content = SafeFile::ReadFile(file, c.limit);
        EXPECT_EQ(content.bytes, pattern(c.length).left(c.read));
        EXPECT_EQ(content.size, c.length);
    }
    // A device without end: refused after the limit, not read forever.
    const FileContent zero = SafeFile::ReadFile("/dev/zero", 4096);
    EXPECT_EQ(zero.bytes, QByteArray(4096, '\0'));
    // The device has no length to report, so size is the number of bytes read.
    EXPECT_EQ(zero.size, 4096);
}

TEST_F(ProgramFileTest, FailuresCarryTheMessageOfTheirCause) {
    put(path("plain.kvu"), "x");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.kvu"));
    // 304 bytes, above the 255 that Linux file systems commonly allow for one name.
    const QString tooLong = path(QString(300, 'n') + ".kvu");
    // The inner lambda copies the name, because it runs later in the loop, when the parameter is
    // gone.
    const auto load = [](const QString& file) {
        return [file] { SafeFile::ReadFile(file, 1024); };
    };
    const auto save = [](const QString& file) {
        return [file] { SafeFile::SaveFile(file, "ab"); };
    };
    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
        QString message;
    };
    // ENOENT has two messages: notFound when the folder exists and just the file is missing,
    // badName when the folder is missing or the name is empty. The code stays the system's own in
    // both cases.
    const Case cases[] = {
        {"read missing file", load(path("missing.kvu")), ENOENT, notFound},
        {"read in missing folder", load(path("nofolder/x.kvu")), ENOENT, badName},
        {"save in missing folder", save(path("nofolder/x.kvu")), ENOENT, badName},
        {"read under a file", load(path("plain.kvu/x.kvu")), ENOTDIR, badName},
        {"save under a file", save(path("plain.kvu/x.kvu")), ENOTDIR, badName},
        {"read too long a name", load(tooLong), ENAMETOOLONG, badName},
        {"save too long a name", save(tooLong), ENAMETOOLONG, badName},
        {"read empty name", load(QString()), ENOENT, badName},
        {"save empty name", save(QString()), ENOENT, badName},
        {"read a folder", load(path("folder.kvu")), EISDIR, denied},
        {"save over a folder", save(path("folder.kvu")), EISDIR, denied},
        {"save to a full device", save("/dev/full"), ENOSPC, "E/A-Fehler 28"},
    };
    for (const Case& c : cases) {
        const Failure f = failureOf(c.action);
        EXPECT_EQ(f.message, c.message) << c.what;
        EXPECT_EQ(f.code, c.code) << c.what;
    }
    // The failed saves may leave nothing behind, neither here nor inside folder.kvu.
    EXPECT_EQ(entries(m_dir.path()), (QStringList{"folder.kvu", "plain.kvu"}));
    EXPECT_TRUE(entries(path("folder.kvu")).isEmpty());
}

TEST_F(ProgramFileTest, PermissionsRefuseWithoutHarm) {
    const QString locked = path("locked");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
    put(path("locked/writable.kvu"), "old writable");
    put(path("readonly.kvu"), "old readonly");
    put(path("secret.kvu"), "secret");
    // The files are filled before the modes are taken away, as afterwards a normal user could no
    // longer do it.
    ASSERT_EQ(chmod(QFile::encodeName(path("readonly.kvu")).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path("secret.kvu")).constData(), 0), 0);
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
    {
        PermissionChecks checks;
        if (!checks.active())
            GTEST_SKIP() << "cannot switch off root's permission override";
        const Failure newInLocked =
            failureOf([&] { SafeFile::SaveFile(locked + "/new.kvu", "n"); });
        // The folder is writable here, so renaming a new file over this one would succeed. The
        // refusal must come from the file's own mode.
        const Failure overReadOnly =
            failureOf([&] { SafeFile::SaveFile(path("readonly.kvu"), "n"); });
        const Failure readSecret = failureOf([&] { SafeFile::ReadFile(path("secret.kvu"), 1024); });
        // Both ways are closed: the folder takes no new file, and the file cannot be written in
        // place. The chmod still works without CAP_FOWNER because the test owns the file.
        const Failure overReadOnlyInLocked = failureOf([&] {
            ASSERT_EQ(chmod(QFile::encodeName(locked + "/writable.kvu").constData(), 0444), 0);
            SafeFile::SaveFile(locked + "/writable.kvu", "n");
        });
        EXPECT_EQ(newInLocked.message, denied);
        EXPECT_EQ(overReadOnly.message, denied);
        EXPECT_EQ(readSecret.message, denied);
        EXPECT_EQ(overReadOnlyInLocked.message, denied);
    }
    chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(entries(locked), QStringList{"writable.kvu"});
    EXPECT_EQ(contentOf(locked + "/writable.kvu"), "old writable");
    EXPECT_EQ(contentOf(path("readonly.kvu")), "old readonly");
    EXPECT_EQ(entries(m_dir.path()), (QStringList{"locked", "readonly.kvu", "secret.kvu"}));
}

// Device and inode together name one file on the system. A save that renames a new file into place
// changes the inode, even when bytes, mode and owner are equal.
struct FileId {
    dev_t device;
    ino_t inode;
    mode_t mode;
    uid_t owner;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// A file that cannot be examined gives all zeros, which differs from the id of an existing file,
// as its mode holds type bits.
FileId idOf(const QString& file) {
    struct stat st {};
    if (stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_mode, st.st_uid};
}

// A folder that takes no new file: a writable file in it is written in place, whatever the old
// and new lengths; a failure while it grows takes the growth back and keeps the old bytes whole.
TEST_F(ProgramFileTest, WhereTheFolderTakesNoNewFileAWritableFileIsOverwrittenInPlace) {
    const QString locked = path("locked");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
    const QString file = locked + "/prog.kvu";
    struct Case {
        QByteArray old, saved;
    };
    // Covers growing, shrinking, emptying, filling an empty file and two saves of equal length.
    // After a shrink from 200 to 3 bytes, no old tail may remain.
    const Case cases[] = {
        {pattern(10), pattern(200)},  {pattern(200), bytesOf({0x0D, 0x0A, 0x00})},
        {pattern(7), QByteArray()},   {QByteArray(), pattern(5)},
        {pattern(150), pattern(150)}, {pattern(64), QByteArray(64, '\0')},
    };
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old.size() << " -> " << c.saved.size() << " bytes");
        // The round before left the folder at 0555. It is opened to prepare the file and locked
        // again before the save.
        ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0755), 0);
        put(file, c.old);
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
        ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
        const FileId before = idOf(file);
        Failure saved{}, grown{};
        {
            PermissionChecks checks;
            if (!checks.active())
                GTEST_SKIP() << "cannot switch off root's permission override";
            saved = failureOf([&] { SafeFile::SaveFile(file, c.saved); });
            EXPECT_EQ(contentOf(file), c.saved);
            // Puts the old content back through the same in-place path, so that the growth below
            // starts from it.
            SafeFile::SaveFile(file, c.old);
            // Room for part of the growth only: the save is cut short while the file grows.
            LimitLowered limit(RLIMIT_FSIZE, rlim_t(c.old.size() + 100));
            // For an old length of 150 the limit is 250 and the new length 450: 100 bytes of the
            // growth fit, then the write is refused.
            grown = failureOf([&] { SafeFile::SaveFile(file, c.old + pattern(300)); });
        }
        EXPECT_EQ(saved.code, 0) << saved.message.toStdString();
        EXPECT_EQ(grown.code, EFBIG);
        EXPECT_EQ(grown.message, "E/A-Fehler 27");
        EXPECT_EQ(contentOf(file), c.old);
        EXPECT_EQ(idOf(file), before); // the same file, its mode and owner unchanged
        EXPECT_EQ(entries(locked), QStringList{"prog.kvu"});
    }
    std::signal(SIGXFSZ, previous);
    chmod(QFile::encodeName(locked).constData(), 0755);
}

// In a shared folder with the sticky bit only a file's owner may replace it; another user who
// may write the file still saves it, in place.
TEST_F(ProgramFileTest, AStickyFolderLetsAWritableFileOfAnotherUserBeSavedInPlace) {
    const uid_t other = geteuid() + 4321;
    const QString shared = path("shared");
    const QString file = shared + "/prog.kvu";
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("shared"));
    put(file, pattern(120));
    const QByteArray folderName = QFile::encodeName(shared);
    const QByteArray fileName = QFile::encodeName(file);
    // Giving files away needs root, so normal users skip here. The folder changes hands too,
    // because a sticky folder's owner may replace the files in it.
    if (chown(fileName.constData(), other, getegid()) != 0 ||
        chown(folderName.constData(), other, getegid()) != 0)
        GTEST_SKIP() << "cannot give files to another user";
    // Modes are set while root's rights are still in force, since the files now belong to another
    // user.
    ASSERT_EQ(chmod(fileName.constData(), 0666), 0);
    ASSERT_EQ(chmod(folderName.constData(), 01777), 0);
    const FileId before = idOf(file);
    Failure saved{};
    {
        // CAP_FOWNER would let root pass over the sticky bit, so without this the file could
        // simply be replaced.
        PermissionChecks checks;
        if (!checks.active())
            GTEST_SKIP() << "cannot switch off root's permission override";
        saved = failureOf([&] { SafeFile::SaveFile(file, bytesOf({0x01, 0x02})); });
    }
    EXPECT_EQ(saved.code, 0) << saved.message.toStdString();
    EXPECT_EQ(contentOf(file), bytesOf({0x01, 0x02}));
    // A replacement would belong to the test's user and have another inode.
    EXPECT_EQ(idOf(file), before);
    EXPECT_EQ(entries(shared), QStringList{"prog.kvu"});
}

TEST_F(ProgramFileTest, FailedSaveLeavesTheOldFileOrNone) {
    const QByteArray old = pattern(150);
    put(path("old.kvu"), old);
    const QString cases[] = {path("old.kvu"), path("new.kvu")};
    // Files may grow to 100 bytes only: the 200-byte save is cut short and then refused.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        Failure f{};
        {
            LimitLowered limit(RLIMIT_FSIZE, 100);
            f = failureOf([&] { SafeFile::SaveFile(file, QByteArray(200, '\x55')); });
        }
        EXPECT_EQ(f.code, EFBIG);
        EXPECT_EQ(f.message, "E/A-Fehler 27");
        // Holds for both names: new.kvu must not exist even in part, and no helper file may stay.
        EXPECT_EQ(entries(m_dir.path()), QStringList{"old.kvu"});
        EXPECT_EQ(contentOf(path("old.kvu")), old);
    }
    std::signal(SIGXFSZ, previous);
}

TEST_F(ProgramFileTest, TooManyOpenFiles) {
    put(path("old.kvu"), "old");
    // dup returns the lowest free descriptor number. It is closed again at once, so the number is
    // known and free.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    // The same failure once with descriptors to spare: UndefinedBehaviorSanitizer needs one the
    // first time it checks an object of a class, and takes the object for a bad one without.
    EXPECT_EQ(failureOf([&] { SafeFile::ReadFile(path("missing.kvu"), 1024); }).code, ENOENT);
    Failure load{}, saveOver{}, saveNew{};
    {
        // RLIMIT_NOFILE is one above the highest number that may be given out. If 5 is the lowest
        // free one, a limit of 5 leaves no number for a new file, while files already open go on
        // working.
        LimitLowered limit(RLIMIT_NOFILE, rlim_t(lowestFree));
        load = failureOf([&] { SafeFile::ReadFile(path("old.kvu"), 1024); });
        saveOver = failureOf([&] { SafeFile::SaveFile(path("old.kvu"), "new"); });
        saveNew = failureOf([&] { SafeFile::SaveFile(path("new.kvu"), "new"); });
    }
    // Checked after the block, since listing the folder and reading the file need descriptors
    // again.
    for (const Failure& f : {load, saveOver, saveNew}) {
        EXPECT_EQ(f.message, tooMany);
        EXPECT_EQ(f.code, EMFILE);
    }
    EXPECT_EQ(entries(m_dir.path()), QStringList{"old.kvu"});
    EXPECT_EQ(contentOf(path("old.kvu")), "old");
}

TEST_F(ProgramFileTest, APipeIsWrittenIntoNotReplaced) {
    const QByteArray fifo = QFile::encodeName(path("pipe.kvu"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // A reader that is already there lets the save open the pipe without waiting.
    const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QByteArray bytes = bytesOf({0x00, 0x0D, 0x0A, 0xFF});
    // Four bytes fit into the pipe's buffer, so the save ends before anything is read.
    SafeFile::SaveFile(path("pipe.kvu"), bytes);
    char got[16];
    const ssize_t n = read(reader, got, sizeof got);
    close(reader);
    // A failed read gives -1, which QByteArray would take as "up to the first NUL"; 0 makes it
    // empty, and the comparison fails cleanly.
    EXPECT_EQ(QByteArray(got, int(qMax<ssize_t>(n, 0))), bytes);
    struct stat st {};
    ASSERT_EQ(lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
