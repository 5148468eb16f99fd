#include "Assembler.h"

#include "HexCodec.h"
#include "Listing.h"
#include "MnemonicGuess.h"
#include "MnemonicTable.h"
#include "PrintableBytes.h"
#include "ProgramSize.h"

#include <algorithm>
#include <optional>

namespace {

struct Token {
    QByteArray text;
    int column = 0;
    int end() const { return column + int(text.size()); }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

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

std::optional<quint8> hexPair(const QByteArray& text) {
    if (text.size() != 2 || !isHexDigit(text[0]) || !isHexDigit(text[1]))
        return std::nullopt;
    return HexToByte(QString::fromLatin1(text));
}

// The first code with this name: "NOP" is 00, not 4F.
std::optional<quint8> codeOfMnemonic(const QByteArray& text) {
    for (int code = 0; code < MnemonicTableSize; ++code) {
        if (*MnemonicTable[code] != '\0' && text == MnemonicTable[code])
            return quint8(code);
    }
    return std::nullopt;
}

bool isStepLabel(const QByteArray& text) {
    return text.size() > 1 && text.endsWith(':') &&
           std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

QString quoted(const QByteArray& text) {
    constexpr qsizetype Shown = 24;
    const QString shown = PrintableBytes(text.left(Shown));
    return u'\'' + shown + (text.size() > Shown ? QStringLiteral("...'") : QStringLiteral("'"));
}

QString hex(quint8 byte) {
    return QString::fromLatin1(StrToHex(QByteArray(1, char(byte))));
}

} // namespace

QString LineColumnText(const AsmDiagnostic& diagnostic) {
    return QStringLiteral("Line %1, column %2: %3")
        .arg(diagnostic.line)
        .arg(diagnostic.column)
        .arg(diagnostic.message);
}

AsmResult Assemble(const QByteArray& source) {
    AsmResult result;
    int steps = 0;
    std::optional<AsmDiagnostic> openLoneByte; // a lone byte that a later step would follow
    const QList<QByteArray> lines = source.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNo = int(index) + 1;
        const QList<Token> tokens = tokensOf(lines[index]);
        if (tokens.isEmpty())
            continue;
        const auto fail = [&](int column, const QString& message) {
            result.diagnostics.append({lineNo, column, message});
        };

        // Every line with words is a step, well-formed or not.
        ++steps;
        if (steps == MaxSteps + 1)
            result.diagnostics.append({lineNo, tokens[0].column,
                                       QStringLiteral("more than %1 steps").arg(MaxSteps),
                                       AsmFault::TooManySteps});
        if (openLoneByte) {
            result.diagnostics.append(*openLoneByte);
            openLoneByte.reset();
        }

        qsizetype k = isStepLabel(tokens[0].text) ? 1 : 0;
        if (k == tokens.size()) {
            fail(tokens.last().end(), QStringLiteral("missing code after step label"));
            continue;
        }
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
        if (!named && tokens.size() - k >= 2) {
            // The listing's mnemonic column: checked, so that an edited name is not ignored.
            const Token& name = tokens[k++];
            const QString expected = MnemonicOf(*code);
            if (expected.isEmpty()) {
                fail(name.column, QStringLiteral("code %1 has no mnemonic, found %2")
                                      .arg(hex(*code), quoted(name.text)));
                continue;
            }
            if (name.text != expected.toLatin1()) {
                fail(name.column, QStringLiteral("%1 is not the mnemonic of code %2 (%3)")
                                      .arg(quoted(name.text), hex(*code), expected));
                continue;
            }
        }
        if (k == tokens.size()) {
            fail(tokens.last().end(), QStringLiteral("missing operand"));
            continue;
        }
        const Token& operand = tokens[k++];
        const bool lone = operand.text == LoneByteMark;
        const std::optional<quint8> adr = lone ? std::nullopt : hexPair(operand.text);
        if (!lone && !adr) {
            fail(operand.column, QStringLiteral("bad operand %1 (two hex digits expected)")
                                     .arg(quoted(operand.text)));
            continue;
        }
        if (k < tokens.size()) {
            fail(tokens[k].column, QStringLiteral("unexpected %1").arg(quoted(tokens[k].text)));
            continue;
        }
        result.program.append(char(*code));
        if (lone)
            openLoneByte = AsmDiagnostic{lineNo, operand.column,
                                         QStringLiteral("a lone byte ('%1') must be the last step")
                                             .arg(QLatin1String(LoneByteMark))};
        else
            result.program.append(char(*adr));
    }
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const AsmDiagnostic& a, const AsmDiagnostic& b) {
                         return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    return result;
}
