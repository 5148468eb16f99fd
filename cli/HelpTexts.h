#pragma once

#include <QString>
#include <QStringList>

// The texts of "korvu --help" and "korvu help COMMAND", from the table of commands
// (KorvuCommand.h).
QString MainHelp();
// Empty for an unknown command.
QString CommandHelp(const QString& command);
// In the order the main help lists them.
QStringList CommandNames();

// The words filled anew into lines of at most width characters: the first after lead, the
// others after indent blanks.
QString Refilled(const QString& lead, const QString& words, qsizetype width, qsizetype indent);

// A source that names its steps, indented two blanks a line: the one example of names that
// "korvu help asm" and the manual's section on listings show.
QString NamedStepsExample();
