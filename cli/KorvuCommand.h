#pragma once

#include "cli/Arguments.h"
#include "cli/ExitCode.h"

#include <QList>
#include <QString>
#include <QStringList>

// One line of the main help's list of commands: how the command is called, and what it does.
struct CommandSynopsis {
    const char* usage;
    const char* summary;
};

// An argument a command takes besides its options.
struct CommandArgument {
    // As usage lines show it.
    const char* name;
    // What it is, as a missing one is told: "missing file argument".
    const char* kind;
    const char* description;
};

// One word of a usage line: an option, an argument of the entry or a word as it stands.
struct UsagePart {
    enum class Form {
        Word,             // the word itself: "[OPTIONS]"
        Needed,           // "--port PORT", or by its short name: "-o FILE.kvu"
        Optional,         // "[--baud RATE]"
        Repeated,         // "[--port PORT]..."
        NeededRepeated,   // "--port PORT..."
        Argument,         // the argument's name: "FILE.kvu"
        OptionalArgument, // "[COMMAND]"
    };
    Form form;
    OptionRule option{nullptr};
    int argument = -1;
    const char* word = nullptr;
};

constexpr UsagePart Needed(OptionRule option) {
    return {UsagePart::Form::Needed, option};
}
constexpr UsagePart Optional(OptionRule option) {
    return {UsagePart::Form::Optional, option};
}
constexpr UsagePart Repeated(OptionRule option) {
    return {UsagePart::Form::Repeated, option};
}
constexpr UsagePart NeededRepeated(OptionRule option) {
    return {UsagePart::Form::NeededRepeated, option};
}
constexpr UsagePart ArgumentAt(int index) {
    return {UsagePart::Form::Argument, {nullptr}, index};
}
constexpr UsagePart OptionalArgumentAt(int index) {
    return {UsagePart::Form::OptionalArgument, {nullptr}, index};
}
constexpr UsagePart Word(const char* word) {
    return {UsagePart::Form::Word, {nullptr}, -1, word};
}

// One way to call a command, after "korvu NAME".
using UsageForm = QList<UsagePart>;

// All that korvu knows of one command. Each command defines its entry in its own file under
// commands/, and KorvuCommands() lists them; dispatch, help, usage lines, the main help's list,
// the lists of the commands that use ports and the command names all come from there.
struct KorvuCommand {
    // What is typed after "korvu".
    const char* name;
    // The options it takes, in the order a mistyped one is matched against; -h/--help, which
    // prints the help text, comes with every command.
    QList<OptionRule> options;
    // The arguments besides the options it takes, in their order; at least the first fewest.
    QList<CommandArgument> arguments;
    int fewest = 0;
    // Its usage lines, the first one after "Usage:".
    QList<UsageForm> usage;
    // Without --port it takes the port KORVU_PORT or the commander's settings name.
    bool takesKeptPort = false;
    // It sends the byte AA to every port the system lists: always (""), or with this option.
    const char* asksEveryPort = nullptr;
    // Its lines in the main help's list of commands, mostly one.
    QList<CommandSynopsis> listed;
    // What "korvu help NAME" and "korvu NAME --help" print after its usage lines.
    QString help;
    // Runs it once its arguments are parsed and counted; command is the name, for messages.
    ExitCode (*run)(const QString& command, const Arguments& arguments);

    // How many arguments besides the options it takes at most.
    int most() const { return int(arguments.size()); }
};

// The commands in the order the main help lists them.
const QList<const KorvuCommand*>& KorvuCommands();
// The command of that exact name, or null.
const KorvuCommand* FindKorvuCommand(const QString& name);

// "Usage: korvu NAME ..." and a line more for each further form, from the entry's forms and
// arguments.
QString UsageLines(const KorvuCommand& command);

// "missing file argument"
QString MissingArgument(const CommandArgument& argument);

// The commands that take the kept port where --port is left out: "read", "write", ...
QStringList CommandsTakingKeptPort();
// The commands that send the byte AA to every port: those that always do, then those that do
// with an option ("write --all").
QStringList CommandsAskingEveryPort();
// The commands that take --trace: those that take the kept port first.
QStringList CommandsTracing();

// "a, b and c"
QString EnglishList(const QStringList& words);
