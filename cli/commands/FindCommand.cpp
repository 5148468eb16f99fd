/*
 * Asks a set of serial ports for a calculator and prints one line for each port that answered. run
 * turns the arguments into line options, extra ports, ports to leave out and the choice to ask the
 * given ports alone; SurveyPorts does the asking, and only its answers are formatted here. The
 * record at the end ties run to its name, options, usage forms and help text.
 */
#include "cli/Causes.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/PortSurvey.h"

namespace {

ExitCode run(const QString& command, const Arguments& arguments) {
    const PortSurvey survey =
        SurveyPorts(LineOptions(command, arguments), PortsGiven(arguments), PortsSkipped(arguments),
                    OnlyPortsGiven(command, arguments));
    // Ok is returned whatever the list holds, so the exit status for no answer has to come out of
    // SurveyPorts and not from this loop.
    for (const PortAnswer& answer : survey.answered)
        PrintOut(ShownPort(answer.port) + QStringLiteral("  ") + ShownVersion(answer.version));
    return ExitCode::Ok;
}

// Two forms, because --only changes what --port means: without it the ports are extras and may be
// absent, with it they are the whole set, so at least one is needed.
const QList<UsageForm> Usage{{Repeated(PortOption), Repeated(SkipOption), Optional(BaudOption),
                              Optional(FlowOption), Optional(TraceOption)},
                             {Needed(OnlyOption), NeededRepeated(PortOption), Optional(BaudOption),
                              Optional(FlowOption), Optional(TraceOption)}};

const char* const Help =
    R"TXT(
Finds the port the calculator is on. This sends the byte AA (Connect) to every serial port the
system lists, and to each PORT given, so use it only where no other device minds that byte;
with --only, to the ports given alone.
All ports are asked at once and share one Connect wait of 1500 ms, which is also all the time
a port gets to send its byte. A port that answers gets the byte FF (Disconnect) and is printed
with the answer, escaped and cut to 64 characters:

  PORT  VERSION

A port that cannot be opened (held by another program, no permission) or whose output is held
back is named on stderr and skipped, and so is a line that echoes the byte AA (a loopback
cable), answers with no text (a wrong baud rate) or sends without being asked (a GPS, a
modem). Exit status 0 when one port answered or more, 5 when none did; then the ports
asked are named, and what to check next.

  --port PORT   one more port to ask, also one the system does not list (a pseudo-terminal);
                may be given more than once
)TXT";

} // namespace

// Usage has to stay above this record: objects of one file are built from top to bottom, and the
// record reads it while being built.
extern const KorvuCommand FindCommand{
    .name = "find",
    .options = WithLineOptions({OnlyOption, SkipOption}),
    .arguments = {},
    .usage = Usage,
    .asksEveryPort = "",
    .listed = {{"find", "which port the calculator is on (sends AA to every port)"}},
    .help = QString::fromUtf8(Help) + SurveyOptionsHelp(),
    .run = run,
};
