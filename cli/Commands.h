#pragma once

#include "ExitCode.h"
#include "FileArg.h"
#include "LinkSession.h"

#include <QString>
#include <QStringList>

// korvu's subcommands. Results go to stdout; failures are thrown as CliError. Each returns the
// exit status of a command that ran to its end.

ExitCode PortsCommand();
ExitCode ReadCommand(const PortOptions& options, const FileArg& output, bool verify);
ExitCode WriteCommand(const PortOptions& options, const FileArg& input, bool verify);
ExitCode ListCommand(const FileArg& input);
ExitCode AsmCommand(const FileArg& source, const FileArg& output);
// Two files, or with a port the file and the calculator's program.
ExitCode DiffCommand(const FileArg& left, const FileArg& right);
ExitCode DiffCommand(const PortOptions& options, const FileArg& file);
// Every port the system lists, and the extra ones, with the line settings of options.
ExitCode FindCommand(const PortOptions& options, const QStringList& extraPorts);
// The program to several ports at once (ports), or with all to every port where a calculator
// answers (the listed ones and ports); one line per port, and the exit status of the first that
// failed.
ExitCode MultiPortWriteCommand(const PortOptions& line, const QStringList& ports, bool all,
                               const FileArg& input, bool verify);
// The program of every calculator that answers (on the listed ports and extraPorts) into a new
// file in folder each.
ExitCode BackupCommand(const PortOptions& line, const QStringList& extraPorts,
                       const QByteArray& folder);
// What stands in the way of each port (every listed one where none is given); 4 when one of
// them cannot be opened.
ExitCode DoctorCommand(const QStringList& ports);

// At most this many assembler messages are shown; the rest are counted.
constexpr int ShownDiagnostics = 20;

// "4 steps (8 bytes)", "3 steps and a lone byte (7 bytes)"
QString SizeText(const QByteArray& program);
