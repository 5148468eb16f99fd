#include "tools/manual/HelpLayout.h"

#include <algorithm>
#include <optional>

namespace {

qsizetype indentOf(const QString& line) {
    qsizetype n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

// The lines as a table, or nothing when they are not laid out as one. A term may also stand on a
// line of its own with its text indented below. A single line is a table only when it names an
// option: "  PORT  VERSION" is an example of output.
std::optional<HelpBlock> asTable(const QStringList& lines) {
    HelpBlock table;
    table.kind = HelpBlock::Kind::Table;
    qsizetype textColumn = -1;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const qsizetype indent = indentOf(line);
        if (!table.entries.isEmpty() && indent >= textColumn) {
            table.entries.last().second << line.trimmed();
            continue;
        }
        const qsizetype gap = line.indexOf(QStringLiteral("  "), indent);
        if (gap < 0) {
            // A term on a line of its own, its text indented below it.
            if (n + 1 == lines.size() || indentOf(lines[n + 1]) <= indent)
                return std::nullopt;
            textColumn = indentOf(lines[n + 1]);
            table.entries.append({line.trimmed(), {}});
            continue;
        }
        const qsizetype textStart = indentOf(line.mid(gap)) + gap;
        const QString text = line.mid(textStart);
        // Columns inside the text make it a picture of output, not a description.
        if (text.contains(QStringLiteral("  ")))
            return std::nullopt;
        textColumn = textStart;
        table.entries.append({line.mid(indent, gap - indent), {text}});
    }
    if (lines.size() == 1 && !table.entries.first().first.startsWith(u'-'))
        return std::nullopt;
    return table;
}

HelpBlock indentedBlock(const QStringList& lines) {
    if (const auto table = asTable(lines))
        return *table;
    HelpBlock example;
    example.kind = HelpBlock::Kind::Example;
    qsizetype common = -1;
    for (const QString& line : lines)
        common = common < 0 ? indentOf(line) : std::min(common, indentOf(line));
    for (const QString& line : lines)
        example.lines << line.mid(common);
    return example;
}

} // namespace

HelpLayout ParseHelp(const QString& text) {
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    HelpLayout layout;
    qsizetype i = 0;
    const QString usage = QStringLiteral("Usage:");
    if (!lines.isEmpty() && lines.first().startsWith(usage)) {
        layout.usage << lines.first().mid(usage.size()).trimmed();
        const QString program = layout.usage.first().section(u' ', 0, 0);
        for (i = 1; i < lines.size() && indentOf(lines[i]) > 0 &&
                    lines[i].trimmed().startsWith(program + u' ');
             ++i)
            layout.usage << lines[i].trimmed();
    }
    layout.sections.append(HelpSection{});
    QStringList paragraph;
    QStringList indented;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            layout.sections.last().blocks.append(
                HelpBlock{HelpBlock::Kind::Paragraph, paragraph, {}});
        if (!indented.isEmpty())
            layout.sections.last().blocks.append(indentedBlock(indented));
        paragraph.clear();
        indented.clear();
    };
    for (; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) {
            flush();
        } else if (indentOf(line) > 0) {
            if (!paragraph.isEmpty())
                flush();
            indented << line;
        } else if (paragraph.isEmpty() && line.endsWith(u':') && i + 1 < lines.size() &&
                   indentOf(lines[i + 1]) > 0 && !lines[i + 1].trimmed().isEmpty()) {
            flush();
            layout.sections.append(HelpSection{line.chopped(1), {}});
        } else {
            if (!indented.isEmpty())
                flush();
            paragraph << line;
        }
    }
    flush();
    return layout;
}
