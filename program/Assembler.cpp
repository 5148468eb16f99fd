/*
 * Turns source text into program bytes in one pass over the lines, then settles the names. Each
 * line is cut into words with their columns; leading labels come off, and the rest is read as
 * code, optional mnemonic and operand. A step with a bad code or operand adds a diagnostic and
 * still counts, so the numbers of later steps stay right. Names are collected in a map and the
 * jumps that use them in a list until the last line is read, because a jump may point forward.
 * Diagnostics arise out of order and are sorted at the end.
 */
#include "program/Assembler.h"

#include "program/HexCodec.h"
#include "program/Listing.h"
#include "program/MnemonicGuess.h"
#include "program/MnemonicTable.h"
#include "program/PrintableBytes.h"
#include "program/ProgramSize.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// A word of a line with its column, in bytes from 1. A word of 4 bytes at column 3 ends at 7, the
// column just past it.
struct Token {
    QByteArray text;
    int column = 0;
    int end() const { return column + int(text.size()); }
};

// The carriage return counts as blank, so lines ending in CR LF read like those ending in LF
// alone.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Cuts at the first semicolon, wherever it stands, so a line with only a comment yields no words.
QList<Token> tokensOf(const QByteArray& line) {
    QList<Token> tokens;
    qsizetype at = 0;
    const qsizetype end = line.indexOf(';') < 0 ? line.size() : line.indexOf(';');
    while (at < end) {
        if (isBlank(line[at])) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < end && !isBlank(line[at]))
            ++at;
        tokens.append({line.mid(start, at - start), int(start) + 1});
    }
    return tokens;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The digits are checked before decoding, so HexToByte can't throw here and an ordinary word
// simply gives no value.
std::optional<quint8> hexPair(const QByteArray& text) {
    if (text.size() != 2 || !isHexDigit(text[0]) || !isHexDigit(text[1]))
        return std::nullopt;
    return HexToByte(QString::fromLatin1(text));
}

// The first code with this name: "NOP" is 00, not 4F.
std::optional<quint8> codeOfMnemonic(const QByteArray& text) {
    // Codes without a mnemonic have an empty table entry, which must not match.
    for (int code = 0; code < MnemonicTableSize; ++code) {
        if (*MnemonicTable[code] != '\0' && text == MnemonicTable[code])
            return quint8(code);
    }
    return std::nullopt;
}

// A colon alone is no step label: the size test demands at least one digit before it.
bool isStepLabel(const QByteArray& text) {
    return text.size() > 1 && text.endsWith(':') &&
           std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// A letter, then letters, digits or "_".
bool isName(const QByteArray& text) {
    return !text.isEmpty() && isLetter(text[0]) &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

QString quoted(const QByteArray& text) {
    constexpr qsizetype Shown = 24;
    // The cut to 24 bytes comes before escaping, so an escaped word may show longer than that.
    const QString shown = PrintableUtf8(text.left(Shown));
    return u'\'' + shown + (text.size() > Shown ? QStringLiteral("...'") : QStringLiteral("'"));
}

QString hexText(quint8 byte) {
    return QString::fromLatin1(ByteToHex(byte));
}

SourcePlace placeOf(int line, const Token& token) {
    return {line, token.column, token.end()};
}

// The step number counts from 0; the place lets a second definition point back to the first.
struct NameDefinition {
    int step = 0;
    SourcePlace place;
};

// A jump whose operand names a step: the byte it fills once every name is known.
struct NameUse {
    qsizetype byte = 0;
    Token word;
    int line = 0;
};

} // namespace

bool IsJump(quint8 code) {
    return code == 0x0A || code == 0x0B;
}

// The message is filled in last, so a percent sign and digit quoted from the source are not taken
// for a placeholder.
QString LineColumnText(const AsmDiagnostic& diagnostic) {
    return QStringLiteral("Line %1, column %2: %3")
        .arg(diagnostic.line)
        .arg(diagnostic.column)
        .arg(diagnostic.message);
}

AsmResult Assemble(const QByteArray& source) {
    AsmResult result;
    // Counts bad steps too, unlike result.steps, which takes a step only once its whole line has
    // proved good.
    int steps = 0;
    std::optional<AsmDiagnostic> openLoneByte; // a lone byte that a later step would follow
    QHash<QByteArray, NameDefinition> names;
    QList<std::pair<QByteArray, SourcePlace>>
        waiting; // names alone on their lines, for the next step
    QList<NameUse> uses;
    const QList<QByteArray> lines = source.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNo = int(index) + 1;
        const QList<Token> tokens = tokensOf(lines[index]);
        if (tokens.isEmpty())
            continue;
        const auto fail = [&](int column, const QString& message) {
            result.diagnostics.append({lineNo, column, message});
        };

        AsmStep step;
        qsizetype k = 0;
        // Takes any mix of step labels and names from the front of the line. A word with a colon
        // that is neither ends the loop and is then read as the code, where it fails as an unknown
        // mnemonic.
        for (; k < tokens.size() && tokens[k].text.endsWith(':'); ++k) {
            const Token& label = tokens[k];
            const QByteArray name = label.text.chopped(1);
            if (isStepLabel(label.text)) {
                // Columns count from 1, so 0 means no step label yet; the first one is kept and
                // further ones are ignored. Its number is recorded but not compared with the real
                // step number.
                if (step.stepLabel.column == 0) {
                    step.stepLabel = placeOf(lineNo, label);
                    step.stepLabelNumber = name.toInt();
                }
                continue;
            }
            if (!isName(name))
                break;
            // A name that reads as an operand or a code would change what a line means.
            if (hexPair(name))
                fail(label.column,
                     QStringLiteral("label %1 reads as two hex digits").arg(quoted(name)));
            else if (codeOfMnemonic(name))
                fail(label.column, QStringLiteral("label %1 is a mnemonic").arg(quoted(name)));
            else
                waiting.append({name, placeOf(lineNo, label)});
        }
        // Only labels on the line. Names stay in waiting for the next step, but a step label needs
        // its code here: for "10:" at column 1 the fault is put at column 4, just past the label.
        if (k == tokens.size()) {
            if (step.stepLabel.column != 0)
                fail(tokens.last().end(), QStringLiteral("missing code after step label"));
            continue;
        }

        // Every other line with words is a step, well-formed or not.
        ++steps;
        // Equality rather than "greater" reports the excess once, at the 101st step, and not again
        // for each step after it.
        if (steps == MaxSteps + 1)
            result.diagnostics.append({lineNo, tokens[k].column,
                                       QStringLiteral("more than %1 steps").arg(MaxSteps),
                                       AsmFault::TooManySteps});
        // A lone byte becomes a fault only now that another step follows; the diagnostic still
        // carries the earlier line.
        if (openLoneByte) {
            result.diagnostics.append(*openLoneByte);
            openLoneByte.reset();
        }
        // Names are bound before the code is read, so a jump to a step with a bad code doesn't
        // also report an unknown label. Of two equal names the first keeps its step.
        for (const auto& [name, place] : std::as_const(waiting)) {
            const auto known = names.constFind(name);
            if (known != names.cend()) {
                result.diagnostics.append(
                    {place.line, place.column,
                     QStringLiteral("label %1 is given twice (first on line %2)")
                         .arg(quoted(name))
                         .arg(known->place.line)});
                continue;
            }
            // The count already includes this step, so the first step gets number 0.
            names.insert(name, {steps - 1, place});
            step.names << name;
        }
        waiting.clear();

        step.place = placeOf(lineNo, tokens[k]);
        const Token& op = tokens[k++];
        std::optional<quint8> code = hexPair(op.text);
        const bool named = !code;
        if (named)
            code = codeOfMnemonic(op.text);
        if (!code) {
            const QString meant = MeantText(MnemonicsMeant(op.text));
            fail(op.column,
                 QStringLiteral("unknown mnemonic %1").arg(quoted(op.text)) +
                     (meant.isEmpty() ? QString()
                                      : QStringLiteral(" (did you mean %1?)").arg(meant)));
            continue;
        }
        step.code = *code;
        // After a hex code, the listing's mnemonic column: checked, so that an edited name is
        // not ignored. A lone word after the code is that column when it is a mnemonic.
        const qsizetype left = tokens.size() - k;
        // With two or more words left, the first must be the mnemonic. With one, "0A GOTO" gives
        // the mnemonic and leaves out the operand, while "0A 05" and "0A LOOP" give the operand. A
        // label can't be a mnemonic, so the two readings don't clash.
        if (!named && (left >= 2 || (left == 1 && codeOfMnemonic(tokens[k].text)))) {
            const Token& name = tokens[k++];
            const QString expected = MnemonicOf(*code);
            if (expected.isEmpty()) {
                fail(name.column, QStringLiteral("code %1 has no mnemonic, found %2")
                                      .arg(hexText(*code), quoted(name.text)));
                continue;
            }
            if (name.text != expected.toLatin1()) {
                fail(name.column, QStringLiteral("%1 is not the mnemonic of code %2 (%3)")
                                      .arg(quoted(name.text), hexText(*code), expected));
                continue;
            }
        }
        // Starts at 00 for an operand left out. From here on, no value means either the lone byte
        // mark or a bad operand, and lone tells them apart.
        std::optional<quint8> adr = quint8(0);
        bool lone = false;
        if (k < tokens.size()) {
            const Token& operand = tokens[k++];
            step.operand = placeOf(lineNo, operand);
            lone = operand.text == LoneByteMark;
            adr = lone ? std::nullopt : hexPair(operand.text);
            if (!lone && !adr && IsJump(*code) && isName(operand.text)) {
                step.operandLabel = operand.text;
                uses.append({result.program.size() + 1, operand, lineNo});
                adr = quint8(0);
            }
            if (!lone && !adr) {
                fail(operand.column,
                     QStringLiteral("bad operand %1 (two hex digits expected%2)")
                         .arg(quoted(operand.text),
                              isName(operand.text) ? QStringLiteral("; only GOTO and GOSUB take a "
                                                                    "label")
                                                   : QString()));
                continue;
            }
        }
        if (k < tokens.size()) {
            fail(tokens[k].column, QStringLiteral("unexpected %1").arg(quoted(tokens[k].text)));
            continue;
        }
        result.program.append(char(*code));
        // Only the code byte is appended, which makes the program's length odd. Whether that is a
        // fault depends on the lines still to come.
        if (lone)
            openLoneByte = AsmDiagnostic{lineNo, step.operand.column,
                                         QStringLiteral("a lone byte ('%1') must be the last step")
                                             .arg(QLatin1String(LoneByteMark))};
        else
            result.program.append(char(*adr));
        result.steps.append(step);
    }
    // Names still waiting after the last line have no step to follow them.
    for (const auto& [name, place] : std::as_const(waiting))
        result.diagnostics.append(
            {place.line, place.column, QStringLiteral("label %1 names no step").arg(quoted(name))});
    for (const NameUse& use : std::as_const(uses)) {
        const auto known = names.constFind(use.word.text);
        if (known == names.cend()) {
            result.diagnostics.append(
                {use.line, use.word.column,
                 QStringLiteral("unknown label %1").arg(quoted(use.word.text))});
            continue;
        }
        result.program[use.byte] = char(quint8(known->step));
    }
    // Lone byte and label faults were added later than their lines were read. The stable sort
    // keeps faults at the same place in the order they were found.
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const AsmDiagnostic& a, const AsmDiagnostic& b) {
                         return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    return result;
}
