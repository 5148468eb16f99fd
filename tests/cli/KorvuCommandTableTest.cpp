/*
 * Holds the command table, the help texts and the bash and zsh completion scripts against each
 * other, so that a command or option changed in one place alone fails a test. The table is the
 * reference: words are picked out of the other texts by regular expression, gathered in sets and
 * compared as sorted strings. Option sets from the table lack --help, so each comparison either
 * adds it there or removes it on the other side. The last test assembles the example that the help
 * shows.
 */
#include "cli/HelpTexts.h"
#include "cli/KorvuCommand.h"
#include "program/Assembler.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using Words = QSet<QString>;

// KORVU_COMPLETION_DIR has to be a string literal, as it is joined with the slash at compile time.
// A file that does not open is reported here and read as empty text, so the comparisons after it
// fail as well.
QString read(const QString& name) {
    QFile file(QStringLiteral(KORVU_COMPLETION_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Gathers the first group of every match, so a pattern needs one. With the multiline option ^ and
// $ hold at each line, and a word found twice counts once.
Words captures(const QString& text, const QString& pattern) {
    Words words;
    auto matches =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (matches.hasNext())
        words << matches.next().captured(1);
    return words;
}

// The long options of a command, without --help, which every command takes.
Words optionsOf(const KorvuCommand& command) {
    Words words;
    for (const OptionRule& option : command.options)
        words << QStringLiteral("--") + QLatin1String(option.name);
    return words;
}

Words wordsOf(const QStringList& list) {
    return Words(list.begin(), list.end());
}

Words withoutHelp(Words words) {
    words.remove(QStringLiteral("--help"));
    return words;
}

// A QSet has no fixed order; sorted, equal sets give equal strings, and a failed comparison prints
// both lists in readable form.
std::string shown(const Words& words) {
    QStringList list = words.values();
    list.sort();
    return list.join(u' ').toStdString();
}

} // namespace

// Each entry's help belongs to it and documents exactly its options; the main help lists every
// command.
TEST(KorvuCommandTable, HelpAgreesWithEachEntry) {
    Words names;
    for (const KorvuCommand* command : KorvuCommands()) {
        const QString name = QString::fromLatin1(command->name);
        SCOPED_TRACE(name.toStdString());
        // The set grows with the loop, so a second entry of the same name is caught here; the
        // comparisons of sets at the end could not see it.
        EXPECT_FALSE(names.contains(name));
        names << name;
        EXPECT_EQ(FindKorvuCommand(name), command);
        const QString help = CommandHelp(name);
        // The space or line end after the name keeps a longer word that merely starts with it from
        // passing.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Usage: korvu %1[ \\n]").arg(name))
                        .match(help)
                        .hasMatch())
            << help.toStdString();
        EXPECT_FALSE(command->listed.isEmpty());
        for (const CommandSynopsis& line : command->listed)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1( |$)").arg(name))
                            .match(QString::fromUtf8(line.usage))
                            .hasMatch())
                << line.usage;
        EXPECT_LE(command->fewest, command->most());

        // Option lines: "  --name ..." or "  -x, --name ...".
        EXPECT_EQ(shown(withoutHelp(captures(help, "^  (?:-[a-z], )?(--[a-z-]+)"))),
                  shown(optionsOf(*command)));
        // The pattern above takes an option line with or without its short form, so the pairing is
        // checked here: short name x must stand as "-x, " right before its own long name.
        for (const OptionRule& option : command->options) {
            if (option.shortName == 0)
                continue;
            EXPECT_TRUE(help.contains(
                QStringLiteral("\n  -%1, --%2 ").arg(QChar(option.shortName), option.name)))
                << option.name;
        }
    }
    // Cuts out the text from "Commands:" to the next blank line, so indented words elsewhere in
    // the help are not taken for commands. The pattern below wants exactly two spaces, which
    // passes over lines indented further.
    const QString list =
        MainHelp().section(QStringLiteral("\nCommands:\n"), 1).section("\n\n", 0, 0);
    EXPECT_EQ(shown(captures(list, "^  ([a-z]+)")), shown(names));
    EXPECT_EQ(shown(wordsOf(CommandNames())), shown(names));
}

// The completion scripts are kept by hand for their value and file completions; their commands
// and each command's options must be the table's.
TEST(KorvuCommandTable, CompletionOffersTheTablesWords) {
    const QStringList names = CommandNames();
    // Lets a dot match line ends too, so that a lazy group can span the lines of a zsh block while
    // ^ and $ still hold at each line.
    const QRegularExpression::PatternOptions block =
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption;

    // bash: the list of commands, and "NAME | NAME) options="..." ;;" lines.
    const QString bash = read(QStringLiteral("korvu.bash"));
    const QString bashCommands =
        QRegularExpression("^\\s*local commands=\"([^\"]*)\"$", QRegularExpression::MultilineOption)
            .match(bash)
            .captured(1);
    EXPECT_EQ(shown(wordsOf(bashCommands.split(u' '))), shown(wordsOf(names)));
    QHash<QString, Words> bashOptions;
    auto lines = QRegularExpression("^\\s*([a-z |]+)\\) options=\"([^\"]*)\"",
                                    QRegularExpression::MultilineOption)
                     .globalMatch(bash);
    // Commands that share a line each get its whole option set under their own name.
    while (lines.hasNext()) {
        const QRegularExpressionMatch line = lines.next();
        const QStringList offered = line.captured(2).split(u' ');
        for (const QString& label : line.captured(1).split(u'|'))
            bashOptions[label.trimmed()] = wordsOf(offered);
    }

    // zsh: the described commands, and each command's case with the option sets it names.
    const QString zsh = read(QStringLiteral("_korvu"));
    const QString zshCommands =
        QRegularExpression("^\\s*commands=\\((.*?)^\\s*\\)$", block).match(zsh).captured(1);
    EXPECT_EQ(shown(captures(zshCommands, "^\\s*['\"]([a-z]+):")), shown(wordsOf(names)));
    const QString lineOptions =
        QRegularExpression("^\\s*line_options=\\((.*?)^\\s*\\)$", block).match(zsh).captured(1);
    const QString port =
        QRegularExpression("^\\s*local port='([^']*)'$", QRegularExpression::MultilineOption)
            .match(zsh)
            .captured(1);
    // Only the text after this line is searched, so a label of the same name further up cannot
    // match. If the line is absent the result is empty, which the assertion below reports.
    const QString zshCases = zsh.section(QStringLiteral("case $words[2] in"), 1);
    ASSERT_FALSE(lineOptions.isEmpty() || port.isEmpty() || zshCases.isEmpty());

    for (const KorvuCommand* command : KorvuCommands()) {
        const QString name = QString::fromLatin1(command->name);
        SCOPED_TRACE(name.toStdString());
        // Without --help. The bash script has to offer it, so it is added there; on the zsh side
        // it is removed before the comparison and may be present or not.
        Words expected = optionsOf(*command);
        ASSERT_TRUE(bashOptions.contains(name));
        EXPECT_EQ(shown(bashOptions.value(name)), shown(expected + Words{"--help"}));

        // A case runs from "name)" to the first ";;". The name must stand alone before the
        // bracket, so in zsh commands cannot share a label as they can in bash.
        const QRegularExpressionMatch zshCase =
            QRegularExpression(QStringLiteral("^\\s+%1\\)(.*?);;").arg(name), block)
                .match(zshCases);
        ASSERT_TRUE(zshCase.hasMatch());
        // Puts the shared option sets in place of their variables. In this order a $port inside
        // line_options is expanded too.
        const QString offered = zshCase.captured(1)
                                    .replace(QStringLiteral("$line_options"), lineOptions)
                                    .replace(QStringLiteral("$port"), port);
        EXPECT_EQ(shown(withoutHelp(captures(offered, "(--[a-z-]+)"))), shown(expected));
    }
}

// The one example of names that the help and the manual show is a source asm takes.
TEST(NamedStepsExample, AssemblesWithItsJumpsByName) {
    const AsmResult result = Assemble(NamedStepsExample().toUtf8());
    // The message is built only when the assertion fails, so diagnostics[0] exists whenever it is
    // read.
    ASSERT_TRUE(result.diagnostics.isEmpty()) << result.diagnostics[0].message.toStdString();
    // Sixteen bytes, a code and an address for each of eight steps. A changed example needs new
    // bytes here.
    EXPECT_EQ(result.program.toHex(' '), "08 01 4b 00 0a 07 31 00 02 00 07 01 0a 00 0e 00");
    EXPECT_TRUE(CommandHelp(QStringLiteral("asm")).contains(NamedStepsExample()));
}
