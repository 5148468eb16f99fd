/*
 * Builds the text that --help prints: one raw string laid out just as the terminal shows it, with
 * a single marker that is filled at each call from KorvuSimulator's default version text, so the
 * help and the simulator cannot name different defaults.
 */
#include "sim/SimulatorHelp.h"

#include "sim/KorvuSimulator.h"

namespace {

// The usage line follows the opening delimiter directly, so the output starts without a blank
// line, and the line break before the closing delimiter ends the last line. Quotes and parentheses
// need no escaping inside the raw string. The only marker is %1; QString::arg would also take a
// percent sign followed by a digit as a marker, so new text here must not contain one by accident.
const char* const Help = R"TXT(Usage: korvu-sim [options]

A Korvu calculator for the commander and for korvu: answers Connect (the byte AA) with its
version text, Read ("R") with its program, and stores the program of a Write ("S", then the
program's bytes). Without --port it creates a pseudo-terminal and prints its device name as the
first line of its output; give that name to the commander (Settings, "Port") or to korvu
(--port). It runs until it is stopped with SIGINT (Ctrl-C) or SIGTERM.

Options:
  --port DEVICE          use the serial port DEVICE instead of a pseudo-terminal
  --baud N               the baud rate of --port (default 9600); 8 data bits, no parity,
                         1 stop bit
  --version-text TEXT    the version text answered to Connect (default "%1")
  --program FILE.kvu     start with the program of FILE.kvu
  --save FILE.kvu        write each program received by Write to FILE.kvu
  --link PATH            make PATH a symbolic link to the device while running; an existing
                         symbolic link is replaced, any other file is left alone (exit 1)
  --silent               answer nothing, as a calculator that is switched off
  --delay MS             answer each command MS milliseconds late
  --echo                 send back every byte received, as a loopback cable or an echoing
                         adapter does; with --silent nothing else
  --read-late MS         take every byte MS milliseconds after it arrived, as a calculator
                         busy elsewhere, and keep no handle of the pseudo-terminal of its
                         own, so that the commander's close is the last one (not with --port)
  --verbose              log each command and byte count to stderr
  --flood RATE           keep sending bytes nobody asked for, RATE bytes a second
  --chatter              send a line of text nobody asked for every 400 ms, as a GPS or a
                         modem does; with --silent nothing else
  -h, --help             this text
  -v, --version          print the version and exit

Exit status:
  0  stopped by SIGINT or SIGTERM, or --help or --version
  1  the port, the pseudo-terminal, the link or the program file could not be used, or the
     line was lost
  2  usage error: an unknown option, a missing or bad value, an argument
)TXT";

} // namespace

// With the default version text the marker's line reads (default "KORVU 1.0"). Latin-1 gives one
// character for each byte, the reverse of how main turns --version-text into bytes.
QString SimulatorHelp() {
    return QString::fromUtf8(Help).arg(QString::fromLatin1(KorvuSimulator::defaultVersion()));
}
