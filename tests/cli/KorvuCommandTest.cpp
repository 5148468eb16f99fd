/*
 * Runs the korvu program on its command line and compares exit status, standard output and
 * standard error with what is expected. Direct calls pass an argument list to runKorvu; cases that
 * need pipes, redirection, a closed stream or a limit go through runShell, where "$KORVU" names
 * the program. Input files are made in a temporary folder that lasts as long as its test, and many
 * tables pair arguments with the exit status and message expected. Where a port is named beside a
 * bad file, it is one that cannot be opened, so the exit status tells which check came first. The
 * last test also holds the printed code table against MnemonicTable and the README.
 */
#include "program/MnemonicTable.h"
#include "tests/cli/KorvuRunner.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// None of the files named here is created, so exit 2 instead of 3 or 4 also shows that the
// arguments are judged before a file or port is touched.
TEST(KorvuCommand, RefusesBadUsageWithExitTwo) {
    // The messages are compared as prefixes, so an entry that ends in a line end says more than
    // the others: nothing may follow on that line. 'frob' must get no suggestion, while 'raed'
    // must be answered with 'read'. Suggestions ignore case, as 'READ' shows, and keep to the
    // command at hand: --verify is an option of write but is plainly unknown to list.
    const QList<std::pair<QStringList, QString>> cases = {
        {{}, "missing command"},
        {{"frob"}, "unknown command 'frob'\n"},
        {{"raed"}, "unknown command 'raed' (did you mean 'read'?)"},
        {{"READ"}, "unknown command 'READ' (did you mean 'read'?)"},
        {{"dif", "a.kvu", "b.kvu"}, "unknown command 'dif' (did you mean 'diff'?)"},
        {{"help", "lsit"}, "unknown command 'lsit' (did you mean 'list'?)"},
        {{"--verison"}, "unknown option '--verison' (did you mean '--version'?)"},
        {{"read", "--prot", "ttyS0", "-o", "x.kvu"},
         "unknown option '--prot' (did you mean '--port'?)"},
        {{"write", "--Verify", "--port", "ttyS0", "x.kvu"},
         "unknown option '--Verify' (did you mean '--verify'?)"},
        {{"list", "--verify", "a.kvu"}, "unknown option '--verify'\n"},
        {{"asm", "--bogus", "a.txt"}, "unknown option '--bogus'\n"},
        {{"read", "-o", "x.kvu"}, "--port is required"},
        {{"read", "--port"}, "option '--port' needs a value"},
        {{"read", "--port", "ttyS0", "--verify=yes", "-o", "x"},
         "option '--verify' takes no value"},
        {{"read", "--port", "ttyS0"}, "--output is required"},
        {{"read", "--port", "ttyS0", "-o", "x.kvu", "--baud", "12345"},
         "unknown baud rate '12345'"},
        {{"read", "--port", "ttyS0", "-o", "x.kvu", "--baud", "Custom"},
         "unknown baud rate 'Custom'"},
        {{"write", "--port", "ttyS0", "--flow", "Custom", "x.kvu"},
         "unknown flow control 'Custom'"},
        {{"write", "--port", "ttyS0"}, "missing file argument"},
        {{"list"}, "missing file argument"},
        {{"list", "a.kvu", "b.kvu"}, "unexpected argument 'b.kvu'"},
        {{"asm", "a.txt"}, "--output is required"},
        {{"ports", "extra"}, "unexpected argument 'extra'"},
        {{"diff", "a.kvu"}, "missing file argument"},
        {{"diff", "-", "-"}, "standard input ('-') can be one side only"},
        {{"diff", "--trace", "a.kvu", "b.kvu"}, "--trace needs --port"},
        {{"diff", "--port", "ttyS0", "a.kvu", "b.kvu"}, "with --port one file only"},
    };
    // The arguments go into the trace because a failed expectation in the loop would otherwise not
    // tell which case it belongs to.
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const KorvuRun run = runKorvu(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("korvu: " + message)) << run.err.toStdString();
        // The hint has to start a line of its own. The quote is left open after korvu, so the hint
        // may name the command's own help as well as the general one.
        EXPECT_TRUE(run.err.contains("\nTry 'korvu")) << run.err.toStdString();
        // Complaints stay off standard output, so a program reading korvu through a pipe does not
        // take them for data.
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The main help in the form manual page generators read: a usage line, option lines that start
// with two blanks and a dash; each command's help the same by either way of asking.
TEST(KorvuCommand, ExplainsItselfAndItsExitCodes) {
    const KorvuRun help = runKorvu({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: korvu COMMAND")) << help.out.constData();
    // The leading line end in a pattern ties it to the start of a line, so "read" in the middle of
    // a sentence does not count as its entry. The numbered patterns pin the meaning of the exit
    // statuses that the other tests expect.
    for (const char* line :
         {"\n  ports ", "\n  find ", "\n  read ", "\n  write ", "\n  diff ", "\n  list ",
          "\n  asm ", "\n  help ", "\n  -h, --help ", "\n  --version ", "\n  --trace ",
          "0  success", "2  usage error", "3  a file", "4  the serial port", "5  the calculator",
          "6  the programs differ", "7  an assembler source"})
        EXPECT_TRUE(help.out.contains(line)) << line;
    EXPECT_EQ(runKorvu({"help"}).out, help.out);

    // The page printed by "read --help" must equal that of "help read" byte for byte, and it goes
    // to standard output because it was asked for.
    for (const QString command : {"ports", "find", "read", "write", "diff", "list", "asm"}) {
        SCOPED_TRACE(command.toStdString());
        const KorvuRun run = runKorvu({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith("Usage: korvu " + command.toUtf8())) << run.out.constData();
        EXPECT_TRUE(run.out.contains("\n  -h, --help ")) << run.out.constData();
        EXPECT_TRUE(run.err.isEmpty());
        const KorvuRun viaHelp = runKorvu({"help", command});
        EXPECT_EQ(viaHelp.exitCode, 0);
        EXPECT_EQ(viaHelp.out, run.out);
    }
    // Asking a port whether a calculator is there means sending to it, and other devices may be
    // attached, so the help has to say so.
    EXPECT_TRUE(runKorvu({"find", "--help"}).out.contains("sends the byte AA (Connect) to every"));

    const KorvuRun version = runKorvu({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Two numbers with one point between them: "korvu 1.0" matches, "korvu 1.0.1" or a bare "1.0"
    // does not.
    EXPECT_TRUE(QRegularExpression("^korvu \\d+\\.\\d+\\n$")
                    .match(QString::fromUtf8(version.out))
                    .hasMatch())
        << version.out.constData();
}

// Every failure says what went wrong, and where, in one language; each kind has its exit
// status; nothing is written where a step failed, and a refused program never reaches the port.
TEST(KorvuCommand, ReportsFailuresWithCauseAndPath) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.kvu");
    // One byte more than the 200 the calculator holds, the smallest size that must be refused.
    ASSERT_TRUE(writeFile(big, QByteArray(201, '\x0E')));
    const QString source = dir.filePath("prog.txt");
    ASSERT_TRUE(writeFile(source, "STO 05\n"));
    const QString good = dir.filePath("good.kvu");
    ASSERT_TRUE(writeFile(good, QByteArray("\x07\x05", 2)));
    // Steps 01 and 03 hold the bytes software flow control takes for itself.
    const QString flowBytes = dir.filePath("xonxoff.kvu");
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The pairs are 07 05, 13 00, 0E 00 and 01 11: step 01 has its flow control byte first
    // and step 03 has it second, so a check of one position alone would miss a step.
    ASSERT_TRUE(writeFile(flowBytes, QByteArray("\x07\x05\x13\x00\x0E\x00\x01\x11", 8)));
    const QString empty = dir.filePath("empty.kvu");
    ASSERT_TRUE(writeFile(empty, {}));
    // This path and the two below are not created; lying in the fresh temporary folder, they
    // cannot meet a real file or device of the machine.
    const QString missing = dir.filePath("missing.kvu");
    const QString noFolder = dir.filePath("no/such/folder/out.kvu");
    const QString noPort = dir.filePath("ttyNone");
    // A name with a terminal's control sequence in it shows as a file name does.
    const QString escapePort = dir.filePath("tty\x1B[2JNone");
    // The one byte 1B is expected as the four characters \x1B, and the printable rest of the name
    // stays as it is. Sent raw, the sequence would clear the terminal.
    const QString shownEscapePort = dir.filePath("tty\\x1B[2JNone");
    const QString pipe = dir.filePath("pipe.kvu");
    // Nobody opens the pipe for reading. An ordinary open for writing would block until somebody
    // did, and the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // The status tells how far korvu got: 3 for a file it cannot use, 7 for contents it refuses, 4
    // for the port. As the ports named here do not exist, a 3 or 7 from write or read means the
    // check came before the port was opened. A case added here should keep to such ports, or that
    // proof is lost.
    const struct {
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {{"list", missing}, 3, missing + ": no such file"},
        {{"diff", good, missing}, 3, missing + ": no such file"},
        {{"write", "--port", noPort, missing}, 3, missing + ": no such file"},
        {{"list", dir.path()}, 3, dir.path() + ": is a folder"},
        {{"asm", source, "-o", dir.path()}, 3, dir.path() + ": is a folder"},
        {{"asm", source, "-o", noFolder}, 3, noFolder + ": no such folder"},
        {{"asm", source, "-o", pipe}, 3, pipe + ": the pipe has no reader"}, // never waits
        {{"list", big}, 7, big + ": program too large: 201 bytes, the calculator holds 200"},
        // The port does not exist: refusing the file first gives 7, not the port's 4.
        {{"write", "--port", noPort, big},
         7,
         big + ": program too large: 201 bytes, the calculator holds 200"},
        {{"write", "--port", noPort, "--flow", "Software", flowBytes},
         7,
         flowBytes + ": steps 01 (13 00), 03 (01 11) hold the byte 11 or 13, which --flow "
                     "Software takes as its own signals, so the calculator would not get them; "
                     "use --flow None or --flow Hardware"},
        // Nothing would come back to compare, and the read-back's Connect byte would be taken
        // for the program.
        {{"write", "--verify", "--allow-empty", "--port", noPort, empty},
         7,
         empty + ": the program is empty: --verify would have nothing to read back; write it "
                 "without --verify"},
        // An empty program would erase the calculator's: refused before any port, one or many,
        // is opened or asked.
        {{"write", "--port", noPort, empty},
         7,
         empty + " is empty: the calculator would lose its program (--allow-empty writes it "
                 "anyway)"},
        {{"write", "--port", noPort, "--port", escapePort, empty},
         7,
         empty + " is empty: the calculator would lose its program (--allow-empty writes it "
                 "anyway)"},
        {{"write", "--all", "--port", noPort, empty},
         7,
         empty + " is empty: the calculator would lose its program (--allow-empty writes it "
                 "anyway)"},
        {{"read", "--port", noPort, "-o", dir.filePath("r.kvu")},
         4,
         noPort + ": cannot open: no such port\n  There is no port " + noPort + "."},
        {{"read", "--port", escapePort, "-o", dir.filePath("r.kvu")},
         4,
         shownEscapePort + ": cannot open: no such port\n  There is no port " + shownEscapePort +
             "."},
        {{"diff", "--port", escapePort, good},
         4,
         shownEscapePort + ": cannot open: no such port\n  There is no port " + shownEscapePort +
             "."},
        // The output is checked before the port is opened: a missing folder is told first.
        {{"read", "--port", noPort, "-o", noFolder}, 3, noFolder + ": no such folder"},
        {{"read", "--port", noPort, "-o", dir.path()}, 3, dir.path() + ": is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const KorvuRun run = runKorvu(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.startsWith("korvu: " + c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // The prefix covers just the start of the message; this looks through the rest too, where
        // the port's name may be repeated.
        EXPECT_FALSE(run.err.contains(u'\x1B'));
    }
    // The reads that failed at the port had passed the check of their output path, and that check
    // must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("r.kvu")));
    // Unlike read, find goes on past a port it cannot open. Both are reported as skipped, and the
    // end result is 5, no calculator found, instead of the 4 that read gives for the same port.
    const KorvuRun find = runKorvu({"find", "--only", "--port", noPort, "--port", escapePort});
    EXPECT_EQ(find.exitCode, 5);
    for (const QString& port : {noPort, shownEscapePort})
        EXPECT_TRUE(find.err.contains("korvu: " + port + ": cannot open: no such port; skipped\n"))
            << find.err.toStdString();
    EXPECT_FALSE(find.err.contains(u'\x1B'));
    EXPECT_TRUE(find.err.contains("korvu: no calculator answered")) << find.err.toStdString();

    // Results that cannot be written fail with the reason instead of passing for done.
    KorvuRun full({"list", good}, "/dev/full");
    // Writes to /dev/full fail with "no space left", so the listing itself is made without trouble
    // and the failure comes when it is put out.
    runAll({&full});
    EXPECT_EQ(full.exitCode, 3);
    EXPECT_EQ(full.err, "korvu: standard output: no space left on the device\n");
    // The shell's >&- starts korvu with descriptor 1 closed. The system gives the lowest free
    // number to the next file opened, so output meant for standard output could land in an
    // unrelated file; korvu has to report the closed stream instead. The three commands cover a
    // listing, an assembled program and the list of ports.
    for (const QString& script :
         {QString("\"$KORVU\" list '%1' >&-").arg(good),
          QString("\"$KORVU\" asm '%1' -o - >&-").arg(source), QString("\"$KORVU\" ports >&-")}) {
        SCOPED_TRACE(script.toStdString());
        const KorvuRun closed = runShell(script);
        EXPECT_EQ(closed.exitCode, 3);
        EXPECT_EQ(closed.err, "korvu: standard output: closed\n");
    }
}

// A listing handed to write, diff or list in place of a program is refused before any port is
// opened: the calculator would get its text, list would show it as steps. A text that only looks
// alike is a program like any other.
TEST(KorvuCommand, WriteDiffAndListRefuseAListing) {
    QTemporaryDir dir;
    // The write is checked with EXPECT because ASSERT returns without a value, which a lambda that
    // returns the path cannot do.
    const auto file = [&](const char* name, const QByteArray& bytes) {
        EXPECT_TRUE(writeFile(dir.filePath(name), bytes));
        return dir.filePath(name);
    };
    const QString good = file("good.kvu", QByteArray("\x07\x05", 2));
    // A program of the full 200 bytes, 100 steps of two. Its listing takes 20 bytes a step, such
    // as "00:  07  STO     00" and the line end, so about 2000 in all. That is far over the limit,
    // yet the refusal must name the listing and not the size.
    QByteArray full;
    for (int step = 0; step < 100; ++step)
        full.append(char(0x07)).append(char(step));
    // The listing comes from korvu itself, so the check is tried on the very form that list
    // prints.
    const QString listing = file("prog.txt", runKorvu({"list", good}).out);
    const QString longListing =
        file("long.lst", runKorvu({"list", file("full.kvu", full)}).out); // > 200 bytes
    // A listing as an editor may leave it: a comment and a blank line first, CR LF line ends, a
    // remark after a step and a name without a suffix. It must still be recognised.
    const QString commented =
        file("commented", "; saved from the calculator\r\n\r\n00:  07  STO     05 ; first\r\n"
                          "01:  0E            --  ; lone byte\r\n");
    const QString source = file("source.txt", "STO 05\n");        // no step numbers: not a listing
    const QString lookalike = file("lookalike.kvu", "00:  ZZ\n"); // not steps
    const QString noPort = dir.filePath("ttyNone");
    // The refusal is a command that can be run as it stands. Its target is the name with .kvu in
    // place of the suffix: prog.txt gives prog.kvu, and "commented", which has none, gives
    // commented.kvu.
    const auto refusal = [](const QString& name, const QString& target) {
        return name + " is a listing, not a program: korvu asm " + name + " -o " + target +
               ".kvu\n";
    };
    // Standard input has no name to derive a target from, so there the suggestion is a fixed
    // prog.kvu. The last two cases must get past the check: their texts of 7 and 8 bytes are taken
    // as programs and fail with 4 at the port.
    const struct {
        QString script; // korvu's arguments, as a shell line
        int exitCode;
        QString err; // the whole of it, or its start for the port's error
    } cases[] = {
        {"write --port '" + noPort + "' '" + listing + "'", 7,
         refusal(listing, dir.filePath("prog"))},
        {"write --port '" + noPort + "' '" + longListing + "'", 7,
         refusal(longListing, dir.filePath("long"))},
        {"write --port '" + noPort + "' '" + commented + "'", 7, refusal(commented, commented)},
        {"diff '" + good + "' '" + listing + "'", 7, refusal(listing, dir.filePath("prog"))},
        {"diff --port '" + noPort + "' '" + listing + "'", 7,
         refusal(listing, dir.filePath("prog"))},
        {"diff - '" + good + "' < '" + listing + "'", 7,
         "standard input is a listing, not a program: korvu asm - -o prog.kvu\n"},
        {"list '" + listing + "'", 7, refusal(listing, dir.filePath("prog"))},
        {"list '" + longListing + "'", 7, refusal(longListing, dir.filePath("long"))},
        {"list - < '" + commented + "'", 7,
         "standard input is a listing, not a program: korvu asm - -o prog.kvu\n"},
        {"write --port '" + noPort + "' '" + source + "'", 4, noPort + ": cannot open"},
        {"write --port '" + noPort + "' '" + lookalike + "'", 4, noPort + ": cannot open"},
    };
    // The scripts go through the shell because some of them redirect standard input, which a plain
    // argument list cannot express.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const KorvuRun run = runShell("\"$KORVU\" " + c.script);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.startsWith("korvu: " + c.err)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// A file-size limit makes the write fail with its reason; nothing is left behind.
TEST(KorvuCommand, AFileSizeLimitIsReportedAndLeavesNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("s.txt"), "STO 05\nHALT 00\n"));
    // By default a process that writes past this limit is killed by a signal. Exit 3 with a
    // message shows that korvu gets an error from the write instead and has the chance to clean
    // up.
    const KorvuRun run = runShell(
        QString("cd '%1' && ulimit -f 0 && \"$KORVU\" asm s.txt -o p.kvu").arg(dir.path()));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "korvu: p.kvu: file too large\n");
    // Hidden entries are listed too, so a temporary file with a leading dot would not go
    // unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"s.txt"});
}

// A name that is no valid UTF-8 reaches the system byte for byte: it names its own file, not
// the one whose name has the replacement character in its place.
TEST(KorvuCommand, PassesFileNamesByteForByte) {
    QTemporaryDir dir;
    // The decoy: if korvu turned the byte FF into the replacement character on the way, asm would
    // overwrite this file.
    ASSERT_TRUE(writeFile(dir.filePath(QString::fromUtf8("prog\uFFFD.kvu")), "\x01\x01"));
    // Octal 377 is the byte FF, which cannot occur in UTF-8. The raw string keeps the backslashes
    // for the shell's printf. Statuses 99, 98 and 96 tell which step failed early; if none did,
    // the script ends with the status of the last list, whose file does not exist.
    const QString script = QStringLiteral(R"sh(cd '%1' || exit 99
name=$(printf 'prog\377.kvu')
printf 'STO 05\n' > src.txt
"$KORVU" asm src.txt -o "$name" || exit 98
"$KORVU" list "$name" || exit 96
"$KORVU" list "$(printf 'nosuch\377.kvu')")sh")
                               .arg(dir.path());
    const KorvuRun run = runShell(script);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(run.out, "00:  07  STO     05\n");
    EXPECT_EQ(run.err, "korvu: nosuch\\xFF.kvu: no such file\n");
    // The decoy still has its own two bytes, so neither asm nor list was led to it.
    EXPECT_EQ(contentOf(dir.filePath(QString::fromUtf8("prog\uFFFD.kvu"))), "\x01\x01");
}

// "-" is standard input and output, and the bytes pass unchanged, line ends and zeros included.
TEST(KorvuCommand, ReadsAndWritesStandardStreams) {
    QTemporaryDir dir;
    const QString program = dir.filePath("a.kvu");
    // The bytes a text mode would damage: 0A and 0D in both orders, zeros, 1A and FF. Nine bytes
    // make four steps and the lone 4F.
    ASSERT_TRUE(writeFile(program, QByteArray("\x0A\x0D\x00\x1A\xFF\x0D\x0A\x00\x4F", 9)));
    // A shell pipeline ends with the status of its last command, here cmp, which is 0 when both
    // sides are the same. A complaint from list or asm would not show in that status, so standard
    // error has to be empty as well.
    const KorvuRun roundTrip = runShell(
        QString("\"$KORVU\" list - < '%1' | \"$KORVU\" asm - -o - | cmp - '%1'").arg(program));
    EXPECT_EQ(roundTrip.exitCode, 0) << roundTrip.err.toStdString() << roundTrip.out.constData();
    EXPECT_TRUE(roundTrip.err.isEmpty()) << roundTrip.err.toStdString();

    const KorvuRun same = runShell(QString("\"$KORVU\" diff - '%1' < '%1'").arg(program));
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, "standard input and " + program.toUtf8() +
                            " are equal: 4 steps and a lone byte (9 bytes)\n");

    // Errors in a source from standard input point into it the way compilers do.
    const KorvuRun bad = runShell("printf 'STO 05\\nFOO 01\\n' | \"$KORVU\" asm - -o -");
    EXPECT_EQ(bad.exitCode, 7);
    EXPECT_EQ(bad.err, "<stdin>:2:1: unknown mnemonic 'FOO'\n"
                       "korvu: standard input: 1 error, nothing written\n");
    EXPECT_TRUE(bad.out.isEmpty());

    // Nothing comes down the pipe from a failed asm: write refuses it before it opens the port.
    const KorvuRun nothing = runShell(
        QString("printf 'FOO 01\\n' | \"$KORVU\" asm - -o - | \"$KORVU\" write --port '%1' -")
            .arg(dir.filePath("ttyNone")));
    EXPECT_EQ(nothing.exitCode, 7) << nothing.err.toStdString();
    // Both commands share standard error and asm reports its own error there, so the end alone is
    // compared. write can call its input empty only after asm has closed the pipe.
    EXPECT_TRUE(nothing.err.endsWith("korvu: standard input is empty: the calculator would lose "
                                     "its program (--allow-empty writes it anyway)\n"))
        << nothing.err.toStdString();
}

// Steps in the listing's form with both sides; a length difference is a difference.
TEST(KorvuCommand, DiffsTwoPrograms) {
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        EXPECT_TRUE(writeFile(dir.filePath(name), bytes));
        return dir.filePath(name);
    };
    // Read in pairs: 07 05 is STO 05, 0E 00 is HALT 00, and 80 FF has a code without a mnemonic.
    // The variants differ from it in the last operand, by one byte more, and by having no steps at
    // all.
    const QString a = file("a.kvu", QByteArray("\x07\x05\x0E\x00\x80\xFF", 6));
    const QString same = file("same.kvu", QByteArray("\x07\x05\x0E\x00\x80\xFF", 6));
    const QString changed = file("changed.kvu", QByteArray("\x07\x05\x0E\x00\x80\x00", 6));
    const QString longer = file("longer.kvu", QByteArray("\x07\x05\x0E\x00\x80\xFF\x4F", 7));
    const QString empty = file("empty.kvu", QByteArray());

    // A difference has its own status, 6, so a script can tell it from a failure. Steps that one
    // side lacks count as well: against the empty program all three steps differ, and the lone 4F
    // is one step that differs although the other side has nothing there.
    const struct {
        QString left, right;
        int exitCode;
        QByteArray out;
    } cases[] = {
        {a, same, 0, (a + " and " + same + " are equal: 3 steps (6 bytes)\n").toUtf8()},
        {a, changed, 6,
         ("02:  80          FF  |  80          00\n1 step differs: " + a +
          " has 3 steps (6 bytes), " + changed + " has 3 steps (6 bytes)\n")
             .toUtf8()},
        {longer, a, 6,
         ("03:  4F  NOP     --  |  (no step)\n1 step differs: " + longer +
          " has 3 steps and a lone byte (7 bytes), " + a + " has 3 steps (6 bytes)\n")
             .toUtf8()},
        {empty, a, 6,
         ("00:  (no step)       |  07  STO     05\n01:  (no step)       |  0E  HALT    00\n"
          "02:  (no step)       |  80          FF\n3 steps differ: " +
          empty + " has 0 steps (0 bytes), " + a + " has 3 steps (6 bytes)\n")
             .toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.left + " " + c.right).toStdString());
        const KorvuRun run = runKorvu({"diff", c.left, c.right});
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Compared as standard strings so that a mismatch is printed as readable text.
        EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST(KorvuCommand, ListsAndAssemblesBackThroughFiles) {
    QTemporaryDir dir;
    QByteArray program;
    // The code byte runs ahead of the operand by 1C, so each step is unlike the others and a lost
    // or swapped one shows. Step 51 has code 28 + 51 = 79, which is 4F, and operand 51, which is
    // 33: step numbers are decimal in a listing, bytes are hex.
    for (int step = 0; step < 99; ++step)
        program.append(char(step + 0x1C)).append(char(step));
    program.append(char(0x4F)); // 199 bytes: the last step is a lone byte
    ASSERT_TRUE(writeFile(dir.filePath("in.kvu"), program));

    const KorvuRun list = runKorvu({"list", dir.filePath("in.kvu")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("\n51:  4F  NOP     33\n")) << list.out.constData();
    // The lone byte has "--" where an operand would stand. That is what lets asm restore 199 bytes
    // instead of padding the last step to 200.
    EXPECT_TRUE(list.out.endsWith("\n99:  4F  NOP     --  ; lone byte\n"));
    ASSERT_TRUE(writeFile(dir.filePath("listing.txt"), list.out));
    const KorvuRun assemble =
        runKorvu({"asm", dir.filePath("listing.txt"), "-o", dir.filePath("out.kvu")});
    EXPECT_EQ(assemble.exitCode, 0) << assemble.err.toStdString();
    EXPECT_TRUE(assemble.err.isEmpty()) << assemble.err.toStdString();
    EXPECT_EQ(contentOf(dir.filePath("out.kvu")), program);

    // A source without steps is a valid, empty program, and said to be one.
    ASSERT_TRUE(writeFile(dir.filePath("comments.txt"), "; nothing yet\n\n"));
    const KorvuRun nothing =
        runKorvu({"asm", dir.filePath("comments.txt"), "-o", dir.filePath("empty.kvu")});
    // An empty program is a success for asm, with a remark on standard error; refusing to send one
    // is left to write.
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_EQ(nothing.err,
              "korvu: " + dir.filePath("comments.txt") + ": no steps, the program is empty\n");
    EXPECT_EQ(contentOf(dir.filePath("empty.kvu")), QByteArray());

    // Errors: each in the form editors read, a summary, and no file written.
    const QString source = dir.filePath("bad.txt");
    // One is taken off the size for the terminating zero; strlen would stop at the zero in the
    // fifth line. Lines count from 1 and include the comment, so FOO after four blanks is at 3:5
    // and the operand of "RCL 1" is at 4:5.
    static const char text[] = "STO 05\n; next\n    FOO 05\nRCL 1\n\x00\xff 01\n";
    ASSERT_TRUE(writeFile(source, QByteArray(text, sizeof text - 1)));
    const KorvuRun bad = runKorvu({"asm", source, "-o", dir.filePath("bad.kvu")});
    EXPECT_EQ(bad.exitCode, 7);
    // All three errors come in one run, in source order: asm goes on after the first so that the
    // user can mend them together.
    EXPECT_EQ(bad.err.toStdString(), (source + ":3:5: unknown mnemonic 'FOO'\n" + source +
                                      ":4:5: bad operand '1' (two hex digits expected)\n" + source +
                                      ":5:1: unknown mnemonic '\\x00\\xFF'\n"
                                      "korvu: " +
                                      source + ": 3 errors, nothing written\n")
                                         .toStdString());
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.kvu")));
}

// Every code the table names, and no other, each with its hex and decimal form; the README's
// copy of the table is exactly what korvu prints.
TEST(KorvuCommand, CodesListsEveryNamedCodeAndTheReadmeCarriesTheSame) {
    const KorvuRun codes = runKorvu({"codes"});
    ASSERT_EQ(codes.exitCode, 0) << codes.err.toStdString();
    EXPECT_TRUE(codes.err.isEmpty());
    // Output that ends with a line end splits into a last empty piece. It is taken off here, and
    // the heading after it, which leaves the rows.
    QList<QByteArray> lines = codes.out.split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray()); // ends with a line end
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), "Hex  Dec  Mnemonic");
    // A two-digit hex code in capitals, a decimal field four wide that may hold blanks, and a
    // mnemonic without blanks in it.
    const QRegularExpression row(QStringLiteral("^([0-9A-F]{2})  ([ 0-9]{4})  (\\S+)$"));
    QList<int> listed;
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QRegularExpressionMatch match = row.match(QString::fromUtf8(line));
        ASSERT_TRUE(match.hasMatch());
        const int code = match.captured(1).toInt(nullptr, 16);
        // Both columns must be the same number, as 4F and 79 are.
        EXPECT_EQ(match.captured(2).trimmed().toInt(), code);
        // This has to stop the test before the next line uses the code as an index into the table.
        ASSERT_LT(code, MnemonicTableSize);
        EXPECT_EQ(match.captured(3), QLatin1String(MnemonicTable[code]));
        listed << code;
    }
    // An empty string in the table marks a code without a name. Walking it upwards gives the
    // expected order too, so the comparison below also catches rows that are doubled or out of
    // order.
    QList<int> named;
    for (int code = 0; code < MnemonicTableSize; ++code) {
        if (*MnemonicTable[code] != '\0')
            named << code;
    }
    EXPECT_EQ(listed, named);

    const QByteArray readme = contentOf(QStringLiteral(KORVU_README));
    // The start marker includes the opening fence and the end marker the closing one, so what lies
    // between them is the bare output.
    const QByteArray start = "<!-- korvu codes -->\n```\n",
                     end = "```\n<!-- end of korvu codes -->";
    const qsizetype from = readme.indexOf(start);
    ASSERT_GE(from, 0);
    const qsizetype to = readme.indexOf(end, from);
    ASSERT_GT(to, from);
    // The slice begins behind the start marker, which is 25 bytes long: found at 1000, the text
    // runs from 1025 up to the end marker. Both markers are asserted first, as a missing one gives
    // -1 and a meaningless slice.
    EXPECT_EQ(readme.mid(from + start.size(), to - from - start.size()).toStdString(),
              codes.out.toStdString())
        << "README.md: put the output of \"korvu codes\" between the markers";
}
