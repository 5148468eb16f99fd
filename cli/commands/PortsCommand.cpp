/*
 * Prints one line for each serial port that Qt reports, with name, description and, where known,
 * manufacturer. No port is opened, and an empty list prints nothing and still ends with Ok.
 */
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "link/PortChoices.h"
#include "link/SerialPort.h"

namespace {

ExitCode run(const QString&, const Arguments&) {
    for (const SerialPortInfo& info : SerialPortInfo::availablePorts()) {
        // A name of 7 characters gets 5 spaces of padding and 2 more, so descriptions start after
        // 14 characters; a name longer than 12 is not cut and pushes its description right.
        QString line = OneLine(info.portName()).leftJustified(12) + QStringLiteral("  ") +
                       OneLine(info.description());
        if (!info.manufacturer().isEmpty())
            line += QStringLiteral(" (%1)").arg(OneLine(info.manufacturer()));
        // Takes off the padding that is left at the end when a port has no description.
        PrintOut(line.trimmed());
    }
    return ExitCode::Ok;
}

const char* const Help = R"TXT(
Prints the serial ports the system reports, one a line: the name to give to --port, then the
description and manufacturer where the system knows them.

  -h, --help   this text
)TXT";

} // namespace

extern const KorvuCommand PortsCommand{
    .name = "ports",
    .options = {},
    .arguments = {},
    .usage = {{}},
    .listed = {{"ports", "the serial ports the system reports"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
