/*
 * Rewrites the text of a listing in place, and finds number jumps that an edit has left aimed at
 * another step. The two rewriting functions assemble the source first, hand it back untouched if
 * there are diagnostics, and otherwise collect their changes in a LineEdits, which applies them to
 * a copy of the source's lines. MovedJumps changes no text: it compares two assemblies by their
 * step labels and hands back what the caller needs to warn about a jump or mend it.
 */
#include "program/ListingText.h"

#include "program/HexCodec.h"
#include "program/Listing.h"
#include "program/MnemonicTable.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace {

// Replacements in a text's lines, made from the last to the first so that places stay true.
class LineEdits {
public:
    explicit LineEdits(const QByteArray& source) : m_lines(source.split('\n')) {}

    void replace(const SourcePlace& place, const QByteArray& text) {
        // Lines and columns count from 1, and end lies just past the place, so the difference is
        // the length to take out. A second edit at the same line and column takes the place of the
        // first.
        m_edits.insert({place.line, -place.column}, {place.end - place.column, text});
    }
    void insertAt(int line, int column, const QByteArray& text) {
        // Length 0 takes nothing out, so the text is purely added.
        m_edits.insert({line, -column}, {0, text});
    }
    // A line of its own before the line given.
    void insertLineBefore(int line, const QByteArray& text) { m_before[line] += text + '\n'; }

    QByteArray text() const {
        QList<QByteArray> lines = m_lines;
        for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
            QByteArray& line = lines[it.key().first - 1];
            // Back from the key to an index from 0: column 9 is kept as -9 and gives index 8.
            line.replace(-it.key().second - 1, it->first, it->second);
        }
        QByteArray result;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Added lines join only here, after the edits, so the line numbers used as keys stay
            // those of the source.
            result += m_before.value(int(i) + 1);
            result += lines[i];
            // A source that ends in a line break splits into a last empty line, so leaving the
            // break off after the last line gives back the same ending.
            if (i + 1 < lines.size())
                result += '\n';
        }
        return result;
    }

private:
    QList<QByteArray> m_lines;
    // Keyed so that a line's later columns come first.
    QMap<std::pair<int, int>, std::pair<int, QByteArray>> m_edits;
    QHash<int, QByteArray> m_before;
};

// Gives one byte for a lone last code and nothing for a step past the end; MovedJumps relies on
// both.
QByteArray stepBytes(const QByteArray& program, qsizetype step) {
    return program.mid(2 * step, 2);
}

} // namespace

QByteArray Renumbered(const QByteArray& source) {
    const AsmResult result = Assemble(source);
    if (!result.diagnostics.isEmpty())
        return source;
    // A label column of 0 means that the step has no label. A listing without a single one is left
    // as it is.
    bool labelled = false;
    for (const AsmStep& step : result.steps)
        labelled = labelled || step.stepLabel.column != 0;
    if (!labelled)
        return source;
    LineEdits edits(source);
    for (qsizetype index = 0; index < result.steps.size(); ++index) {
        const AsmStep& step = result.steps[index];
        const QByteArray label = StepLabel(int(index));
        if (step.stepLabel.column != 0)
            edits.replace(step.stepLabel, label);
        else
            edits.insertAt(step.place.line, 1, label + "  ");
    }
    return edits.text();
}

QByteArray NamedJumps(const QByteArray& source) {
    const AsmResult result = Assemble(source);
    if (!result.diagnostics.isEmpty())
        return source;
    // The names in use are gathered from the whole listing before one is made, so a new name
    // cannot clash with a label further down.
    QSet<QByteArray> taken;
    for (const AsmStep& step : result.steps) {
        for (const QByteArray& name : step.names)
            taken.insert(name);
    }
    QHash<qsizetype, QByteArray> nameOf; // the name each target step goes by
    LineEdits edits(source);
    for (const AsmStep& step : result.steps) {
        // Only an operand written out as a number is replaced: column 0 means none was written,
        // and a filled operandLabel means the jump already uses a name.
        if (!IsJump(step.code) || step.operand.column == 0 || !step.operandLabel.isEmpty())
            continue;
        // This works only while the loop variable is a reference into the list itself; a copy
        // would give a meaningless difference.
        const qsizetype index = &step - result.steps.constData();
        if (2 * index + 1 >= result.program.size())
            continue; // a lone byte
        // The target comes from the assembled byte, so the number's spelling in the text does not
        // matter.
        const auto target = qsizetype(quint8(result.program[2 * index + 1]));
        if (target >= result.steps.size())
            continue;
        // The reference puts an empty entry into the hash at first use; later jumps to the same
        // step find it filled and add no second label line.
        QByteArray& name = nameOf[target];
        if (name.isEmpty()) {
            const AsmStep& named = result.steps[target];
            if (!named.names.isEmpty()) {
                name = named.names.first();
            } else {
                // Step 3 gives "s03"; if the listing already uses that, "s03_" is tried, then
                // "s03__".
                name = 's' + QByteArray::number(target).rightJustified(2, '0');
                while (taken.contains(name))
                    name += '_';
                taken.insert(name);
                edits.insertLineBefore(named.place.line, name + ':');
            }
        }
        edits.replace(step.operand, name);
    }
    return edits.text();
}

// Needs at least one byte.
QString StepText(const QByteArray& stepBytes) {
    const auto code = quint8(stepBytes.at(0));
    const QString name = MnemonicOf(code);
    QString text = name.isEmpty() ? QString::fromLatin1(ByteToHex(code)) : name;
    if (stepBytes.size() < 2)
        return text + QStringLiteral(" ") + QLatin1String(LoneByteMark);
    const auto operand = quint8(stepBytes.at(1));
    // A zero operand is dropped only after a mnemonic. A code without one keeps both bytes, so 12
    // 00 does not read like a single byte.
    if (operand != 0 || name.isEmpty())
        text += u' ' + QString::fromLatin1(ByteToHex(operand));
    return text;
}

QList<MovedJump> MovedJumps(const AsmResult& before, const AsmResult& now) {
    QList<MovedJump> moved;
    if (!before.diagnostics.isEmpty() || !now.diagnostics.isEmpty())
        return moved;
    // The labels that named their own step as the edit began: only those tell where a step went.
    QSet<int> trusted;
    for (qsizetype index = 0; index < before.steps.size(); ++index) {
        if (before.steps[index].stepLabelNumber == index)
            trusted.insert(int(index));
    }
    QHash<int, qsizetype> placeNow; // a trusted label, and the step that carries it now
    // If a line was copied along with its label, the first step that carries the label counts as
    // the old one.
    for (qsizetype index = 0; index < now.steps.size(); ++index) {
        const int label = now.steps[index].stepLabelNumber;
        if (trusted.contains(label) && !placeNow.contains(label))
            placeNow.insert(label, index);
    }
    for (qsizetype index = 0; index < now.steps.size(); ++index) {
        const AsmStep& jump = now.steps[index];
        if (!IsJump(jump.code) || jump.operand.column == 0 || !jump.operandLabel.isEmpty() ||
            2 * index + 1 >= now.program.size())
            continue;
        const int target = quint8(now.program[2 * index + 1]);
        // Only a jump as the edit found it: a number typed or mended in the edit is meant for
        // the text as it is now.
        const int was = jump.stepLabelNumber;
        // The jump's own label leads to its old step, and equal bytes there show that neither code
        // nor operand was changed.
        if (!trusted.contains(target) || !trusted.contains(was) ||
            stepBytes(before.program, was) != stepBytes(now.program, index))
            continue;
        const auto to = placeNow.constFind(target);
        if (to != placeNow.cend() && *to == target)
            continue;
        const QByteArray old = stepBytes(before.program, target);
        const QByteArray is = stepBytes(now.program, target);
        if (to == placeNow.cend() && old == is)
            continue; // the step is gone, but its place holds the same step
        // No bytes at the target means that the program now ends before it.
        const QString pointsTo = is.isEmpty()
                                     ? QStringLiteral("zeigt jetzt hinter den letzten Schritt")
                                     : QStringLiteral("zeigt jetzt auf %1").arg(StepText(is));
        // Example: a step put in before the one labelled 03 makes that one step 4. A GOTO 03 left
        // as it was is reported, with "04" as the operand that reaches the old step.
        moved.append(
            {jump.operand, to == placeNow.cend() ? QByteArray() : ByteToHex(quint8(*to)),
             QStringLiteral("%1 %2 %3, vorher %4")
                 .arg(MnemonicOf(jump.code), QString::fromLatin1(ByteToHex(quint8(target))),
                      pointsTo, StepText(old))});
    }
    return moved;
}
