/*
 * Walks a program step by step and collects findings without changing it; one step can yield
 * several, such as a lone last code that also has no mnemonic. FindingText later puts the step
 * number in front of a message.
 */
#include "program/ProgramCheck.h"

#include "program/Assembler.h"
#include "program/HexCodec.h"
#include "program/Listing.h"
#include "program/MnemonicTable.h"

namespace {

QString hex(quint8 byte) {
    return QString::fromLatin1(StrToHex(QByteArray(1, char(byte))));
}

QString stepNumber(qsizetype step) {
    // The label ends in a colon, which is cut off here; FindingText adds its own.
    return QString::fromLatin1(StepLabel(int(step)).chopped(1));
}

} // namespace

QList<CheckFinding> CheckProgram(const QByteArray& program) {
    QList<CheckFinding> findings;
    // Rounded up so that a lone last byte counts as a step: 7 bytes make 4 steps. An empty program
    // has none and gives no findings.
    const qsizetype steps = (program.size() + 1) / 2;
    for (qsizetype step = 0; step < steps; ++step) {
        const auto code = quint8(program[2 * step]);
        const bool lone = 2 * step + 1 >= program.size();
        if (MnemonicOf(code).isEmpty())
            findings.append({int(step), QStringLiteral("code %1 has no mnemonic").arg(hex(code))});
        if (lone) {
            findings.append({int(step), QStringLiteral("the program ends with a lone code byte "
                                                       "(%1): its operand is missing")
                                            .arg(hex(code))});
            // There is no operand byte to read.
            continue;
        }
        const auto operand = quint8(program[2 * step + 1]);
        // With 8 steps the highest valid operand is 7; 0x14 is reported as step 20. The message
        // gives the operand in hexadecimal first, then in decimal.
        if (IsJump(code) && operand >= steps)
            findings.append({int(step), QStringLiteral("%1 %2 goes to step %3, beyond the last "
                                                       "step (%4)")
                                            .arg(MnemonicOf(code), hex(operand))
                                            .arg(operand)
                                            .arg(stepNumber(steps - 1))});
    }
    return findings;
}

QString FindingText(const CheckFinding& finding) {
    return stepNumber(finding.step) + QStringLiteral(": ") + finding.message;
}
