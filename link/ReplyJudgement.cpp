#include "ReplyJudgement.h"

#include "LinkCommands.h"

namespace {

bool isTextByte(quint8 b) {
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\r' || b == '\n';
}

bool isVisible(quint8 b) {
    return b > 0x20 && b < 0x7F;
}

} // namespace

ReplyVerdict JudgeConnectReply(const QByteArray& reply) {
    if (reply.isEmpty())
        return ReplyVerdict::Answer;
    if (quint8(reply.front()) == LinkCommands::ConnectByte)
        return ReplyVerdict::Echo;
    bool visible = false;
    for (const char c : reply) {
        if (!isTextByte(quint8(c)))
            return ReplyVerdict::Garbled;
        visible = visible || isVisible(quint8(c));
    }
    if (!visible)
        return ReplyVerdict::Garbled;
    return ReplyVerdict::Answer;
}

bool LineTalksUnasked(const QList<Arrival>& arrivals) {
    qint64 last = 0;
    bool seen = false;
    for (const Arrival& a : arrivals) {
        if (a.bytes <= 0)
            continue;
        if (a.atMs < 0 && a.atMs > -UnaskedPauseMs)
            return true;
        if (a.atMs < 0)
            continue;
        if (seen && a.atMs - last >= UnaskedPauseMs)
            return true;
        seen = true;
        last = a.atMs;
    }
    return false;
}
