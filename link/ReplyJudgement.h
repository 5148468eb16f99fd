#pragma once

#include "link/Notice.h"

#include <QByteArray>
#include <QList>

#include <optional>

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

// Connect's verdict once its wait is over: what the reply says first (an echo, no text), then
// when its bytes came, timed from the Connect byte. Nothing received is no verdict: Answer.
ReplyVerdict JudgeConnect(const QByteArray& reply, const QList<Arrival>& arrivals);

// Read and Write send their command no sooner than this after the link was made: a line that
// sends again meanwhile, after its Connect reply, talks unasked. A short listen, so that a
// transfer grows by less than a tenth.
constexpr int ListenBeforeCommandMs = 200;

// The notice that refuses a line for its verdict; none for an Answer.
std::optional<Notice> RefusalNotice(ReplyVerdict verdict);
// The verdict a refusing notice stands for; Answer for any other notice.
ReplyVerdict RefusedAs(Notice notice);
