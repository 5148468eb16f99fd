/*
 * Colours a listing line by line while its document changes. Qt hands each text block to
 * highlightBlock, which cuts off the comment, splits the rest at white space and walks the words
 * once from left to right, with one index that only moves forward. Small predicates classify a
 * word by its spelling alone, and FormatOf turns the part found into a format. No state passes
 * from one block to the next, so a line's colours depend on its own text only.
 */
#include "app/ListingHighlighter.h"

#include "program/Listing.h"
#include "program/MnemonicTable.h"

#include <QColor>
#include <QFont>
#include <QRegularExpression>

namespace {

bool isMnemonic(const QString& word) {
    // Fetched once and kept, since this runs for several words of every line coloured. The
    // comparison is exact, so a name typed in another case stays plain.
    static const QStringList names = MnemonicNames();
    return names.contains(word);
}

bool isHexPair(const QString& word) {
    static const QRegularExpression hexPair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    return hexPair.match(word).hasMatch();
}

bool isStepLabel(const QString& word) {
    static const QRegularExpression label(QStringLiteral("^[0-9]+:$"));
    return label.match(word).hasMatch();
}

// A name label without its colon, or a name a jump gives.
bool isName(const QString& word) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return name.match(word).hasMatch();
}

// GOTO and GOSUB, by name or code: the operands that may be names.
bool isJump(const QString& code) {
    // The names must match exactly, while the hex codes match in either case.
    return code == u"GOTO" || code == u"GOSUB" || code.compare(u"0A", Qt::CaseInsensitive) == 0 ||
           code.compare(u"0B", Qt::CaseInsensitive) == 0;
}

} // namespace

ListingHighlighter::ListingHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat ListingHighlighter::FormatOf(Part part) {
    QTextCharFormat format;
    switch (part) {
    case Part::Label:
        format.setForeground(QColor(0x70, 0x70, 0x70));
        break;
    case Part::Name:
        format.setForeground(QColor(0x00, 0x6d, 0x77));
        format.setFontUnderline(true);
        break;
    case Part::Code:
        format.setForeground(QColor(0x00, 0x3e, 0xa8));
        break;
    case Part::Mnemonic:
        format.setForeground(QColor(0x8a, 0x1c, 0x7c));
        format.setFontWeight(QFont::Bold);
        break;
    case Part::Operand:
        format.setForeground(QColor(0x1a, 0x6e, 0x1a));
        break;
    case Part::Comment:
        format.setForeground(QColor(0x7a, 0x6a, 0x3a));
        format.setFontItalic(true);
        break;
    }
    return format;
}

// The words take their parts in the order the assembler reads them: [labels] code [mnemonic]
// [operand], where the mnemonic column follows a hex code only.
void ListingHighlighter::highlightBlock(const QString& text) {
    const qsizetype comment = text.indexOf(u';');
    const qsizetype end = comment < 0 ? text.size() : comment;
    if (comment >= 0)
        setFormat(int(comment), int(text.size() - comment), FormatOf(Part::Comment));

    // The cut text still starts at the block's first character, so match offsets serve as
    // positions for setFormat.
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QList<QRegularExpressionMatch> words;
    for (auto it = word.globalMatch(text.left(end)); it.hasNext();)
        words << it.next();
    const auto mark = [this](const QRegularExpressionMatch& w, Part part) {
        setFormat(int(w.capturedStart()), int(w.capturedLength()), FormatOf(part));
    };
    qsizetype k = 0;
    // Several labels may stand in a row. A word such as "1a:" fits neither kind, ends the loop and
    // is then read as the code.
    for (; k < words.size() && words[k].captured().endsWith(u':'); ++k) {
        const QString label = words[k].captured();
        if (isStepLabel(label))
            mark(words[k], Part::Label);
        else if (isName(label.chopped(1)))
            mark(words[k], Part::Name);
        else
            break;
    }
    // Blank, comment-only and label-only lines end here, before a code word is read.
    if (k == words.size())
        return;
    const QRegularExpressionMatch& code = words[k++];
    const bool hexCode = isHexPair(code.captured());
    if (hexCode)
        mark(code, Part::Code);
    else if (isMnemonic(code.captured()))
        mark(code, Part::Mnemonic);
    // With two words left the first is the mnemonic column, even if unknown: in "0A XYZ 05", XYZ
    // stays plain and 05 is the operand. A single word left is skipped only if it is a mnemonic;
    // otherwise, as in "0A start", it is the operand.
    if (hexCode &&
        (words.size() - k >= 2 || (words.size() - k == 1 && isMnemonic(words[k].captured())))) {
        if (isMnemonic(words[k].captured()))
            mark(words[k], Part::Mnemonic);
        ++k;
    }
    if (k == words.size())
        return;
    const QString operand = words[k].captured();
    // The hex test comes first, so in "GOTO AB" the AB is coloured as an operand, not as a name.
    // Words after the operand stay plain.
    if (isHexPair(operand) || operand == QLatin1String(LoneByteMark))
        mark(words[k], Part::Operand);
    else if (isName(operand) && isJump(code.captured()))
        mark(words[k], Part::Name);
}
