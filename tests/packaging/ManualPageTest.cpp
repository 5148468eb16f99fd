// The manual pages as man shows them, against the texts they are made from.

#include "tests/support/Processes.h"

#include "app/CommanderManual.h"
#include "app/NoticeTexts.h"
#include "cli/CodeTable.h"
#include "cli/HelpTexts.h"
#include "link/SystemAdvice.h"
#include "program/ClearedProgram.h"
#include "sim/SimulatorHelp.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Rendered {
    QString text; // as read on a terminal, without bold and underline
    QString warnings;
};

Rendered render(const char* page) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("MANROFFSEQ"), QString());
    environment.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
    const ProgramRun man =
        runProgram(QStringLiteral(KORVU_MAN),
                   {QStringLiteral("--warnings"), QStringLiteral("-l"),
                    QStringLiteral(KORVU_MAN_DIR "/%1.1.gz").arg(QLatin1String(page))},
                   20000, environment);
    if (man.timedOut)
        return {{}, QStringLiteral("man did not finish")};
    QString text = QString::fromUtf8(man.out);
    text.remove(QRegularExpression(QStringLiteral(".\b")));
    return {text, man.err};
}

// Words as they stand, whatever line breaks the page put between them.
QString words(const QString& text) {
    return text.simplified();
}

// The options a help text names: --port, -o.
QStringList optionsIn(const QString& help) {
    QStringList options;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    for (auto match = option.globalMatch(help); match.hasNext();)
        options << match.next().captured();
    options.removeDuplicates();
    return options;
}

// The part of a page under a heading of the given indent, up to the next heading of that indent
// or less.
QString partOf(const QString& page, const QString& heading, int indent) {
    const QString title = QStringLiteral("\n") + QString(indent, u' ') + heading + u'\n';
    const qsizetype start = page.indexOf(title);
    if (start < 0)
        return {};
    const QRegularExpression next(QStringLiteral("\n {0,%1}\\S").arg(indent));
    const qsizetype end = page.indexOf(next, start + title.size());
    return page.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

TEST(ManualPages, RenderWithoutWarnings) {
    for (const char* page : {"korvu", "korvu-commander", "korvu-sim"}) {
        SCOPED_TRACE(page);
        const Rendered rendered = render(page);
        EXPECT_TRUE(rendered.warnings.isEmpty()) << rendered.warnings.toStdString();
        for (const char* section :
             {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO"})
            EXPECT_FALSE(partOf(rendered.text, QLatin1String(section), 0).isEmpty()) << section;
    }
}

TEST(ManualPages, KorvuDescribesEachCommandWithItsOptions) {
    const QString page = render("korvu").text;
    for (const QString& command : CommandNames()) {
        SCOPED_TRACE(command.toStdString());
        const QString part = partOf(page, QStringLiteral("korvu ") + command, 3);
        ASSERT_FALSE(part.isEmpty());
        const QStringList options = optionsIn(CommandHelp(command));
        EXPECT_FALSE(options.isEmpty());
        for (const QString& option : options)
            EXPECT_TRUE(part.contains(option)) << option.toStdString();
    }
    for (const QString& option : optionsIn(partOf(MainHelp(), QStringLiteral("Options:"), 0)))
        EXPECT_TRUE(partOf(page, QStringLiteral("OPTIONS"), 0).contains(option))
            << option.toStdString();
}

// The table korvu codes prints, row for row, in its own section.
TEST(ManualPages, KorvuCarriesTheCodeTable) {
    const QString codes = partOf(render("korvu").text, QStringLiteral("CODES"), 0);
    ASSERT_FALSE(codes.isEmpty());
    QStringList shown;
    for (const QString& line : codes.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            shown << line.trimmed();
    }
    const QStringList rows = CodeTable().trimmed().split(u'\n');
    ASSERT_GT(shown.size(), rows.size());
    // The rows stand together, each on a line of its own, after the words that introduce them.
    EXPECT_EQ(shown.mid(shown.size() - rows.size()), rows);
}

TEST(ManualPages, SimulatorAndCommanderPagesCarryTheProgramsTexts) {
    const QString simulator = partOf(render("korvu-sim").text, QStringLiteral("OPTIONS"), 0);
    const QStringList options = optionsIn(SimulatorHelp());
    EXPECT_TRUE(options.contains(QStringLiteral("--version-text")));
    for (const QString& option : options)
        EXPECT_TRUE(simulator.contains(option)) << option.toStdString();

    // The window's German notices, umlauts and all, as the window shows them.
    const QString commander = words(render("korvu-commander").text);
    for (const Notice notice : AllNotices)
        EXPECT_TRUE(commander.contains(words(NoticeText(notice, ManualExampleSteps))))
            << NoticeText(notice, ManualExampleSteps).toStdString();
    // The journal of the line by its key and its menu entry.
    EXPECT_TRUE(commander.contains(
        QStringLiteral("Ctrl+L, or \"Leitungsprotokoll...\" in the grid's context menu")));
}

// One advice about brltty wherever it is given: the manual page, the README and README.Debian
// (doctor and the window's box print it from the same place as the page).
TEST(ManualPages, TheBrlttyAdviceIsTheSameEverywhere) {
    const QString command = BrlttyStopCommand();
    const auto source = [](const char* name) {
        QFile file(QStringLiteral(KORVU_SOURCE_DIR "/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return words(QString::fromUtf8(file.readAll()).remove(u'`'));
    };
    const struct {
        const char* name;
        QString text;
    } places[] = {
        {"korvu-commander(1)", words(render("korvu-commander").text)},
        {"README.md", source("README.md")},
        {"debian/README.Debian", source("debian/README.Debian")},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_TRUE(place.text.contains(command));
        EXPECT_FALSE(place.text.contains(QStringLiteral("systemctl stop brltty")));
    }
    EXPECT_TRUE(words(render("korvu-commander").text).contains(words(BrlttyAdvice())));
}

// The page says what Clear makes, as the program makes it.
TEST(ManualPages, TheCommanderPageSaysWhatClearMakes) {
    const QString page = words(render("korvu-commander").text);
    EXPECT_TRUE(page.contains(QStringLiteral("Clear replaces the program in memory with %1 steps "
                                             "of code 00 (NOP)")
                                  .arg(ClearedProgram().size() / 2)))
        << page.toStdString();
    EXPECT_EQ(ClearedProgram(), QByteArray(ClearedProgram().size(), '\0'));
}
