#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A help text taken apart by the layout all of Korvu's help texts share:
//
//   Usage: PROGRAM ...            usage lines, more of them indented below the first
//   Text at the margin.           paragraphs, ended by a blank line or an indented line
//   Heading:                      a line at the margin that ends in ":", indented lines below
//     TERM      its text          a table: a term, two spaces or more, its text, and
//               more text         continuation lines no further left than that text
//     TERM                        or a term on a line of its own,
//         its text                its text indented further below it
//     any other indented line     an example, shown as it is
struct HelpBlock {
    enum class Kind { Paragraph, Table, Example };
    Kind kind = Kind::Paragraph;
    // Paragraph: its lines; Example: its lines less the common indent.
    QStringList lines;
    // Table: each term and its text, one line each.
    QList<QPair<QString, QStringList>> entries;
};

struct HelpSection {
    QString heading; // without its ":"; empty for what stands before the first heading
    QList<HelpBlock> blocks;
};

struct HelpLayout {
    QStringList usage; // each usage line without "Usage:"
    QList<HelpSection> sections;
};

HelpLayout ParseHelp(const QString& text);
