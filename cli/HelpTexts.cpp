/*
 * Builds the help texts by joining fixed passages with parts taken from the table of commands, so
 * that the command list, the commands that trace and those with a kept port follow the entries.
 * MainHelp() sets the order of the passages. Two of them hold a %1 and pass through Refilled(),
 * because the names put in change the length of the lines. CommandHelp() puts an entry's usage
 * lines before its own help text.
 */
#include "cli/HelpTexts.h"

#include "cli/KorvuCommand.h"

#include <QRegularExpression>

namespace {

// The main help around its list of commands, which comes from the commands' entries.
const char* const MainHead = R"TXT(Usage: korvu COMMAND [OPTIONS] [FILE...]

The Korvu calculator from the command line: move programs over the serial line, compare them,
list them, assemble them from text. Transfers use the same bytes, waits and judgements as the
commander.

)TXT";

// Stops in mid-sentence: MainKeptPort, which MainHelp() appends next, goes on with "read -o -", so
// the two must stay adjacent.
const char* const MainFiles = R"TXT(
A FILE of "-" is standard input for list, asm, write and diff, and standard output for
)TXT";

// Filled anew, as the list of commands in it grows.
const char* const MainKeptPort =
    R"TXT("read -o -" and "asm -o -"; the bytes pass unchanged. Without --port, %1
take the port from the environment variable KORVU_PORT, or else the one the commander keeps in
~/.config/korvu-commander/terminal.ini (under $XDG_CONFIG_HOME where that is set).
)TXT";

const char* const MainOptions = R"TXT(
Options:
  -h, --help     this text; "korvu help COMMAND" describes a command
  --version      print the version and exit
)TXT";

const char* const MainTrace = "(%1) every byte on the line to stderr";

// The statuses are written out by hand, so a changed or added ExitCode needs a change here too.
const char* const MainTail = R"TXT(
Exit status:
  0  success, and for diff: the programs are equal
  1  an unexpected failure
  2  usage error: unknown command or option, a missing or bad argument
  3  a file could not be read or written, standard input and output included
  4  the serial port could not be opened or failed
  5  the calculator did not answer, sent no program or more than 200 bytes, or the line
     answers as no calculator does: an echo of what was sent, no text (a wrong baud rate),
     or bytes sent without being asked (a GPS, a modem)
  6  the programs differ: diff, and write --verify or read --verify; check found something
  7  an assembler source with errors, or a program the line or the calculator cannot take

Messages go to stderr. On a terminal, transfers show their progress on stdout.

Stopped by SIGINT (Ctrl-C), SIGTERM or SIGHUP, a command that uses a port closes it, which
gives the line its settings back and releases its lock, stores nothing and exits with 128 plus
the signal's number. Once "S" has told the calculator that a program follows, the program is
sent in full first (at most the 1000 ms wait and the line's time), and korvu says so.
)TXT";

// In the list of commands the summaries start in this column; a longer usage gets two blanks.
constexpr qsizetype SummaryColumn = 36;

// The main help's lines are at most this long.
constexpr qsizetype MainWidth = 92;

} // namespace

QString MainHelp() {
    QString list = QStringLiteral("Commands:\n");
    for (const KorvuCommand* command : KorvuCommands()) {
        for (const CommandSynopsis& line : command->listed) {
            const QString usage = QStringLiteral("  ") + QString::fromUtf8(line.usage);
            // Padding to 34 and two blanks put the summary at column 36; leftJustified() does not
            // cut, so a usage of 40 characters has its summary at 42.
            list += usage.leftJustified(SummaryColumn - 2) + QStringLiteral("  ") +
                    QString::fromUtf8(line.summary) + u'\n';
        }
    }
    const QString tracing = QString::fromUtf8(MainTrace).arg(CommandsTracing().join(u", "));
    // As wide as "  -h, --help     " in MainOptions, 17 characters; its size is also the indent,
    // so wrapped words line up under the first.
    const QString traceTerm = QStringLiteral("  --trace        ");
    return QString::fromUtf8(MainHead) + list + QString::fromUtf8(MainFiles) +
           Refilled({}, QString::fromUtf8(MainKeptPort).arg(EnglishList(CommandsTakingKeptPort())),
                    MainWidth, 0) +
           QString::fromUtf8(MainOptions) +
           Refilled(traceTerm, tracing, MainWidth, traceTerm.size()) + QString::fromUtf8(MainTail);
}

QString CommandHelp(const QString& command) {
    const KorvuCommand* entry = FindKorvuCommand(command);
    return entry ? UsageLines(*entry) + entry->help : QString();
}

// Collects words in line and moves it to filled when the next word would pass the width. Line
// breaks already in words count as plain space. A word is not split, so one wider than the width
// makes its line too long.
QString Refilled(const QString& lead, const QString& words, qsizetype width, qsizetype indent) {
    QString filled, line = lead;
    bool first = true;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& word : words.split(space, Qt::SkipEmptyParts)) {
        if (first) {
            line += word;
            first = false;
        } else if (line.size() + 1 + word.size() <= width) {
            // The 1 in the test is this blank: with a width of 10, a line of 4 and a word of 5
            // just fit.
            line += u' ' + word;
        } else {
            filled += line + u'\n';
            line = QString(indent, u' ') + word;
        }
    }
    // The last line has no further word to push it out; without any words the result is lead and a
    // line break.
    return filled + line + u'\n';
}

QStringList CommandNames() {
    QStringList names;
    for (const KorvuCommand* command : KorvuCommands())
        names << QString::fromLatin1(command->name);
    return names;
}

QString NamedStepsExample() {
    // The source uses done before it is defined and loop after, so it shows jumps both ways.
    return QStringLiteral("  ; a loop and its way out, by name\n"
                          "  loop:  RCL 01\n"
                          "         X=0\n"
                          "         GOTO done\n"
                          "         1\n"
                          "         -\n"
                          "         STO 01\n"
                          "         GOTO loop\n"
                          "  done:  HALT\n");
}
