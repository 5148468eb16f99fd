#pragma once

#include "LinkSession.h"

#include <QString>

// korvu's subcommands. Results go to stdout; failures are thrown as CliError.

void PortsCommand();
void ReadCommand(const PortOptions& options, const QString& output);
void WriteCommand(const PortOptions& options, const QString& input, bool verify);
void ListCommand(const QString& input);
void AsmCommand(const QString& source, const QString& output);

// At most this many assembler messages are shown; the rest are counted.
constexpr int ShownDiagnostics = 20;
