#pragma once

#include "tools/manual/HelpLayout.h"

#include <QString>
#include <QStringList>

// A manual page in man(7) macros, written from help texts.
class ManPage {
public:
    // name as the program is called; title the few words of the NAME section.
    ManPage(const QString& name, const QString& title, const QString& date, const QString& source);

    void Section(const QString& title);
    void Subsection(const QString& title);
    // Usage lines, each a synopsis with the program's name in bold and its options set off.
    void Synopsis(const QStringList& usage);
    void Blocks(const QList<HelpBlock>& blocks);
    // A help text whose headings become subsections.
    void Text(const QString& helpText);
    // A tagged paragraph: one tag or more as given (plain text, set in bold) and their text.
    void Tagged(const QStringList& tags, const QString& text);
    void Paragraph(const QString& text);
    // A heading within a subsection: a bold line.
    void Label(const QString& heading);
    // Roff written as it is.
    void Raw(const QString& roff) { line(roff); }

    QString Roff() const { return m_roff; }

    // Text as roff sees it: backslashes, minus signs and characters beyond ASCII escaped.
    static QString Escape(const QString& text);
    // A term or usage line: options in bold, placeholders (PORT, FILE.kvu) in italics, the
    // rest in bold. In a synopsis the words within brackets do not break apart.
    static QString Markup(const QString& words, bool synopsis);

private:
    void line(const QString& text);
    void textLine(const QString& text);

    QString m_roff;
};
