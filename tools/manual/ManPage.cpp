/*
 * Turns parsed help texts and plain strings into man page source by appending to one string, so
 * the page has the order of the calls. The constructor writes the header and the NAME section
 * first; the caller then opens sections and fills them. Text() parses a help text and passes its
 * parts to Subsection() and Blocks(), and the writers end in line() or textLine(). Text is escaped
 * before font codes are put around it, because Escape() would turn the backslashes of those codes
 * into printed ones.
 */
#include "tools/manual/ManPage.h"

#include <algorithm>

namespace {

bool isPlaceholder(const QString& word) {
    // PORT, FILE.kvu, A.kvu, SOURCE.txt, NN: the part before any extension in capitals.
    const QString stem = word.section(u'.', 0, 0);
    // At least one letter is needed: "10" has no lower-case letter, but it is no placeholder
    // either.
    bool letter = false;
    for (const QChar c : stem) {
        if (c.isLower())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

// Sets only the core of a word in a font and leaves brackets and closing punctuation plain:
// "[FILE.kvu]..." splits into "[", "FILE.kvu" and "]...", and only the middle part becomes italic.
QString wordMarkup(const QString& word, bool synopsis) {
    qsizetype begin = 0;
    while (begin < word.size() && word[begin] == u'[')
        ++begin;
    // Stopping at begin leaves an empty core for a word of punctuation alone, such as "|", which
    // is then set in bold whole.
    qsizetype end = word.size();
    while (end > begin && QStringLiteral("].,:|").contains(word[end - 1]))
        --end;
    const QString core = word.mid(begin, end - begin);
    const QString before = ManPage::Escape(word.left(begin));
    const QString after = ManPage::Escape(word.mid(end));
    if (core.isEmpty())
        return QStringLiteral("\\fB%1\\fR").arg(ManPage::Escape(word));
    // In a synopsis a bracketed word in lower case ("[options]") stands for something too.
    const bool lowerPlaceholder =
        synopsis && begin > 0 &&
        std::all_of(core.begin(), core.end(), [](QChar c) { return c.isLower(); });
    // The leading "-" is tested first because "-V" would pass isPlaceholder() and yet is an
    // option.
    const char* font =
        lowerPlaceholder || (!core.startsWith(u'-') && isPlaceholder(core)) ? "I" : "B";
    // One arg() call with all four parts fills the markers in a single pass, so a "%1" inside the
    // word itself is not replaced.
    return QStringLiteral("%1\\f%2%3\\fR%4")
        .arg(before, QLatin1String(font), ManPage::Escape(core), after);
}

// On a terminal "-h, --help" says "this text"; a page says what it does.
QStringList helpOptionText(const QString& term, QStringList text) {
    const QString self = QStringLiteral("this text");
    if (term.contains(QStringLiteral("--help")) && !text.isEmpty() && text.first().startsWith(self))
        text.first().replace(0, self.size(), QStringLiteral("print the help text and exit"));
    return text;
}

} // namespace

ManPage::ManPage(const QString& name, const QString& title, const QString& date,
                 const QString& source) {
    line(QStringLiteral(".\\\" Made from the programs' own help texts by korvu-manual."));
    // The quotes keep an empty date as a field of its own; without them the source would move into
    // its place.
    line(QStringLiteral(".TH %1 1 \"%2\" \"%3\" \"User Commands\"")
             .arg(Escape(name.toUpper()), Escape(date), Escape(source)));
    // Ragged right and no hyphenation, as the help texts read on a terminal.
    line(QStringLiteral(".ad l"));
    // The man macros of groff set hyphenation again from this register, so .nh alone would not
    // last.
    line(QStringLiteral(".nr HY 0"));
    line(QStringLiteral(".nh"));
    Section(QStringLiteral("NAME"));
    line(Escape(name) + QStringLiteral(" \\- ") + Escape(title));
}

void ManPage::Section(const QString& title) {
    line(QStringLiteral(".SH \"%1\"").arg(Escape(title)));
}

void ManPage::Subsection(const QString& title) {
    line(QStringLiteral(".SS \"%1\"").arg(Escape(title)));
}

// "PROGRAM [options] FILE" becomes .SY PROGRAM, then the arguments "[options] FILE" with both
// words in italics, then .YS.
void ManPage::Synopsis(const QStringList& usage) {
    for (const QString& usageLine : usage) {
        const QString program = usageLine.section(u' ', 0, 0);
        const QString arguments = usageLine.section(u' ', 1);
        line(QStringLiteral(".SY %1").arg(Escape(program)));
        // A usage line with the program's name alone gets no argument line, since an empty line in
        // roff prints as a gap.
        if (!arguments.isEmpty())
            line(Markup(arguments, true));
        line(QStringLiteral(".YS"));
    }
}

void ManPage::Blocks(const QList<HelpBlock>& blocks) {
    for (const HelpBlock& block : blocks) {
        switch (block.kind) {
        case HelpBlock::Kind::Paragraph:
            line(QStringLiteral(".PP"));
            for (const QString& text : block.lines)
                textLine(Escape(text));
            break;
        case HelpBlock::Kind::Table:
            for (const auto& [term, text] : block.entries) {
                line(QStringLiteral(".TP"));
                // .TP takes the one line after it as the tag, so the whole term has to go out in a
                // single line() call.
                line(Markup(term, false));
                for (const QString& textPart : helpOptionText(term, text))
                    textLine(Escape(textPart));
            }
            break;
        case HelpBlock::Kind::Example:
            line(QStringLiteral(".PP"));
            line(QStringLiteral(".RS 4"));
            line(QStringLiteral(".nf"));
            // Written with line(), because textLine() would trim the indent an example keeps; the
            // guard against a leading "." or "'" is therefore repeated here.
            for (const QString& text : block.lines)
                line(text.startsWith(u'.') || text.startsWith(u'\'')
                         ? QStringLiteral("\\&") + Escape(text)
                         : Escape(text));
            line(QStringLiteral(".fi"));
            line(QStringLiteral(".RE"));
            break;
        }
    }
}

void ManPage::Text(const QString& helpText) {
    const HelpLayout layout = ParseHelp(helpText);
    for (const HelpSection& section : layout.sections) {
        if (!section.heading.isEmpty())
            Subsection(section.heading);
        Blocks(section.blocks);
    }
}

void ManPage::Label(const QString& heading) {
    line(QStringLiteral(".PP"));
    // Puts back the ":" that ParseHelp() cut from the heading.
    line(QStringLiteral("\\fB%1:\\fR").arg(Escape(heading)));
}

void ManPage::Tagged(const QStringList& tags, const QString& text) {
    for (const QString& tag : tags) {
        // Only the first tag opens a paragraph; .TQ adds the others above the same text. Comparing
        // addresses keeps this right even when a later tag reads the same as the first.
        line(&tag == &tags.first() ? QStringLiteral(".TP") : QStringLiteral(".TQ"));
        textLine(QStringLiteral("\\fB") + Escape(tag) + QStringLiteral("\\fR"));
    }
    for (const QString& textPart : text.split(u'\n'))
        textLine(Escape(textPart.trimmed()));
}

void ManPage::Paragraph(const QString& text) {
    line(QStringLiteral(".PP"));
    for (const QString& textPart : text.split(u'\n'))
        textLine(Escape(textPart.trimmed()));
}

// Goes over the text once, so added backslashes are not escaped again; calling it on its own
// result would do that. A character such as U+00E9 gives "E9", padded to "\[u00E9]".
QString ManPage::Escape(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\e");
        else if (c == u'-')
            escaped += QStringLiteral("\\-");
        else if (c.unicode() > 126)
            escaped += QStringLiteral("\\[u%1]").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        else
            escaped += c;
    }
    return escaped;
}

QString ManPage::Markup(const QString& words, bool synopsis) {
    QString marked;
    int depth = 0;
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        if (!marked.isEmpty())
            marked += depth > 0 && synopsis ? QStringLiteral("\\ ") : QStringLiteral(" ");
        marked += wordMarkup(word, synopsis);
        depth += int(word.count(u'[')) - int(word.count(u']'));
    }
    return marked;
}

void ManPage::line(const QString& text) {
    m_roff += text + u'\n';
}

// A line of filled text, already escaped: one that roff would take for a request is made plain.
void ManPage::textLine(const QString& text) {
    // Trimmed before the test, as a leading blank would break the filled line and could hide a "."
    // that comes first once it is gone. "\&" prints nothing but keeps the "." from starting the
    // line.
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'.') || trimmed.startsWith(u'\''))
        line(QStringLiteral("\\&") + trimmed);
    else
        line(trimmed);
}
