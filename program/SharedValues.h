#pragma once

#include <QByteArray>
#include <QtGlobal>

// The values every reaction of the window shares for the whole run. Bytes stay bytes: one
// element per program or line byte, 0x00 ordinary.
struct SharedValues {
    QByteArray ProgramImage; // the program, one element per byte
    QByteArray HexImage;     // StrToHex(ProgramImage): ASCII, two upper-case digits per byte
    QByteArray RxBuffer;     // the bytes received since the last reset, up to a cap
    qint64 RxOverflow = 0;   // bytes received beyond the cap: counted, not kept
    quint16 RxCount =
        0; // bytes received (or loaded); wraps at 65536 like the calculator's tool always did

    // Every byte received since the last reset, kept or not; unlike RxCount it never wraps.
    qint64 RxReceived() const { return RxBuffer.size() + RxOverflow; }
};
