/*
 * Judges a reply by its bytes first and by their timing only when the bytes pass as an answer,
 * then maps refusing verdicts to notices and back. The functions share no state, so a verdict
 * depends on the arguments alone.
 */
#include "link/ReplyJudgement.h"

#include "link/LinkCommands.h"

namespace {

bool isTextByte(quint8 b) {
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\r' || b == '\n';
}

bool isVisible(quint8 b) {
    return b > 0x20 && b < 0x7F;
}

} // namespace

ReplyVerdict JudgeConnectReply(const QByteArray& reply) {
    // Has to precede front(), which needs at least one byte.
    if (reply.isEmpty())
        return ReplyVerdict::Answer;
    if (quint8(reply.front()) == LinkCommands::ConnectByte)
        return ReplyVerdict::Echo;
    bool visible = false;
    for (const char c : reply) {
        if (!isTextByte(quint8(c)))
            return ReplyVerdict::Garbled;
        // Blanks and line ends pass as text without counting as visible, so a reply of just "\r\n"
        // ends up Garbled.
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
        // Bytes at -249 ms condemn the line; those at -250 ms or earlier are skipped as old.
        if (a.atMs < 0 && a.atMs > -UnaskedPauseMs)
            return true;
        if (a.atMs < 0)
            continue;
        // The gap runs from the previous counted arrival, not from the command: 30, 60, 310 gives
        // 250 and is unasked, while a lone first arrival at 400 is merely late.
        if (seen && a.atMs - last >= UnaskedPauseMs)
            return true;
        seen = true;
        last = a.atMs;
    }
    return false;
}

ReplyVerdict JudgeConnect(const QByteArray& reply, const QList<Arrival>& arrivals) {
    // An echo or bytes that are no text say more about the line than their timing.
    if (const ReplyVerdict said = JudgeConnectReply(reply); said != ReplyVerdict::Answer)
        return said;
    return LineTalksUnasked(arrivals) ? ReplyVerdict::Unasked : ReplyVerdict::Answer;
}

std::optional<Notice> RefusalNotice(ReplyVerdict verdict) {
    switch (verdict) {
    case ReplyVerdict::Echo:
        return Notice::Echo;
    case ReplyVerdict::Garbled:
        return Notice::NotText;
    case ReplyVerdict::Unasked:
        return Notice::Chatter;
    case ReplyVerdict::Answer:
        break;
    }
    return std::nullopt;
}

ReplyVerdict RefusedAs(Notice notice) {
    // Searches RefusalNotice for the match, so the pairs are kept in one place; a new refusing
    // verdict must join this list too.
    for (const ReplyVerdict verdict :
         {ReplyVerdict::Echo, ReplyVerdict::Garbled, ReplyVerdict::Unasked}) {
        if (RefusalNotice(verdict) == notice)
            return verdict;
    }
    return ReplyVerdict::Answer;
}
