/*
 * Compares two programs in two-byte steps, code then operand, and gives one line of text for each
 * step that differs, in step order. Both comparisons run to the end of the longer program, so a
 * step that one side lacks counts as a difference, and equal programs give an empty list.
 */
#include "StepDiff.h"

#include "HexCodec.h"
#include "Listing.h"

namespace {

QString stepText(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QStringLiteral("nothing");
    // Puts a space between code and operand: 0E00 becomes "0E 00".
    const QByteArray hex = StrToHex(bytes);
    return QString::fromLatin1(hex.left(2) + ' ' + (bytes.size() > 1 ? hex.mid(2) : LoneByteMark));
}

} // namespace

QStringList StepDifferences(const QByteArray& expected, const QByteArray& got) {
    QStringList lines;
    const qsizetype length = qMax(expected.size(), got.size());
    for (qsizetype at = 0; at < length; at += 2) {
        // Past the end mid() gives an empty array, and one byte at an odd end: with 3 and 4 bytes,
        // step 01 compares one byte with two and differs.
        const QByteArray want = expected.mid(at, 2);
        const QByteArray have = got.mid(at, 2);
        if (want == have)
            continue;
        lines << QStringLiteral("step %1: expected %2, got %3")
                     .arg(at / 2, 2, 10, QLatin1Char('0'))
                     .arg(stepText(want), stepText(have));
    }
    return lines;
}

QStringList ListingDifferences(const QByteArray& left, const QByteArray& right) {
    QStringList lines;
    const auto side = [](const QByteArray& bytes) {
        return bytes.isEmpty() ? QByteArray("(no step)") : StepColumns(bytes);
    };
    const qsizetype length = qMax(left.size(), right.size());
    for (qsizetype at = 0; at < length; at += 2) {
        const QByteArray a = left.mid(at, 2);
        const QByteArray b = right.mid(at, 2);
        if (a == b)
            continue;
        // Both sides as wide as the widest step, so that the bars line up.
        const QByteArray line =
            StepLabel(int(at / 2)) + "  " + side(a).leftJustified(14) + "  |  " + side(b);
        lines << QString::fromLatin1(line);
    }
    return lines;
}
