/*
 * Builds listing text from program bytes, two per step, joining the step label to the code,
 * mnemonic and operand columns.
 */
#include "program/Listing.h"

#include "program/HexCodec.h"
#include "program/MnemonicTable.h"

// Needs at least one byte. Padding to six characters keeps the operand column in place even when
// the code has no mnemonic.
QByteArray StepColumns(const QByteArray& stepBytes) {
    const auto code = quint8(stepBytes.at(0));
    const QByteArray operand =
        stepBytes.size() > 1 ? ByteToHex(quint8(stepBytes.at(1))) : QByteArray(LoneByteMark);
    return ByteToHex(code) + "  " + MnemonicOf(code).toLatin1().leftJustified(6) + "  " + operand;
}

QByteArray StepLabel(int step) {
    return QByteArray::number(step).rightJustified(2, '0') + ':';
}

QByteArray ListingLine(int step, const QByteArray& stepBytes) {
    QByteArray line = StepLabel(step) + "  " + StepColumns(stepBytes);
    if (stepBytes.size() == 1)
        line += "  ; lone byte";
    return line;
}

QByteArray ListingOf(const QByteArray& program) {
    QByteArray text;
    // In a program of odd length the last slice holds one byte, which ListingLine marks as lone: 5
    // bytes give steps 0 to 2.
    for (qsizetype at = 0; at < program.size(); at += 2)
        text += ListingLine(int(at / 2), program.mid(at, 2)) + '\n';
    return text;
}
