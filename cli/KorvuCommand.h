#pragma once

#include "Arguments.h"
#include "ExitCode.h"

#include <QList>
#include <QString>

// One line of the main help's list of commands: how the command is called, and what it does.
struct CommandSynopsis {
    const char* usage;
    const char* summary;
};

// All that korvu knows of one command. Each command defines its entry in its own file under
// commands/, and KorvuCommands() lists them; dispatch, help, the main help's list and the
// command names all come from there.
struct KorvuCommand {
    // What is typed after "korvu".
    const char* name;
    // The options it takes, in the order a mistyped one is matched against; -h/--help, which
    // prints the help text, comes with every command.
    QList<OptionRule> options;
    // How many arguments besides the options it takes, fewest and most.
    int fewest;
    int most;
    // Its lines in the main help's list of commands, mostly one.
    QList<CommandSynopsis> listed;
    // What "korvu help NAME" and "korvu NAME --help" print.
    QString help;
    // Runs it once its arguments are parsed and counted; command is the name, for messages.
    ExitCode (*run)(const QString& command, const Arguments& arguments);
};

// The commands in the order the main help lists them.
const QList<const KorvuCommand*>& KorvuCommands();
// The command of that exact name, or null.
const KorvuCommand* FindKorvuCommand(const QString& name);
