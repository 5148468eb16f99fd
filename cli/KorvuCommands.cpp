/*
 * Holds the table of commands and answers questions about it: lookup by name, usage lines, and
 * which commands use ports or trace. The functions that return command names walk KorvuCommands(),
 * so its order shows in their results. UsageLines() words each form through partText(), which
 * takes options from optionText() and argument names from the entry by index.
 */
#include "cli/KorvuCommand.h"

#include "cli/CommandOptions.h"

// Each entry stands in its own file under commands/. A new command is its file, its name here
// and its place in the list, which is the main help's order. Naming them here is also what
// links their files in from the static library.
extern const KorvuCommand PortsCommand, FindCommand, ReadCommand, WriteCommand, DiffCommand,
    BackupCommand, DoctorCommand, ListCommand, AsmCommand, CheckCommand, CodesCommand, HelpCommand;

const QList<const KorvuCommand*>& KorvuCommands() {
    // Filling the list takes only the entries' addresses, so it does not depend on the order in
    // which their files are initialised.
    static const QList<const KorvuCommand*> commands{
        &PortsCommand,  &FindCommand, &ReadCommand, &WriteCommand, &DiffCommand,  &BackupCommand,
        &DoctorCommand, &ListCommand, &AsmCommand,  &CheckCommand, &CodesCommand, &HelpCommand,
    };
    return commands;
}

const KorvuCommand* FindKorvuCommand(const QString& name) {
    for (const KorvuCommand* command : KorvuCommands()) {
        // The whole name must match, case included; a prefix such as "rea" finds nothing.
        if (name == QLatin1String(command->name))
            return command;
    }
    return nullptr;
}

namespace {

// A short name of 0 means there is none, and the long one is used even where the short one was
// asked for.
QString optionText(const OptionRule& option, bool shortWhereThere) {
    QString text = shortWhereThere && option.shortName != 0
                       ? QStringLiteral("-") + QChar::fromLatin1(option.shortName)
                       : QStringLiteral("--") + QLatin1String(option.name);
    if (option.takesValue())
        text += u' ' + QLatin1String(option.value);
    return text;
}

QString partText(const UsagePart& part, const QList<CommandArgument>& arguments) {
    switch (part.form) {
    // Leaves the switch for the last line, the only one that reads part.word; the helpers for the
    // other forms leave that null.
    case UsagePart::Form::Word:
        break;
    case UsagePart::Form::Needed:
        return optionText(part.option, true);
    case UsagePart::Form::Optional:
        return u'[' + optionText(part.option, false) + u']';
    case UsagePart::Form::Repeated:
        return u'[' + optionText(part.option, false) + QStringLiteral("]...");
    case UsagePart::Form::NeededRepeated:
        return optionText(part.option, false) + QStringLiteral("...");
    case UsagePart::Form::Argument:
        // at() needs an index inside the entry's own list: in an entry with one argument only 0
        // will do.
        return QLatin1String(arguments.at(part.argument).name);
    case UsagePart::Form::OptionalArgument:
        return u'[' + QLatin1String(arguments.at(part.argument).name) + u']';
    }
    return QLatin1String(part.word);
}

bool tracing(const KorvuCommand& command) {
    for (const OptionRule& option : command.options) {
        // Compares the text of the names, since equal const char* names may have different
        // addresses.
        if (QLatin1String(option.name) == QLatin1String(TraceOption.name))
            return true;
    }
    return false;
}

} // namespace

QString UsageLines(const KorvuCommand& command) {
    QString lines;
    for (const UsageForm& form : command.usage) {
        // Both starts are 13 characters long, which lines up the command names below each other.
        lines +=
            lines.isEmpty() ? QStringLiteral("Usage: korvu ") : QStringLiteral("       korvu ");
        lines += QLatin1String(command.name);
        for (const UsagePart& part : form)
            lines += u' ' + partText(part, command.arguments);
        lines += u'\n';
    }
    return lines;
}

QString MissingArgument(const CommandArgument& argument) {
    return QStringLiteral("missing %1 argument").arg(QLatin1String(argument.kind));
}

QStringList CommandsTakingKeptPort() {
    QStringList names;
    for (const KorvuCommand* command : KorvuCommands()) {
        if (command->takesKeptPort)
            names << QLatin1String(command->name);
    }
    return names;
}

QStringList CommandsAskingEveryPort() {
    QStringList always, withOption;
    for (const KorvuCommand* command : KorvuCommands()) {
        if (!command->asksEveryPort)
            continue;
        // The null test above must come first, since this reads the first character.
        if (*command->asksEveryPort == '\0')
            always << QLatin1String(command->name);
        else
            withOption << QLatin1String(command->name) + u' ' +
                              QLatin1String(command->asksEveryPort);
    }
    return always + withOption;
}

QStringList CommandsTracing() {
    QStringList kept, others;
    for (const KorvuCommand* command : KorvuCommands()) {
        if (tracing(*command))
            (command->takesKeptPort ? kept : others) << QLatin1String(command->name);
    }
    return kept + others;
}

QString EnglishList(const QStringList& words) {
    // No words give an empty text and one word stands alone; the test also keeps constLast() off
    // an empty list. Two words give "a and b", without a comma.
    if (words.size() < 2)
        return words.join(QString());
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           words.constLast();
}
