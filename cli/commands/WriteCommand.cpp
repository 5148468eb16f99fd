/*
 * Writes a program file into one calculator or into several at once, and reads it back for
 * comparison on request. run chooses the path: writeProgram handles a single port with progress on
 * the terminal, while writeToPorts builds a list of targets and gives each its own session on a
 * port thread. Both have ProgramToWrite judge the file before any port is asked or opened, and
 * both follow the order connect, write and, to verify, connect, read and compare. On the single
 * path a failure leaves as an exception; on the other it becomes an outcome per port, reported
 * after all are done.
 */
#include "cli/Arguments.h"
#include "cli/Causes.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/PortSurvey.h"
#include "cli/PortThreads.h"
#include "cli/Progress.h"
#include "cli/Transfers.h"
#include "link/PortDevice.h"

#include <vector>

namespace {

constexpr OptionRule AllOption{"all"};
constexpr OptionRule AllowEmptyOption{"allow-empty"};

// How the program is judged before any port is opened.
struct WriteChecks {
    // Read the program back after writing and compare it.
    bool verify = false;
    // Let an empty program through, which ProgramToWrite is otherwise to refuse, since it would
    // erase the calculator's.
    bool allowEmpty = false;
};

ExitCode writeProgram(const PortOptions& options, const FileArg& input, WriteChecks checks) {
    const bool verify = checks.verify;
    // Refused here, before the port is touched.
    const QByteArray program = ProgramToWrite(options, input, verify, checks.allowEmpty);
    // Progress is shown only on a terminal, and not beside a trace, whose lines it would mix with.
    Progress progress(!options.trace && StdoutIsTerminal());
    LinkSession session(options, progress);
    session.open();
    const QByteArray version = session.connect();
    progress.clear();
    PrintOut(QStringLiteral("Version: ") + PrintableBytes(version));
    // The flag is true when the write is the last exchange of this session, and false when a
    // Connect and a read follow it.
    session.write(program, !verify);
    progress.clear();
    PrintOut(QStringLiteral("Written: ") + SizeText(program));
    if (!verify)
        return ExitCode::Ok;
    // The read back needs a new Connect, as the first one was used up by the write. Its version
    // text is not needed again.
    session.connect();
    const QByteArray readBack = session.read();
    progress.clear();
    // "Verified" below is printed only if this returns, so a difference has to leave by an
    // exception.
    CheckReadBack(program, readBack);
    PrintOut(QStringLiteral("Verified: ") + SizeText(readBack));
    return ExitCode::Ok;
}

// Refuses a list in which two ports lead to the same device, since two threads would then want one
// line at the same time.
void refuseTwice(const QString& command, const QStringList& ports) {
    QStringList devices;
    for (const QString& port : ports) {
        // The device is compared and not the name given, so a link and the port it points to count
        // as one. The message names the later of the two, as the user typed it.
        const QString device = DeviceOfPort(port).device;
        if (devices.contains(device))
            UsageError(command, QStringLiteral("port '%1' is named twice").arg(ShownPort(port)));
        devices << device;
    }
}

// The program to several ports at once (ports), or with all to every port where a calculator
// answers (the listed ones and ports); one line per port, and the exit status of the first that
// failed.
ExitCode writeToPorts(const QString& command, const PortOptions& line, const QStringList& ports,
                      const QStringList& skipped, bool all, bool onlyGiven, const FileArg& input,
                      WriteChecks checks) {
    const bool verify = checks.verify;
    if (!all)
        refuseTwice(command, ports);
    // Judged once, before any port is asked or opened.
    const QByteArray program = ProgramToWrite(line, input, verify, checks.allowEmpty);
    QList<PortOptions> targets;
    // Each target is a full copy of the common line options with only the port replaced, so a baud
    // rate or flow control given once holds for every port.
    const auto target = [&line](const QString& port) {
        PortOptions options = line;
        options.port = port;
        return options;
    };
    if (all) {
        // The survey finds out who answers, and only those ports become targets. The transfer
        // below connects to each of them anew.
        const PortSurvey survey = SurveyPorts(line, ports, skipped, onlyGiven);
        NoteSilentPorts(survey);
        for (const PortAnswer& answer : survey.answered)
            targets << target(answer.port);
    } else {
        // Targets keep the order of the command line, which later decides whose failure gives the
        // exit status.
        for (const QString& port : ports)
            targets << target(port);
    }

    // One slot per port thread, each written by its own thread only.
    std::vector<QByteArray> versions(size_t(targets.size()));
    // The work runs once per target, with the target's index and its own session. It captures by
    // reference, so all threads must have ended when RunOnPorts returns. They share program for
    // reading only, and versions has its full size beforehand, so no thread makes it grow.
    const QList<PortOutcome> outcomes =
        RunOnPorts(targets, [&](qsizetype index, LinkSession& session) {
            // Kept for the report; the answer to the second Connect below is not.
            versions[size_t(index)] = session.connect();
            session.write(program, !verify);
            if (!verify)
                return;
            session.connect();
            // A difference must be raised as an exception to reach this port's outcome, as nothing
            // is returned from here.
            CheckReadBack(program, session.read());
        });

    // Holds the first failure in target order, not in time. With the outcomes Ok, 5 and 6 the
    // result is 5, even if the third port failed before the second.
    ExitCode result = ExitCode::Ok;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const PortOutcome& outcome = outcomes[i];
        if (outcome.code != ExitCode::Ok) {
            // Reports are made here, after the threads, so lines of different ports cannot mix and
            // come in target order.
            PrintErr(QStringLiteral("korvu: ") + PortFailureText(targets[i], outcome));
            if (result == ExitCode::Ok)
                result = outcome.code;
            // A failed port gets no line on standard output, but the ports after it are still
            // reported.
            continue;
        }
        // The version has gone through ShownVersion, since it is whatever bytes the line
        // delivered.
        PrintOut(QStringLiteral("%1: written, %2%3; version %4")
                     .arg(ShownPort(targets[i].port), SizeText(program),
                          verify ? QStringLiteral(", verified") : QString(),
                          ShownVersion(versions[size_t(i)])));
    }
    return result;
}

// Settles the arguments that do not depend on the port first, then picks one of the two paths.
ExitCode run(const QString& command, const Arguments& arguments) {
    const FileArg input = FileArgument(arguments, 0);
    const WriteChecks checks{arguments.isSet("verify"), arguments.isSet("allow-empty")};
    // Several ports, or every port that answers: each with its own transfer, all at once.
    const QStringList ports = PortsGiven(arguments);
    // Both options only shape the survey, which runs with --all alone; without it they would be
    // ignored in silence, so they are refused.
    if (arguments.isSet("skip") && !arguments.isSet("all"))
        UsageError(command, QStringLiteral("--skip goes with --all"));
    if (arguments.isSet("only") && !arguments.isSet("all"))
        UsageError(command, QStringLiteral("--only goes with --all"));
    // Two ports or more, or --all with any number, go to the threads. One port, or none, goes on
    // to writeProgram, where PortOptionsOf has to settle which port is meant.
    if (arguments.isSet("all") || ports.size() > 1)
        return writeToPorts(command, LineOptions(command, arguments), ports,
                            PortsSkipped(arguments), arguments.isSet("all"),
                            OnlyPortsGiven(command, arguments), input, checks);
    return writeProgram(PortOptionsOf(command, arguments), input, checks);
}

constexpr CommandArgument File{"FILE.kvu", "file",
                               "the program file to write; \"-\" is standard input"};
// The four forms are one port, several ports, every port that answers, and the given ports among
// which to look for answers. Only the first spells out the common options; the others shorten them
// to keep the lines readable.
const QList<UsageForm> Usage{
    {Needed(PortOption), Optional(BaudOption), Optional(FlowOption), Optional(VerifyOption),
     Optional(AllowEmptyOption), Optional(TraceOption), ArgumentAt(0)},
    {Needed(PortOption), NeededRepeated(PortOption), Word("[OPTIONS]"), ArgumentAt(0)},
    {Needed(AllOption), Repeated(PortOption), Repeated(SkipOption), Word("[OPTIONS]"),
     ArgumentAt(0)},
    {Needed(AllOption), Needed(OnlyOption), NeededRepeated(PortOption), Word("[OPTIONS]"),
     ArgumentAt(0)},
};

const char* const Help =
    R"TXT(
Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and writes
the program of FILE.kvu ("-": standard input) into it (Write: "S", 1000 ms, then the program's
bytes), then, once the line has carried them, gives the calculator 1000 ms to store it. "S"
goes out 200 ms after the link is made, and not to a line that sent more after its answer to
Connect (exit 5). A file of more than 200 bytes, a listing (the text "korvu list" prints:
turn it back with "korvu asm"), and with --flow Software a program holding the bytes 11 or
13, are refused (exit 7) before the port is opened. So is an empty program, from a file or a
pipe: it would erase the calculator's (--allow-empty).

With several ports, each gets its own Connect, Write and with --verify read-back, all at the
same time, each with its own waits. The file is read and judged once, before any port is
opened. One line per port tells how it went, on stdout

  PORT: written, 4 steps (8 bytes), verified; version VERSION

or on stderr why it failed. A port that fails stops no other; the exit status is that of the
first port, in the order given, that failed.

  --verify   then link again, read the program back and compare it byte for byte: each
             step that differs is listed ("step 02: expected 0E 00, got 0E FF") and the exit
             status is 6; an empty program cannot be verified (exit 7)
  --allow-empty
             write an empty program all the same, with a notice on stderr: the calculator
             then holds no steps
  --all      write to every port where a calculator answers. This sends the byte AA
             (Connect) to every serial port the system lists, and to each PORT given, as
             "korvu find" does, so use it only where no other device minds that byte. Ports
             that do not answer are skipped and named on stderr; none answering is exit 5,
             with the ports asked named and what to check next
  --only     with --all: ask only the ports given with --port, none that the system lists
  --skip PORT
             with --all: leave this port out, also one the system lists (a name from
             "korvu ports" or a device path); may be given more than once. KORVU_SKIP
             leaves out the ports it lists, separated by ":"
)TXT";

} // namespace

// File, Usage and the two options above are read while this record is built, so they have to be
// defined before it.
extern const KorvuCommand WriteCommand{
    .name = "write",
    .options = WithLineOptions({VerifyOption, AllOption, AllowEmptyOption, OnlyOption, SkipOption}),
    .arguments = {File},
    .fewest = 1,
    .usage = Usage,
    .takesKeptPort = true,
    .asksEveryPort = "--all",
    .listed = {{"write --port PORT FILE.kvu", "write a program file into the calculator"},
               {"write --port A --port B FILE.kvu", "the same into several calculators at once"},
               {"write --all FILE.kvu",
                "into every calculator that answers (sends AA to every port)"}},
    .help = QString::fromUtf8(Help) + PortOptionsHelp(" (required\n"),
    .run = run,
};
