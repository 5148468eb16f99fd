#pragma once

#include <QByteArray>
#include <QList>

// What a reply tells about the far end of the line. The line has no framing: a reply is whatever
// arrived during the wait, so only its first bytes and the kind of its bytes can tell a calculator
// from a line that sends back what it is sent (a loopback cable, an echoing adapter) or from one
// that garbles every byte (the wrong baud rate).
enum class ReplyVerdict {
    Answer,  // may well be the calculator's
    Echo,    // begins with the command that asked for it: the line echoes
    Garbled, // no text, which a calculator's version always is
    Unasked, // the line sends without being asked
};

// Connect's reply, one byte or more. The version text is printable ASCII; tabs and line ends
// may stand in it, but at least one visible character.
ReplyVerdict JudgeConnectReply(const QByteArray& reply);

// When bytes arrived, in milliseconds from the moment the command byte went out (negative:
// before it), and how many.
struct Arrival {
    qint64 atMs = 0;
    qsizetype bytes = 0;
};

// A calculator speaks only when asked, and answers Connect with one burst. Bytes still arriving
// when the command went out, or a second burst after a pause within the wait, come from a device
// that talks unasked (a GPS, a modem's reports). Pieces of one burst come closer together than
// the pause even at the slowest rate with a USB adapter's delays.
constexpr qint64 UnaskedPauseMs = 250;
bool LineTalksUnasked(const QList<Arrival>& arrivals);
