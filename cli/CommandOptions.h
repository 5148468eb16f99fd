#pragma once

#include "cli/Arguments.h"
#include "cli/FileArg.h"
#include "cli/LinkSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What korvu's commands share: their common options, how those turn into line settings, and
// the help texts that describe them.

inline constexpr OptionRule HelpOption{"help", 'h'};
inline constexpr OptionRule PortOption{"port", 0, "PORT"};
inline constexpr OptionRule BaudOption{"baud", 0, "RATE"};
inline constexpr OptionRule FlowOption{"flow", 0, "MODE"};
inline constexpr OptionRule TraceOption{"trace"};
inline constexpr OptionRule OutputOption{"output", 'o', "FILE.kvu"};
inline constexpr OptionRule VerifyOption{"verify"};
inline constexpr OptionRule SkipOption{"skip", 0, "PORT"};
inline constexpr OptionRule OnlyOption{"only"};

// The options of a command that uses a serial line: --port, --baud, --flow and --trace, then
// its own.
QList<OptionRule> WithLineOptions(const QList<OptionRule>& own);

// The option's value; a usage error where it is missing or empty.
QByteArray RequiredValue(const QString& command, const Arguments& arguments, const char* name);

// Each --port given, in the order given.
QStringList PortsGiven(const Arguments& arguments);

// The ports to leave out when every port is asked: each --skip given, then those KORVU_SKIP
// lists (separated by ":").
QStringList PortsSkipped(const Arguments& arguments);

// The help text of --skip.
QString SkipOptionHelp();

// Whether only the ports given are asked (--only); a usage error where it comes without --port.
bool OnlyPortsGiven(const QString& command, const Arguments& arguments);

// The index-th argument besides the options.
FileArg FileArgument(const Arguments& arguments, int index);

// The line settings of --baud, --flow and --trace; the port itself only where --port is given.
PortOptions LineOptions(const QString& command, const Arguments& arguments);

// The line settings with a port: --port, or else the port taken where it is left out; a usage
// error where there is none.
PortOptions PortOptionsOf(const QString& command, const Arguments& arguments);

// The port taken where --port is left out: KORVU_PORT, or else the port the commander keeps in
// the user's terminal.ini; the port is empty where neither names one.
struct PortFallback {
    QString port;
    // Where it was found: KORVU_PORT or the file.
    QString from;
    // Why the commander's settings were not read, where their folder is refused.
    QString refusal;
};
PortFallback FallbackPort();

// The line options of the help texts of find and backup, which ask every port: --only and
// --skip, then the line options under their own heading.
QString SurveyOptionsHelp();

// The help texts of --port (with the words that say when it is needed in place of
// " (required\n") and of the line options that follow it.
QString PortOptionsHelp(const char* whenNeeded);
QString LineOptionsHelp();
