#include "KorvuCommand.h"

// Each entry stands in its own file under commands/. A new command is its file, its name here
// and its place in the list, which is the main help's order. Naming them here is also what
// links their files in from the static library.
extern const KorvuCommand PortsCommand, FindCommand, ReadCommand, WriteCommand, DiffCommand,
    BackupCommand, DoctorCommand, ListCommand, AsmCommand, CodesCommand, HelpCommand;

const QList<const KorvuCommand*>& KorvuCommands() {
    static const QList<const KorvuCommand*> commands{
        &PortsCommand,  &FindCommand, &ReadCommand, &WriteCommand, &DiffCommand, &BackupCommand,
        &DoctorCommand, &ListCommand, &AsmCommand,  &CodesCommand, &HelpCommand,
    };
    return commands;
}

const KorvuCommand* FindKorvuCommand(const QString& name) {
    for (const KorvuCommand* command : KorvuCommands()) {
        if (name == QLatin1String(command->name))
            return command;
    }
    return nullptr;
}
