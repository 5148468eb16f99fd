#include "program/StepDiff.h"

#include "program/HexCodec.h"
#include "program/Listing.h"

namespace {

QString stepText(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QStringLiteral("nothing");
    const QByteArray hex = StrToHex(bytes);
    return QString::fromLatin1(hex.left(2) + ' ' + (bytes.size() > 1 ? hex.mid(2) : LoneByteMark));
}

// One line for each step, by its position, whose two bytes differ between the two programs; a
// step only one side has differs too.
template <typename Line>
QStringList differingSteps(const QByteArray& a, const QByteArray& b, Line line) {
    QStringList lines;
    const qsizetype length = qMax(a.size(), b.size());
    for (qsizetype at = 0; at < length; at += 2) {
        const QByteArray stepA = a.mid(at, 2);
        const QByteArray stepB = b.mid(at, 2);
        if (stepA != stepB)
            lines << line(int(at / 2), stepA, stepB);
    }
    return lines;
}

} // namespace

QStringList StepDifferences(const QByteArray& expected, const QByteArray& got) {
    return differingSteps(expected, got,
                          [](int step, const QByteArray& want, const QByteArray& have) {
                              return QStringLiteral("step %1: expected %2, got %3")
                                  .arg(step, 2, 10, QLatin1Char('0'))
                                  .arg(stepText(want), stepText(have));
                          });
}

QStringList ListingDifferences(const QByteArray& left, const QByteArray& right) {
    const auto side = [](const QByteArray& bytes) {
        return bytes.isEmpty() ? QByteArray("(no step)") : StepColumns(bytes);
    };
    return differingSteps(left, right, [&side](int step, const QByteArray& a, const QByteArray& b) {
        // Both sides as wide as the widest step, so that the bars line up.
        return QString::fromLatin1(StepLabel(step) + "  " + side(a).leftJustified(14) + "  |  " +
                                   side(b));
    });
}
