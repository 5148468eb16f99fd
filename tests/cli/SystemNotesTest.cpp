/*
 * Builds a small file tree in a temporary folder for each case, diagnoses a refused open against
 * it and checks what NotesOnSystem makes of the result. The device's mode bits, the group file,
 * the process folder and the program folder all come from that tree. The refusal itself is built
 * by hand as EACCES, so the test opens no port. The diagnosis then goes to NotesOnSystem, whose
 * report and advice are compared with the case's row.
 */
#include "cli/SystemNotes.h"
#include "tests/support/TestFiles.h"

#include "config-korvu.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// A port that only root may open gets the example udev rule by its path: the one installed
// beside the program where it is there, otherwise where an install puts it. A port that a group
// may open gets no such advice (joining the group is the fix).
TEST(SystemNotes, APortOnlyRootMayOpenGetsTheExampleRuleByItsPath) {
    struct Case {
        const char* name;
        int mode;
        bool ruleInstalled;
        bool ruleAdvised;
    };
    const Case cases[] = {
        {"owner only, rule beside the program", 0600, true, true},
        {"owner only, run from a build", 0600, false, true},
        {"a group may open it", 0660, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        put(dir.filePath("dev/ttyUSB0"), {});
        // Sets the exact bits, since the mode of a newly created file also depends on the umask of
        // whoever runs the test.
        ASSERT_EQ(
            ::chmod(QFile::encodeName(dir.filePath("dev/ttyUSB0")).constData(), mode_t(c.mode)), 0);
        put(dir.filePath("etc/group"), "alice:x:1000:\n");
        QDir().mkpath(dir.filePath("proc"));
        QDir().mkpath(dir.filePath("lock"));
        const QString rule = dir.filePath("usr/share/doc/korvu/korvu-calculator.rules");
        if (c.ruleInstalled)
            put(rule, "SUBSYSTEM==\"tty\"\n");
        QDir().mkpath(dir.filePath("usr/bin"));

        SystemRoots roots;
        roots.dev = dir.filePath("dev");
        roots.proc = dir.filePath("proc");
        roots.groupFile = dir.filePath("etc/group");
        roots.lockFolder = dir.filePath("lock");
        UserIdentity alice;
        alice.uid = alice.gid = 1000;
        // Her own group is her only one, so a mode of 0660 does not by itself let her in.
        alice.loginGroups = {1000};
        alice.name = QStringLiteral("alice");
        const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(
            QStringLiteral("/dev/ttyUSB0"), EComPort(EComPort::Failed::Open, EACCES), roots, alice);
        // This process folder was created empty, which is why the report below says ModemManager
        // is not running.
        ModemManagerSources quiet;
        quiet.proc = dir.filePath("proc");

        const SystemNotes notes = NotesOnSystem(diagnosis, quiet, dir.filePath("usr/bin"));
        EXPECT_EQ(notes.report, QStringList{"ModemManager: not running"});
        // With no rule in the tree, the path expected is the one fixed at build time, not one
        // under the temporary folder.
        const QString path = c.ruleInstalled ? rule : QStringLiteral(KORVU_EXAMPLE_RULE_INSTALLED);
        const QString advice = notes.advice.join(u'\n');
        // Comparing with the flag checks both ways: the sentence must be there for 0600 and must
        // be missing for 0660.
        EXPECT_EQ(advice.contains("The example udev rule " + path +
                                  " gives the adapter to the "
                                  "group dialout"),
                  c.ruleAdvised)
            << advice.toStdString();
        EXPECT_EQ(notes.advice.size(), c.ruleAdvised ? 1 : 0);
    }
}
