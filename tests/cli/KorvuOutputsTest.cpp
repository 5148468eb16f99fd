// korvu's outputs and exit statuses, kept as references beside this test (outputs/GROUP.ref):
// every help form, every option with good and bad values, and every error korvu can give, on
// files and on the simulator's line. A change that alters a byte of what korvu prints fails
// here. KORVU_WRITE_REFERENCES=1 writes the references anew from the korvu built.

#include "cli/HelpTexts.h"
#include "sim/KorvuSimulator.h"
#include "tests/cli/KorvuRunner.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// What answers on $SIM.
enum class Line {
    None,       // no simulator: $SIM is not set
    Calculator, // holds Program
    Odd,        // holds a program of an odd byte count
    Silent,     // never answers
    Echo,       // sends back what it gets
    Corrupting, // stores the second byte of a written program changed
};

// The cases are written as brace lists in the order of these fields: script, line, systemPorts.
// What a case leaves out keeps its default, so a lone script runs without a simulator and has its
// stdout recorded. Reordering the fields would change what the lists in casesOf mean.
struct OutputCase {
    // Run by sh in a fresh folder holding the files below, korvu as "$KORVU" and the simulator's
    // port as $SIM; $AS_USER runs a command as a user without privileges.
    QByteArray script;
    Line line = Line::None;
    // Its stdout is the system's list of serial ports, which is the machine's.
    bool systemPorts = false;
};

// The groups, one reference file each.
const char* const Groups[] = {
    "main",   "help",   "help-forms", "ports", "find", "read",  "write",
    "diff",   "backup", "doctor",     "list",  "asm",  "check", "codes",
#ifdef KORVU_MANUAL_TOOL
    "manual",
#endif
};

// The converter to Fahrenheit: ENTER 1 . 8 * 3 2 + HALT.
const QByteArray Program("\x06\x00\x31\x00\x05\x00\x38\x00\x03\x00\x33\x00\x32\x00\x01\x00\x0E\x00",
                         18);

// Nine steps with 00 as their second byte, which make the 18 bytes of Program: ENTER is 06, "1" is
// 31, "." is 05, and so on to HALT, 0E. The asm cases compare the result with p.kvu, so this text
// and Program have to change together.
const char* const Source = "; degrees Celsius in X to Fahrenheit\n"
                           "ENTER 00\n1 00\n. 00\n8 00\n* 00\n3 00\n2 00\n+ 00\nHALT 00\n";

// The files each case finds in its folder.
void putFiles(const QString& folder) {
    const auto file = [&folder](const char* name) { return folder + u'/' + QLatin1String(name); };
    put(file("p.kvu"), Program);
    // The byte at index 2 is the first byte of the second step, so 31 becomes 32 and the file
    // differs from p.kvu in one step, with the length unchanged. The copy is needed because
    // replace works in place and Program is const.
    put(file("other.kvu"), QByteArray(Program).replace(2, 1, "\x32"));
    // The first four of the nine steps. What is there equals p.kvu, so a diff between the two, in
    // either order, comes down to the missing tail.
    put(file("short.kvu"), Program.left(8));
    // One whole step, 07 05, and a lone byte, 0E. Line::Odd puts the same three bytes in the
    // simulator.
    put(file("odd.kvu"), QByteArray("\x07\x05\x0E", 3));
    put(file("empty.kvu"), {});
    // One byte more than the 200 the calculator holds; full.kvu below is exactly at the limit, 100
    // steps. The pair pins both sides of the size check.
    put(file("big.kvu"), QByteArray(201, '\x01'));
    put(file("full.kvu"), QByteArray(200, '\x31'));
    // 11 is XON, a character that software flow control takes for itself. That is why a write case
    // sends this file with --flow Software.
    put(file("flow.kvu"), QByteArray("\x11\x00\x0E\x00", 4));
    // The byte values 0 to 199 in order, so the steps are 00 01, 02 03 and so on up to C6 C7. It
    // fills the calculator exactly, and the list and asm cases send it through text and back and
    // compare it byte for byte.
    put(file("all.kvu"), [] {
        QByteArray bytes;
        // The limit is the calculator's size, not that of a byte: with 256 values the file would
        // be refused as too large. The values C8 to FF therefore do not occur in it.
        for (int value = 0; value < 200; ++value)
            bytes += char(value);
        return bytes;
    }());
    put(file("src.txt"), Source);
    // Text laid out in columns of step number, code, name and second byte. The write, diff, list
    // and check cases hand it over where a program file is expected.
    put(file("listing.txt"), "00:  06  ENTER   00\n01:  31  1       00\n");
    // The first line is a step as in Source. The others each differ from that form in their own
    // way: an unknown name, a second byte of one digit, code 31 beside the name of code 06, three
    // numbers in a row, and a code that is not hex. One run thus records how several bad lines are
    // reported together.
    put(file("bad.txt"), "ENTER 00\nNOSUCH 00\n06 ENTER 0\n31 ENTER 00\n06 00 00\nZZ --\n");
    put(file("many.txt"), QByteArray("XX 00\n").repeated(25));
    // 101 steps are 202 bytes, one step more than fits in 200. Each line by itself is a good one,
    // so it is the length that matters here.
    put(file("long.txt"), QByteArray("HALT 00\n").repeated(101));
    // Comments and a blank line, without a step. The asm case prints the size of the file it gets
    // from this.
    put(file("comments.txt"), "; nothing but words\n\n   ; more\n");
    // Eight steps with a label used in each direction: loop stands on step 00 and is reached from
    // further down, while done is used at step 02 and stands on step 07, further on. A label must
    // therefore be resolved after the later lines are known.
    put(file("labels.txt"), "; a loop and its way out, by name\nloop:  RCL 01\n       X=0\n"
                            "       GOTO done\n       1\n       -\n       STO 01\n"
                            "       GOTO loop\ndone:  HALT\n");
    // Label and encoding errors in one file. The first two lines hold the same letter, once as the
    // UTF-8 bytes C3 84 and once as the Latin-1 byte C4, so the file as a whole is not valid
    // UTF-8. Then come a jump to a label that is not defined, a label defined twice, a label after
    // STO, a label made of two hex digits, and one with no step after it.
    put(file("labelbad.txt"), "H\xc3\x84LT\nH\xc4LT 00\nGOTO nix\nx: HALT\nx: HALT\nSTO x\n"
                              "AB: HALT\nend:\n");
    // Seven bytes: three whole steps and a lone 0E. The cases for list --labels and for check use
    // it.
    put(file("beyond.kvu"), QByteArray("\x0A\x14\x12\x00\x0B\x01\x0E", 7));
    // Codes without names; the second line has "--" in the place of its second byte.
    put(file("odd.txt"), "06 00\n0E --\n");
    // E4 followed by a line end is no valid UTF-8, but it stands in the comment, behind a step
    // that is good.
    put(file("latin1.txt"), "ENTER 00 ; \xE4\n");
    // This also gives the cases a directory called "folder", which they pass where korvu expects a
    // file.
    put(file("folder/inside.kvu"), Program);
    // An empty folder for the backup cases, so that ls out shows just what korvu wrote. No folder
    // "missing" is made, because other cases need one that does not exist.
    QDir().mkpath(file("out"));
}

// Lines only korvu on this machine prints: the ports it lists, its services and adapters.
QString withoutMachine(QString text) {
    // With the multiline option ^ and $ match at the ends of lines, so this works in the middle of
    // the output. The group keeps the two blanks and the service's name; what follows the colon is
    // replaced.
    static const QRegularExpression services(QStringLiteral("^(  (?:brltty|ModemManager)): .*$"),
                                             QRegularExpression::MultilineOption);
    // Either form is replaced whole, as whether an adapter is attached depends on the machine as
    // well. The second form stops before the line end, which stays in the text.
    static const QRegularExpression adapters(
        QStringLiteral("No serial adapter is attached \\(nothing in /dev/serial/by-id\\)\\."
                       "|Attached: [^\\n]*"));
    return text.replace(services, QStringLiteral("\\1: [this machine's]"))
        .replace(adapters, QStringLiteral("[this machine's adapters]"));
}

// What changes from run to run: the case's folder, the simulator's port, the time in a backup's
// name.
QString stable(QString text, const QString& folder, const QString& sim) {
    // The text came in by value, so the replacements here work in place on this function's own
    // copy.
    text.replace(folder, QStringLiteral("$DIR"));
    // A case without a simulator has an empty port. Replacing an empty string would put $SIM
    // before each character of the text, so the step is left out.
    if (!sim.isEmpty()) {
        text.replace(sim, QStringLiteral("$SIM"));
        // A backup's file name holds the port without "/dev/" and with "_" for "/": /dev/pts/7
        // appears there as pts_7. The replacement of the whole path above does not catch that
        // form.
        text.replace(QString(sim).remove(0, 5).replace(u'/', u'_'), QStringLiteral("$SIM_NAME"));
    }
    // For example, "-20260301-120005.kvu" becomes "-YYYYmmdd-HHMMSS.kvu". The leading hyphen and
    // the ending are part of the pattern, so other numbers in the output stay as they are.
    static const QRegularExpression time(QStringLiteral("-[0-9]{8}-[0-9]{6}\\.kvu"));
    return withoutMachine(text.replace(time, QStringLiteral("-YYYYmmdd-HHMMSS.kvu")));
}

// Text as it is where it is text, else each byte in hex; the end without a line end is marked.
QString shownStream(const char* name, const QByteArray& bytes, const QString& folder,
                    const QString& sim) {
    // Bytes that are not valid UTF-8 turn into replacement characters here, so converting back
    // gives other bytes; the comparison below relies on that.
    const QString text = QString::fromUtf8(bytes);
    // Text has to survive the way to QString and back, and hold no control characters except line
    // end and tab. Both checks are needed: the bytes of Program are valid UTF-8, but the 06 at
    // their start makes them be shown in hex. A carriage return or an escape sequence does the
    // same.
    const bool isText =
        text.toUtf8() == bytes && std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x20 && c != u'\n' && c != u'\t';
        });
    QString shown = QStringLiteral("--- %1").arg(QLatin1String(name));
    // The mark on the heading's own line tells an empty stream from one that holds just a line
    // end.
    if (bytes.isEmpty())
        return shown + QStringLiteral(" (none)\n");
    // Hex output does not go through stable, which looks for paths as text. A stream with a
    // control character in it should therefore not name the folder or the port, or its record
    // would differ from run to run.
    if (!isText)
        return shown + QStringLiteral(" (bytes)\n") + QString::fromLatin1(bytes.toHex(' ')) + u'\n';
    shown += u'\n' + stable(text, folder, sim);
    // The bytes are asked, not the shown text. The mark begins with a line end of its own, so it
    // does not run on from the last line of the output.
    return bytes.endsWith('\n') ? shown : shown + QStringLiteral("\n(no line end)\n");
}

// The system's serial ports, left out of every survey so that none of them gets the byte AA and
// the outputs are those of the simulator's line alone.
QString systemPorts() {
    // The list is read anew for each case that is prepared. It goes into KORVU_SKIP, whose entries
    // are separated by colons; one find case adds $SIM to it in the same way.
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    return ports.join(u':');
}

// KORVU_MANUAL_TOOL comes from the build as a string literal. Without it the path is empty, and
// Groups leaves out "manual", so the script that needs the path does not run.
QString manualTool() {
#ifdef KORVU_MANUAL_TOOL
    return QStringLiteral(KORVU_MANUAL_TOOL);
#else
    return {};
#endif
}

// Opens the line first, as PreparedCase reads the device name right after this returns. Program is
// set before the switch, so the silent and the echoing simulator hold it too, and Odd replaces it.
// A failure to open is recorded by EXPECT_TRUE, but the case goes on.
void setUp(KorvuSimulator& sim, Line line) {
    EXPECT_TRUE(sim.openPty());
    sim.setProgram(Program);
    switch (line) {
    // PreparedCase does not call this for None. The label is there so that the switch names each
    // value and, having no default, lets the compiler warn when a new one is added.
    case Line::None:
    case Line::Calculator:
        break;
    case Line::Odd:
        sim.setProgram(QByteArray("\x07\x05\x0E", 3));
        break;
    case Line::Silent:
        sim.setSilent(true);
        break;
    case Line::Echo:
        sim.setEcho(true);
        break;
    case Line::Corrupting:
        // The index counts from 0, so 1 is the second byte: in p.kvu, the 00 that belongs to the
        // first step.
        sim.setCorruptStoredByte(1);
        break;
    }
}

// These words go into the reference files through recorded(), so changing one of them means
// writing the references anew.
const char* lineName(Line line) {
    switch (line) {
    case Line::None:
        break;
    case Line::Calculator:
        return "a calculator";
    case Line::Odd:
        return "a calculator holding an odd byte count";
    case Line::Silent:
        return "a silent calculator";
    case Line::Echo:
        return "an echo";
    case Line::Corrupting:
        return "a calculator that stores the second byte changed";
    }
    // Reached for None, and needed so that the function returns something for a value outside the
    // enum.
    return "";
}

// A case made ready to run: its folder with the files, its line, its script.
struct PreparedCase {
    // The run starts with no arguments; what it executes is the shell script put together at the
    // end. When the constructor returns, folder, line and script are ready but nothing has run:
    // runCases starts the runs of a batch together.
    explicit PreparedCase(const OutputCase& test) : test(test), run({}) {
        EXPECT_TRUE(dir.isValid());
        // Others may enter it, for the cases run as another user.
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        // With symbolic links resolved, this is the path a program sees as its working directory.
        // If the temporary folder were reached through a link, the output could hold the resolved
        // path and stable would not find it.
        folder = QDir(dir.path()).canonicalPath();
        putFiles(folder);
        // For None the simulator is not opened and port stays empty, so the script sees $SIM as an
        // empty string.
        if (test.line != Line::None) {
            setUp(sim, test.line);
            port = sim.deviceName();
        }
        // Root may read and write files whatever their mode, so a case that takes rights away with
        // chmod would show nothing when the tests run as root; setpriv then runs the command as
        // user 65534. For other users this is empty, and the unquoted $AS_USER in the scripts
        // vanishes, leaving korvu to run directly.
        const QString asUser =
            ::geteuid() == 0 ? QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups")
                             : QString();
        // Clears or sets the variables that could carry the caller's own port, settings or
        // language into the output. HOME points to a folder that does not exist until a script
        // makes it, so no user's settings are found. The one arg call with several values fills
        // the places in a single pass, so a "%1" inside a path or a script would not be replaced
        // again. The && chain keeps the script from running in the wrong folder if cd fails.
        run.shellScript = QStringLiteral("cd '%1' && unset KORVU_PORT XDG_CONFIG_HOME LANGUAGE && "
                                         "export HOME='%1/home' KORVU_SKIP='%2' LC_ALL=C.UTF-8 "
                                         "SIM='%3' AS_USER='%4' KORVU_MANUAL='%5' && %6")
                              .arg(folder, systemPorts(), port, asUser, manualTool(),
                                   QString::fromUtf8(test.script));
    }

    // The script, its line, the exit status and both streams, with what varies replaced.
    QString recorded() const {
        // To be called after runAll, which fills in the exit status and the streams. The script is
        // recorded as it is written, with $SIM and $KORVU not expanded, so it needs no
        // replacements.
        QString text = QStringLiteral("$ %1\n").arg(QString::fromUtf8(test.script));
        if (test.line != Line::None)
            text += QStringLiteral("--- line: %1\n").arg(QLatin1String(lineName(test.line)));
        // The list of ports is swapped for a fixed line, whatever the command printed. The exit
        // status and stderr of such a case are still recorded.
        const QByteArray out = test.systemPorts ? QByteArray("[the system's ports]\n") : run.out;
        // The exit status is that of the whole script: after a pipe it is the last command's, and
        // after "; echo" it is echo's, which is why some scripts print $? themselves. The line end
        // added last leaves a blank line between cases.
        return text + QStringLiteral("--- exit %1\n").arg(run.exitCode) +
               shownStream("stdout", out, folder, port) +
               shownStream("stderr", run.err.toUtf8(), folder, port) + u'\n';
    }

    // A copy, because runCases iterates over a temporary list that is gone by the time recorded()
    // reads the script.
    OutputCase test;
    // Deletes the folder with its files when the case is destroyed. Members are destroyed in
    // reverse order, so the run and the simulator go before the folder does.
    QTemporaryDir dir;
    QString folder;
    KorvuSimulator sim;
    QString port;
    // runAll gets a pointer to this member, so a PreparedCase has to stay at one address from its
    // making until it is recorded.
    KorvuRun run;
};

// So many cases run at once, each with its own folder and line.
constexpr qsizetype CasesAtOnce = 6;

// Runs the cases in batches and joins their records in the order of the list, not in the order
// they finish; otherwise the text could differ between runs. The 20 cases of "main" make four
// batches, starting at 0, 6, 12 and 18, the last with two cases.
QString runCases(const QList<OutputCase>& cases) {
    QString recorded;
    for (qsizetype first = 0; first < cases.size(); first += CasesAtOnce) {
        // Declared inside the loop, so the folders and simulators of one batch are gone before the
        // next is made. The unique_ptr keeps each case in place when the vector grows, which the
        // pointers in runs depend on.
        std::vector<std::unique_ptr<PreparedCase>> batch;
        QList<KorvuRun*> runs;
        // mid stops at the end of the list, so a last batch that is not full needs no check of its
        // own.
        for (const OutputCase& test : cases.mid(first, CasesAtOnce)) {
            batch.push_back(std::make_unique<PreparedCase>(test));
            runs << &batch.back()->run;
        }
        runAll(runs);
        for (const auto& prepared : batch)
            recorded += prepared->recorded();
    }
    return recorded;
}

// The forms of help each command has.
QList<OutputCase> helpForms() {
    // Seven forms for each command, in the order of the table: for "read" the first script is
    // "$KORVU" help read. A command added to CommandNames adds seven cases and so changes the
    // reference of help-forms.
    QList<OutputCase> cases;
    for (const QString& name : CommandNames()) {
        // Three forms ask for help properly. The others give --help a value, join -h with another
        // letter, put an extra argument before --help, and misspell it.
        for (const char* form : {"\"$KORVU\" help %1", "\"$KORVU\" %1 --help", "\"$KORVU\" %1 -h",
                                 "\"$KORVU\" %1 --help=yes", "\"$KORVU\" %1 -hx",
                                 "\"$KORVU\" %1 extra --help", "\"$KORVU\" %1 --hlep"})
            cases << OutputCase{QString::fromLatin1(form).arg(name).toUtf8()};
    }
    return cases;
}

// The cases of a group; made when the test runs, as the help forms come from korvu's table.
QList<OutputCase> casesOf(const QString& group) {
    // The keys have to match the names in Groups, as the test looks its cases up by them. The
    // order of the groups here has no effect, but the order within one is the order of the records
    // in its reference, so moving a case changes that file. The whole table is built on each call,
    // though one group is used.
    const QHash<QString, QList<OutputCase>> all{
        {"main",
         {
             {"\"$KORVU\""},
             {"\"$KORVU\" --help"},
             {"\"$KORVU\" -h"},
             {"\"$KORVU\" help"},
             {"\"$KORVU\" --version"},
             {"\"$KORVU\" --version extra"},
             {"\"$KORVU\" --help read"},
             {"\"$KORVU\" --helpp"},
             {"\"$KORVU\" --versoin"},
             {"\"$KORVU\" -x"},
             {"\"$KORVU\" --"},
             {"\"$KORVU\" -"},
             {"\"$KORVU\" ''"},
             {"\"$KORVU\" reed"},
             {"\"$KORVU\" READ"},
             {"\"$KORVU\" baclup"},
             {"\"$KORVU\" nothing-like-it"},
             {"\"$KORVU\" \"$(printf 'a\\033[31mb')\""},
             {"\"$KORVU\" \"$(printf '\\377')\""},
             {"\"$KORVU\" --port /dev/ttyUSB0 read"},
         }},
        {"help",
         {
             {"\"$KORVU\" help reed"},
             {"\"$KORVU\" help nothing-like-it"},
             {"\"$KORVU\" help ''"},
             {"\"$KORVU\" help read write"},
             {"\"$KORVU\" help --port x"},
             {"\"$KORVU\" help -- read"},
             {"\"$KORVU\" help --help"},
         }},
        {"help-forms", helpForms()},
        {"ports",
         {
             {"\"$KORVU\" ports", Line::None, true},
             {"\"$KORVU\" ports extra"},
             {"\"$KORVU\" ports --port x"},
             {"\"$KORVU\" ports --"},
         }},
        {"find",
         {
             {"\"$KORVU\" find --port \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" find --port \"$SIM\" --port \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" find --port=\"$SIM\" --baud 9600 --flow Hardware", Line::Calculator},
             {"\"$KORVU\" find --port \"$SIM\" --skip \"$SIM\"", Line::Calculator},
             {"KORVU_SKIP=\"$KORVU_SKIP:$SIM\" \"$KORVU\" find --port \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" find --port \"$SIM\"", Line::Echo},
             {"KORVU_SKIP= \"$KORVU\" find --only --port \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" find --only --port \"$SIM\" --skip \"$SIM\"", Line::Calculator},
             {"KORVU_SKIP= \"$KORVU\" find --only --port /dev/korvu-none"},
             {"\"$KORVU\" find --only"},
             {"\"$KORVU\" find --only=1 --port x"},
             {"\"$KORVU\" find --port /dev/korvu-none"},
             {"\"$KORVU\" find --port /dev/korvu-none --baud 115200"},
             {"\"$KORVU\" find"},
             {"\"$KORVU\" find --baud 12345"},
             {"\"$KORVU\" find --baud abc"},
             {"\"$KORVU\" find --baud"},
             {"\"$KORVU\" find --flow Bogus"},
             {"\"$KORVU\" find --flow"},
             {"\"$KORVU\" find --trace=1"},
             {"\"$KORVU\" find --trac"},
             {"\"$KORVU\" find --skp x"},
             {"\"$KORVU\" find extra"},
             {"\"$KORVU\" find -o x"},
         }},
        {"read",
         {
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu && cmp got.kvu p.kvu", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" --output=got.kvu", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -ogot.kvu", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o -", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --verify", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --verify --flow Software",
              Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --flow hardware --baud 9600",
              Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu", Line::Odd},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu; echo \"exit $?\"; ls got.kvu",
              Line::Silent},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu", Line::Echo},
             {"KORVU_PORT=\"$SIM\" \"$KORVU\" read -o got.kvu", Line::Calculator},
             {"mkdir -p home/.config/korvu-commander && chmod 700 home home/.config "
              "home/.config/korvu-commander && printf '[ComPort]\\nComPort=%s\\n' \"$SIM\" > "
              "home/.config/korvu-commander/terminal.ini && \"$KORVU\" read -o got.kvu",
              Line::Calculator},
             {"mkdir -p home/.config/korvu-commander && chmod 777 home/.config/korvu-commander && "
              "\"$KORVU\" read -o got.kvu"},
             {"mkdir -p home/.config/korvu-commander/terminal.ini && chmod 700 home home/.config "
              "home/.config/korvu-commander && \"$KORVU\" read -o got.kvu"},
             {"KORVU_PORT=/dev/korvu-none \"$KORVU\" read --trace -o got.kvu"},
             {"\"$KORVU\" read --port /dev/korvu-none -o got.kvu"},
             {"\"$KORVU\" read --port /dev/null -o got.kvu"},
             {"\"$KORVU\" read --port p.kvu -o got.kvu"},
             {"\"$KORVU\" read --port \"$SIM\" -o folder", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o missing/got.kvu", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o ''", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o", Line::Calculator},
             {"\"$KORVU\" read -o got.kvu"},
             {"\"$KORVU\" read --port '' -o got.kvu"},
             {"\"$KORVU\" read"},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu extra", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --baud 9601", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --flow xon", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --verify=yes", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --all", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -o got.kvu --skip x", Line::Calculator},
             {"\"$KORVU\" read --port \"$SIM\" -x got.kvu", Line::Calculator},
         }},
        {"write",
         {
             {"\"$KORVU\" write --port \"$SIM\" p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --verify p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --verify all.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --verify odd.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --verify p.kvu", Line::Corrupting},
             {"\"$KORVU\" write --port \"$SIM\" - < p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --allow-empty empty.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --flow Software p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" p.kvu", Line::Silent},
             {"\"$KORVU\" write --port \"$SIM\" p.kvu", Line::Echo},
             {"KORVU_PORT=\"$SIM\" \"$KORVU\" write p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --port /dev/korvu-none p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port /dev/korvu-none --port \"$SIM\" --verify p.kvu",
              Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --port \"$SIM\" p.kvu", Line::Calculator},
             {"\"$KORVU\" write --all --port \"$SIM\" p.kvu", Line::Calculator},
             {"\"$KORVU\" write --all --port \"$SIM\" --verify p.kvu", Line::Corrupting},
             {"\"$KORVU\" write --all --port \"$SIM\" --skip \"$SIM\" p.kvu", Line::Calculator},
             {"KORVU_SKIP= \"$KORVU\" write --all --only --port \"$SIM\" p.kvu", Line::Calculator},
             {"\"$KORVU\" write --only --port \"$SIM\" p.kvu"},
             {"\"$KORVU\" write --all --port /dev/korvu-none p.kvu"},
             {"\"$KORVU\" write --all --port /dev/korvu-none big.kvu"},
             {"\"$KORVU\" write --port /dev/korvu-none p.kvu"},
             {"\"$KORVU\" write --port \"$SIM\" big.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" full.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" listing.txt", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" src.txt", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" empty.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" - < /dev/null", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --verify --allow-empty empty.kvu",
              Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --flow Software flow.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" missing.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" folder", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" /dev/null", Line::Calculator},
             {"chmod 000 p.kvu && $AS_USER \"$KORVU\" write --port /dev/korvu-none p.kvu"},
             {"\"$KORVU\" write p.kvu"},
             {"\"$KORVU\" write"},
             {"\"$KORVU\" write --port \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" ''", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" p.kvu other.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --skip x p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --all=yes p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --allow-empty=1 p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --verfy p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" --baud 0 p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" -o x p.kvu", Line::Calculator},
             {"\"$KORVU\" write --port \"$SIM\" -- -p.kvu", Line::Calculator},
         }},
        {"diff",
         {
             {"\"$KORVU\" diff p.kvu p.kvu"},
             {"\"$KORVU\" diff p.kvu other.kvu"},
             {"\"$KORVU\" diff p.kvu short.kvu"},
             {"\"$KORVU\" diff short.kvu p.kvu"},
             {"\"$KORVU\" diff p.kvu odd.kvu"},
             {"\"$KORVU\" diff empty.kvu p.kvu"},
             {"\"$KORVU\" diff - p.kvu < other.kvu"},
             {"\"$KORVU\" diff p.kvu - < p.kvu"},
             {"\"$KORVU\" diff - - < p.kvu"},
             {"\"$KORVU\" diff p.kvu listing.txt"},
             {"\"$KORVU\" diff big.kvu p.kvu"},
             {"\"$KORVU\" diff missing.kvu p.kvu"},
             {"\"$KORVU\" diff p.kvu folder"},
             {"\"$KORVU\" diff p.kvu"},
             {"\"$KORVU\" diff"},
             {"\"$KORVU\" diff a.kvu b.kvu c.kvu"},
             {"\"$KORVU\" diff p.kvu ''"},
             {"\"$KORVU\" diff --baud 9600 p.kvu p.kvu"},
             {"\"$KORVU\" diff --flow None p.kvu p.kvu"},
             {"\"$KORVU\" diff --trace p.kvu p.kvu"},
             {"\"$KORVU\" diff --verify p.kvu p.kvu"},
             {"\"$KORVU\" diff --port \"$SIM\" p.kvu", Line::Calculator},
             {"\"$KORVU\" diff --port \"$SIM\" other.kvu", Line::Calculator},
             {"\"$KORVU\" diff --port \"$SIM\" p.kvu", Line::Odd},
             {"\"$KORVU\" diff --port \"$SIM\" p.kvu", Line::Silent},
             {"\"$KORVU\" diff --port \"$SIM\" - < p.kvu", Line::Calculator},
             {"\"$KORVU\" diff --port \"$SIM\" p.kvu other.kvu", Line::Calculator},
             {"\"$KORVU\" diff --port \"$SIM\" missing.kvu", Line::Calculator},
             {"\"$KORVU\" diff --port \"$SIM\" listing.txt", Line::Calculator},
             {"\"$KORVU\" diff --port \"$SIM\" --baud 1 p.kvu", Line::Calculator},
             {"\"$KORVU\" diff --port /dev/korvu-none p.kvu"},
             {"KORVU_PORT=\"$SIM\" \"$KORVU\" diff p.kvu", Line::Calculator},
             {"KORVU_PORT=\"$SIM\" \"$KORVU\" diff p.kvu other.kvu", Line::Calculator},
         }},
        {"backup",
         {
             {"\"$KORVU\" backup --dir out --port \"$SIM\" && ls out", Line::Calculator},
             {"\"$KORVU\" backup --dir out --port \"$SIM\" && \"$KORVU\" backup --dir out/ "
              "--port \"$SIM\" && ls out",
              Line::Calculator},
             {"\"$KORVU\" backup --dir=out --always --port \"$SIM\" && ls out", Line::Calculator},
             {"cd out && \"$KORVU\" backup --port \"$SIM\" && ls", Line::Calculator},
             {"\"$KORVU\" backup --dir out --port \"$SIM\" --skip \"$SIM\"", Line::Calculator},
             {"\"$KORVU\" backup --dir out --port \"$SIM\"", Line::Echo},
             {"KORVU_SKIP= \"$KORVU\" backup --only --dir out --port \"$SIM\" && ls out",
              Line::Calculator},
             {"\"$KORVU\" backup --only --dir out"},
             {"\"$KORVU\" backup --dir out --port /dev/korvu-none"},
             {"\"$KORVU\" backup --dir missing --port /dev/korvu-none"},
             {"\"$KORVU\" backup --dir p.kvu --port /dev/korvu-none"},
             {"\"$KORVU\" backup --dir '' --port /dev/korvu-none"},
             {"\"$KORVU\" backup --dir"},
             {"chmod 555 out && $AS_USER \"$KORVU\" backup --dir out --port /dev/korvu-none"},
             {"\"$KORVU\" backup extra"},
             {"\"$KORVU\" backup --dir out --baud 3"},
             {"\"$KORVU\" backup --always=no"},
             {"\"$KORVU\" backup --dri out"},
         }},
        {"doctor",
         {
             {"\"$KORVU\" doctor --port /dev/korvu-none"},
             {"\"$KORVU\" doctor --port /dev/korvu-none --port /dev/korvu-other"},
             {"KORVU_PORT=/dev/korvu-none \"$KORVU\" doctor"},
             {"\"$KORVU\" doctor --port p.kvu"},
             {"\"$KORVU\" doctor extra"},
             {"\"$KORVU\" doctor --baud 9600"},
             {"\"$KORVU\" doctor --port"},
         }},
        {"list",
         {
             {"\"$KORVU\" list p.kvu"},
             {"\"$KORVU\" list all.kvu"},
             {"\"$KORVU\" list odd.kvu"},
             {"\"$KORVU\" list empty.kvu"},
             {"\"$KORVU\" list full.kvu"},
             {"\"$KORVU\" list - < p.kvu"},
             {"\"$KORVU\" list folder/inside.kvu"},
             {"\"$KORVU\" list \"$PWD/p.kvu\""},
             {"\"$KORVU\" list big.kvu"},
             {"\"$KORVU\" list listing.txt"},
             {"\"$KORVU\" list src.txt"},
             {"\"$KORVU\" list missing.kvu"},
             {"\"$KORVU\" list missing/p.kvu"},
             {"\"$KORVU\" list p.kvu/x"},
             {"\"$KORVU\" list folder"},
             {"\"$KORVU\" list /dev/null"},
             {"\"$KORVU\" list \"$(printf 'a\\tb.kvu')\""},
             {"\"$KORVU\" list \"$(printf 'a\\377.kvu')\""},
             {"chmod 000 p.kvu && $AS_USER \"$KORVU\" list p.kvu"},
             {"\"$KORVU\" list"},
             {"\"$KORVU\" list ''"},
             {"\"$KORVU\" list p.kvu other.kvu"},
             {"\"$KORVU\" list --port x p.kvu"},
             {"\"$KORVU\" list -- -p.kvu"},
             {"\"$KORVU\" list p.kvu > /dev/full"},
             {"\"$KORVU\" list --labels beyond.kvu"},
             {"\"$KORVU\" list --labels all.kvu | \"$KORVU\" asm - -o - | cmp - all.kvu"},
             {"\"$KORVU\" asm labels.txt -o - | \"$KORVU\" list --labels -"},
             {"\"$KORVU\" list --label p.kvu"},
         }},
        {"asm",
         {
             {"\"$KORVU\" asm src.txt -o got.kvu && cmp got.kvu p.kvu"},
             {"\"$KORVU\" asm src.txt --output got.kvu && cmp got.kvu p.kvu"},
             {"\"$KORVU\" asm src.txt -o -"},
             {"\"$KORVU\" asm - -o - < src.txt"},
             {"\"$KORVU\" list all.kvu | \"$KORVU\" asm - -o - | cmp - all.kvu"},
             {"\"$KORVU\" asm odd.txt -o -"},
             {"\"$KORVU\" asm comments.txt -o got.kvu && ls -l got.kvu | cut -d' ' -f5"},
             {"\"$KORVU\" asm latin1.txt -o -"},
             {"\"$KORVU\" asm bad.txt -o got.kvu; echo \"exit $?\"; ls got.kvu"},
             {"\"$KORVU\" asm - -o got.kvu < bad.txt"},
             {"\"$KORVU\" asm many.txt -o got.kvu"},
             {"\"$KORVU\" asm long.txt -o got.kvu"},
             {"\"$KORVU\" asm p.kvu -o got.kvu"},
             {"\"$KORVU\" asm missing.txt -o got.kvu"},
             {"\"$KORVU\" asm folder -o got.kvu"},
             {"\"$KORVU\" asm src.txt -o missing/got.kvu"},
             {"\"$KORVU\" asm src.txt -o folder"},
             {"\"$KORVU\" asm src.txt -o -- > /dev/full"},
             {"\"$KORVU\" asm src.txt -o - > /dev/full"},
             {"\"$KORVU\" asm src.txt"},
             {"\"$KORVU\" asm src.txt -o ''"},
             {"\"$KORVU\" asm src.txt -o"},
             {"\"$KORVU\" asm -o got.kvu"},
             {"\"$KORVU\" asm"},
             {"\"$KORVU\" asm src.txt other.txt -o got.kvu"},
             {"\"$KORVU\" asm src.txt -o got.kvu --verify"},
             {"\"$KORVU\" asm labels.txt -o - | \"$KORVU\" list -"},
             {"\"$KORVU\" asm labelbad.txt -o got.kvu; echo \"exit $?\"; ls got.kvu"},
         }},
        {"check",
         {
             {"\"$KORVU\" check p.kvu"},
             {"\"$KORVU\" check beyond.kvu; echo \"exit $?\""},
             {"\"$KORVU\" check - < odd.kvu; echo \"exit $?\""},
             {"\"$KORVU\" check all.kvu; echo \"exit $?\""},
             {"\"$KORVU\" check empty.kvu"},
             {"\"$KORVU\" check big.kvu"},
             {"\"$KORVU\" check listing.txt"},
             {"\"$KORVU\" check missing.kvu"},
             {"\"$KORVU\" check"},
             {"\"$KORVU\" check p.kvu other.kvu"},
             {"\"$KORVU\" check p.kvu > /dev/full"},
         }},
        {"codes",
         {
             {"\"$KORVU\" codes"},
             {"\"$KORVU\" codes extra"},
             {"\"$KORVU\" codes --all"},
             {"\"$KORVU\" codes > /dev/full"},
         }},
        // The manual page korvu's help, table and texts make, without a date.
        {"manual", {{"\"$KORVU_MANUAL\" korvu korvu.1 && cat korvu.1"}}},
    };
    // A name that is not in the table gives an empty list, which the test reports as a failure.
    return all.value(group);
}

// The folder is a string literal from the build, joined with the pattern at compile time. The
// group "find", for instance, has its reference in find.ref there.
QString referencePath(const char* group) {
    return QStringLiteral(KORVU_OUTPUTS_DIR "/%1.ref").arg(QLatin1String(group));
}

// Holds no state of its own. The parameter is a pointer into Groups, whose strings last as long as
// the program.
class KorvuOutputs : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(KorvuOutputs, AreAsRecorded) {
    const QList<OutputCase> cases = casesOf(QLatin1String(GetParam()));
    // Catches a name in Groups that has no cases. Without this, writing the references would leave
    // an empty file, and later runs would match it.
    ASSERT_FALSE(cases.isEmpty());
    const QString recorded = runCases(cases);
    const QString path = referencePath(GetParam());
    // An unset variable or one that is no number counts as 0, so the references are replaced on
    // the value 1 alone. The cases have run by now in either mode. When writing, nothing is
    // compared, so a pass says nothing about whether the output changed.
    if (qEnvironmentVariableIntValue("KORVU_WRITE_REFERENCES") == 1) {
        put(path, recorded.toUtf8());
        return;
    }
    QFile file(path);
    // ASSERT rather than EXPECT: without the file, the comparison below would just print the whole
    // record as a difference.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << path.toStdString() << ": none yet; KORVU_WRITE_REFERENCES=1 writes it";
    // Compared as std::string, for which GoogleTest shows a difference by lines when the texts
    // have several. The file is read without text mode, so its line ends count too.
    EXPECT_EQ(recorded.toStdString(), file.readAll().toStdString()) << path.toStdString();
}

// Makes one test of each group, so a group can be run or written anew by itself with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Groups, KorvuOutputs, testing::ValuesIn(Groups),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so "help-forms" becomes "helpforms". Two groups must not become the
                             // same name once their hyphens are gone.
                             return QString::fromLatin1(info.param).remove(u'-').toStdString();
                         });
