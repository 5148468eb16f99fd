// korvu-manual: writes the manual page of korvu, korvu-commander or korvu-sim from the texts the
// programs show themselves, so that the pages say what --help says.
//
//   korvu-manual PAGE OUTPUT [CHANGELOG]
//
// The page's date is that of the newest entry of CHANGELOG (debian/changelog), so that a build
// of the same sources makes the same page.

#include "app/CommanderManual.h"
#include "app/StartArguments.h"
#include "cli/HelpTexts.h"
#include "cli/ManualTexts.h"
#include "config-korvu.h"
#include "sim/SimulatorHelp.h"
#include "tools/manual/HelpLayout.h"
#include "tools/manual/ManPage.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Kept unescaped, since the ManPage constructor escapes it.
const QString Source = QStringLiteral("Korvu Commander " KORVU_VERSION);

// The date of the newest entry: its trailer line " -- NAME <MAIL>  DATE" (RFC 2822).
QString changelogDate(const QString& path) {
    QFile file(path);
    // An unreadable changelog gives an empty date, as one without a trailer line does, and the
    // page is still made.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // The first match is the newest entry, because a Debian changelog has its newest entry on
        // top. Change lines start with two spaces and so do not match.
        if (!line.startsWith(QStringLiteral(" -- ")))
            continue;
        const QString date = line.section(QStringLiteral(">  "), 1).trimmed();
        // The date is read in the entry's own UTC offset, so the time zone of the build machine
        // does not change it. A trailer that does not parse gives an invalid date, which becomes
        // an empty string.
        return QDateTime::fromString(date, Qt::RFC2822Date).date().toString(Qt::ISODate);
    }
    return {};
}

// Finds a section by its heading as ParseHelp() stores it, without the ":", or returns null. The
// pointer leads into layout, so the layout must be a variable that outlives it, not the result of
// a ParseHelp() call passed in directly.
const HelpSection* sectionOf(const HelpLayout& layout, const QString& heading) {
    for (const HelpSection& section : layout.sections) {
        if (section.heading == heading)
            return &section;
    }
    return nullptr;
}

// Parts of a help text as sections of the page: the part under each heading named in titles,
// under the page's title for it.
void sections(ManPage& page, const HelpLayout& layout,
              const QList<QPair<QString, QString>>& titles) {
    // The page follows the order of titles, not that of the help text. A heading the text lacks is
    // passed over without a message, so renaming one in a help text drops its section from the
    // page until the name is changed here too.
    for (const auto& [heading, title] : titles) {
        const HelpSection* section = sectionOf(layout, heading);
        if (!section)
            continue;
        page.Section(title);
        page.Blocks(section->blocks);
    }
}

void seeAlso(ManPage& page, const QStringList& pages) {
    page.Section(QStringLiteral("SEE ALSO"));
    QStringList references;
    for (const QString& other : pages)
        references << QStringLiteral("\\fB%1\\fR(1)").arg(ManPage::Escape(other));
    // Raw, because the references already hold font codes; the names alone were escaped above.
    // Each reference but the last ends in a comma and stands on its own line, which roff fills
    // into one sentence.
    page.Raw(references.join(QStringLiteral(",\n")));
}

// Combines three sources: the main help, the help of each command and the manual's own texts. The
// command helps are parsed twice, once for the synopsis at the top and once for the details under
// COMMANDS.
QString korvuPage(const QString& date) {
    ManPage page(QStringLiteral("korvu"),
                 QStringLiteral("the Korvu calculator from the command line"), date, Source);
    const HelpLayout main = ParseHelp(MainHelp());
    page.Section(QStringLiteral("SYNOPSIS"));
    page.Synopsis(main.usage);
    for (const QString& command : CommandNames())
        page.Synopsis(ParseHelp(CommandHelp(command)).usage);
    page.Section(QStringLiteral("DESCRIPTION"));
    // first() is valid even for an empty help text, since ParseHelp() starts its list with a
    // section without a heading.
    page.Blocks(main.sections.first().blocks);
    if (const HelpSection* commands = sectionOf(main, QStringLiteral("Commands"))) {
        page.Subsection(QStringLiteral("Commands"));
        page.Blocks(commands->blocks);
    }
    sections(page, main, {{QStringLiteral("Options"), QStringLiteral("OPTIONS")}});
    page.Section(QStringLiteral("COMMANDS"));
    // An option that several commands share is described where it first appears.
    QHash<QString, QString> described;
    for (const QString& command : CommandNames()) {
        // Not const, as the loops below shorten entry texts in place before Blocks() prints them;
        // they go by reference for the same reason.
        HelpLayout help = ParseHelp(CommandHelp(command));
        page.Subsection(QStringLiteral("korvu ") + command);
        page.Synopsis(help.usage);
        for (HelpSection& section : help.sections) {
            if (!section.heading.isEmpty())
                page.Label(section.heading);
            for (HelpBlock& block : section.blocks) {
                for (auto& [term, text] : block.entries) {
                    // The key holds the term and its whole text, so an option is shortened only
                    // where both agree. If a second command gives the same term another text, that
                    // one is printed in full and remembered as well.
                    const QString key = term + u'\n' + text.join(u'\n');
                    // The help option is left out of the comparison and so stays described under
                    // each command that lists it.
                    if (term.contains(QStringLiteral("--help")))
                        continue;
                    // The stored command is the one that printed the full text, and it is not
                    // overwritten later, so a reference leads straight to the description and not
                    // to another reference.
                    if (described.contains(key))
                        text = QStringList{QStringLiteral("as for korvu ") + described[key]};
                    else
                        described.insert(key, command);
                }
            }
            page.Blocks(section.blocks);
        }
    }
    page.Section(QStringLiteral("PROGRAM FILES AND LISTINGS"));
    page.Text(ManualText(QStringLiteral("formats")));
    page.Section(QStringLiteral("CODES"));
    page.Text(ManualText(QStringLiteral("codes")));
    // A call of its own, apart from the one for OPTIONS, so that the commands, formats and codes
    // can stand between the two.
    sections(page, main, {{QStringLiteral("Exit status"), QStringLiteral("EXIT STATUS")}});
    page.Section(QStringLiteral("ENVIRONMENT"));
    page.Text(ManualText(QStringLiteral("environment")));
    page.Section(QStringLiteral("FILES"));
    page.Text(ManualText(QStringLiteral("files")));
    page.Section(QStringLiteral("EXAMPLES"));
    page.Text(ManualText(QStringLiteral("examples")));
    seeAlso(page, {QStringLiteral("korvu-commander"), QStringLiteral("korvu-sim")});
    return page.Roff();
}

QString commanderPage(const QString& date) {
    ManPage page(QStringLiteral("korvu-commander"),
                 QStringLiteral("move keystroke programs between a PC and a Korvu calculator"),
                 date, Source);
    const HelpLayout help = ParseHelp(QString::fromStdString(UsageText()));
    page.Section(QStringLiteral("SYNOPSIS"));
    page.Synopsis(help.usage);
    page.Section(QStringLiteral("DESCRIPTION"));
    page.Blocks(help.sections.first().blocks);
    // Still within DESCRIPTION: the headings of this text become subsections there.
    page.Text(CommanderWorkflow());
    sections(page, help,
             {{QStringLiteral("Options"), QStringLiteral("OPTIONS")},
              {QStringLiteral("Exit status"), QStringLiteral("EXIT STATUS")}});
    page.Section(QStringLiteral("DIAGNOSTICS"));
    page.Paragraph(QStringLiteral(
        "The window shows its notices in a box captioned \"Error\", and a failed step in a box "
        "captioned \"Trelvan\". Where a message names a number, a step or a folder, one is shown "
        "as an example."));
    // The texts of one message become tags that share its meaning, so variants of a message are
    // explained once.
    for (const CommanderMessage& message : CommanderMessages())
        page.Tagged(message.texts, message.meaning);
    page.Section(QStringLiteral("SERIAL PORT ACCESS"));
    page.Text(SerialPortAccess());
    // Separate from the call above, because FILES comes after the diagnostics and the port access.
    sections(page, help, {{QStringLiteral("Files"), QStringLiteral("FILES")}});
    seeAlso(page, {QStringLiteral("korvu"), QStringLiteral("korvu-sim")});
    return page.Roff();
}

// Takes everything but the title and the references from the simulator's help text, so a change to
// that text is enough to change the page.
QString simulatorPage(const QString& date) {
    ManPage page(
        QStringLiteral("korvu-sim"),
        QStringLiteral("a simulated Korvu calculator on a pseudo-terminal or a serial port"), date,
        Source);
    const HelpLayout help = ParseHelp(SimulatorHelp());
    page.Section(QStringLiteral("SYNOPSIS"));
    page.Synopsis(help.usage);
    page.Section(QStringLiteral("DESCRIPTION"));
    page.Blocks(help.sections.first().blocks);
    sections(page, help,
             {{QStringLiteral("Options"), QStringLiteral("OPTIONS")},
              {QStringLiteral("Exit status"), QStringLiteral("EXIT STATUS")}});
    seeAlso(page, {QStringLiteral("korvu"), QStringLiteral("korvu-commander")});
    return page.Roff();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("Usage: korvu-manual korvu|korvu-commander|korvu-sim OUTPUT [CHANGELOG]\n",
                   stderr);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    // Without a changelog the date stays empty, which the page header accepts.
    const QString date = argc == 4 ? changelogDate(QString::fromLocal8Bit(argv[3])) : QString();
    QString roff;
    // The page is built in memory before the output is opened, so an unknown name ends the run
    // with the output file untouched.
    if (name == u"korvu")
        roff = korvuPage(date);
    else if (name == u"korvu-commander")
        roff = commanderPage(date);
    else if (name == u"korvu-sim")
        roff = simulatorPage(date);
    else {
        std::fprintf(stderr, "korvu-manual: no page %s\n", argv[1]);
        return 2;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed run
    // leaves an earlier page as it was.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    // The order matters: each step runs only if the one before it worked, and commit() comes last.
    // A failure here returns 1, while wrong arguments return 2, so a build can tell them apart.
    if (!out.open(QIODevice::WriteOnly) || out.write(roff.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "korvu-manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
