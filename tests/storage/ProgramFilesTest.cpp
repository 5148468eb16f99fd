/*
 * Runs the program-file functions on real files in a temporary folder that each test gets anew,
 * and compares the outcome or cause they report with the expected one. The first test is a table
 * of loads under three sets of rules; the second goes through loading, saving and the two refusal
 * checks. Fixtures are written with put() and read back with contentOf(), so a check compares with
 * what is on the disk.
 */
#include "storage/ProgramFiles.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ProgramFiles::Outcome;

class ProgramFilesTest : public ::testing::Test {
protected:
    QByteArray path(const char* name) const { return QFile::encodeName(m_dir.filePath(name)); }

    QTemporaryDir m_dir;
};

// Each caller's rules decide what a file is: the window's, korvu's and a source's limits, a
// listing refused only where the rules say so and only when it was read whole.
TEST_F(ProgramFilesTest, JudgesAFileByTheCallersRules) {
    const QByteArray listing = "00: 01 02 ; a comment\n\n01: 03 04\n";
    // The blanks take the listing from 33 bytes to 333: more than the 200 a program may have and
    // more than the 100 that shortRead allows.
    const QByteArray longListing = listing + QByteArray(300, ' ');
    put(m_dir.filePath("p.kvu"), "\x01\x02");
    put(m_dir.filePath("full.kvu"), QByteArray(200, '\x55'));
    put(m_dir.filePath("over.kvu"), QByteArray(201, '\x55'));
    put(m_dir.filePath("listing.kvu"), listing);
    put(m_dir.filePath("long-listing.kvu"), longListing);
    const ProgramFiles::Rules window{MaxProgramBytes, 1 << 20, FileKinds::RegularOnly, false};
    const ProgramFiles::Rules korvu{MaxProgramBytes, 1 << 20, FileKinds::AnyKind, true};
    // With 100 as its second number the 333 bytes are not read whole, so the load must say
    // TooLarge although the last flag refuses listings.
    const ProgramFiles::Rules shortRead{MaxProgramBytes, 100, FileKinds::AnyKind, true};
    struct Case {
        const char* name;
        const char* file;
        ProgramFiles::Rules rules;
        Outcome outcome;
        qint64 size;
    };
    const Case cases[] = {
        {"a program", "p.kvu", korvu, Outcome::Loaded, 2},
        {"the most the calculator holds", "full.kvu", window, Outcome::Loaded, 200},
        {"one byte more", "over.kvu", window, Outcome::TooLarge, 201},
        {"a listing taken as bytes by the window", "listing.kvu", window, Outcome::Loaded,
         listing.size()},
        {"a listing refused by korvu", "listing.kvu", korvu, Outcome::Listing, listing.size()},
        {"a long listing is still a listing", "long-listing.kvu", korvu, Outcome::Listing,
         longListing.size()},
        {"a listing not read whole is only too large", "long-listing.kvu", shortRead,
         Outcome::TooLarge, longListing.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramFiles::Load load = ProgramFiles::LoadProgram(path(c.file), c.rules);
        EXPECT_EQ(load.outcome, c.outcome);
        // Checked for refused files too: the size is the file's full size, 333 even where only 100
        // bytes may be read.
        EXPECT_EQ(load.size, c.size);
        if (c.outcome == Outcome::Loaded) {
            EXPECT_EQ(load.bytes, contentOf(m_dir.filePath(c.file)));
        }
    }
}

// A failure comes back as its cause, never as words: each caller words it its own way.
TEST_F(ProgramFilesTest, TellsWhyAFileCannotBeHadByItsCause) {
    put(m_dir.filePath("file"), "x");
    put(m_dir.filePath("taken.kvu"), "old");
    // An assertion, since without the pipe the two fifo checks below would meet a missing name
    // instead.
    ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);
    const ProgramFiles::Rules window{MaxProgramBytes, 1 << 20, FileKinds::RegularOnly, false};
    // Takes the finished name, so that the empty one can be passed as it is; path() would put the
    // temporary folder in front.
    const auto loaded = [&](const QByteArray& name) {
        return ProgramFiles::LoadProgram(name, window).error.cause;
    };
    // A plain open fails alike for a missing file and a missing folder, yet the two must come back
    // as different causes.
    EXPECT_EQ(loaded(path("missing.kvu")), SystemCause::NotFound);
    EXPECT_EQ(loaded(path("no/such.kvu")), SystemCause::FolderMissing);
    EXPECT_EQ(loaded(path("file/x.kvu")), SystemCause::NotFolder);
    EXPECT_EQ(loaded(""), SystemCause::EmptyName);
    EXPECT_EQ(loaded(path("fifo")), SystemCause::NotRegular);
    // Nobody reads this pipe, and a blocking open for writing would wait for a reader; the save
    // has to return with a cause.
    EXPECT_EQ(ProgramFiles::SaveProgram(path("fifo"), "ab").cause, SystemCause::NoPipeReader);

    EXPECT_EQ(ProgramFiles::SaveNewProgram(path("taken.kvu"), "new").cause, SystemCause::NameTaken);
    EXPECT_EQ(contentOf(m_dir.filePath("taken.kvu")), "old");
    // The result converts to false when there was no failure, so EXPECT_FALSE means the save
    // worked.
    EXPECT_FALSE(ProgramFiles::SaveNewProgram(path("new.kvu"), "new"));
    EXPECT_EQ(contentOf(m_dir.filePath("new.kvu")), "new");

    EXPECT_EQ(ProgramFiles::FolderRefusal(path("no")).cause, SystemCause::FolderMissing);
    EXPECT_EQ(ProgramFiles::FolderRefusal(path("file")).cause, SystemCause::NotFolder);
    EXPECT_FALSE(ProgramFiles::FolderRefusal(QFile::encodeName(m_dir.path())));
    EXPECT_EQ(ProgramFiles::OutputRefusal(path("no/x.kvu")).cause, SystemCause::FolderMissing);
    EXPECT_EQ(ProgramFiles::OutputRefusal(QFile::encodeName(m_dir.path())).cause,
              SystemCause::IsFolder);
    EXPECT_FALSE(ProgramFiles::OutputRefusal(path("out.kvu")));
}

} // namespace
