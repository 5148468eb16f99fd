#include "ReplyJudgement.h"

#include <gtest/gtest.h>

namespace {

const char* name(ReplyVerdict verdict) {
    switch (verdict) {
    case ReplyVerdict::Answer:
        return "Answer";
    case ReplyVerdict::Echo:
        return "Echo";
    case ReplyVerdict::Garbled:
        return "Garbled";
    }
    return "?";
}

} // namespace

TEST(ReplyJudgement, TellsAVersionTextFromAnEchoAndFromGarble) {
    const struct {
        QByteArray reply;
        ReplyVerdict verdict;
    } cases[] = {
        {"KORVU 1.0", ReplyVerdict::Answer},
        {"K", ReplyVerdict::Answer},
        {"KORVU 1.0\r\n", ReplyVerdict::Answer},
        {"\tV 2", ReplyVerdict::Answer},
        {"~", ReplyVerdict::Answer},
        // A loopback: the Connect byte itself comes back, alone or ahead of a calculator's answer.
        {QByteArray("\xAA", 1), ReplyVerdict::Echo},
        {QByteArray("\xAAKORVU 1.0", 10), ReplyVerdict::Echo},
        {QByteArray("\xAA\xAA\xAA", 3), ReplyVerdict::Echo},
        // The Connect byte later in the reply is no echo, but it is no text either.
        {QByteArray("K\xAA", 2), ReplyVerdict::Garbled},
        // What a wrong baud rate makes of a version text, and other bytes that are no text.
        {QByteArray("\xF8\x80\x00\xFE", 4), ReplyVerdict::Garbled},
        {QByteArray("KORVU 1.0\x00", 10), ReplyVerdict::Garbled},
        {QByteArray("KORVU\x7F", 6), ReplyVerdict::Garbled},
        {QByteArray("K\x1B[2J", 5), ReplyVerdict::Garbled},
        {QByteArray("K\xF6rvu", 5), ReplyVerdict::Garbled},
        {QByteArray("\x9B", 1), ReplyVerdict::Garbled},
        // Blanks and line ends alone say nothing.
        {" ", ReplyVerdict::Garbled},
        {"\r\n", ReplyVerdict::Garbled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toHex(' ').toStdString());
        EXPECT_STREQ(name(JudgeConnectReply(c.reply)), name(c.verdict));
    }
}

TEST(ReplyJudgement, TakesAReadReplyBeginningWithRForAnEchoOnlyAfterAnEchoedConnect) {
    const struct {
        QByteArray reply;
        ReplyVerdict afterConnect;
        ReplyVerdict verdict;
    } cases[] = {
        {"R", ReplyVerdict::Echo, ReplyVerdict::Echo},
        {QByteArray("R\x07\x05", 3), ReplyVerdict::Echo, ReplyVerdict::Echo},
        {QByteArray("\x07R", 2), ReplyVerdict::Echo, ReplyVerdict::Answer},
        {"S", ReplyVerdict::Echo, ReplyVerdict::Answer},
        // A program whose first code is 52 is a program like any other.
        {QByteArray("R\x00", 2), ReplyVerdict::Answer, ReplyVerdict::Answer},
        {"R", ReplyVerdict::Garbled, ReplyVerdict::Answer},
        {QByteArray("\x00\xFF", 2), ReplyVerdict::Answer, ReplyVerdict::Answer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toHex(' ').toStdString() + " after " + name(c.afterConnect));
        EXPECT_STREQ(name(JudgeReadReply(c.reply, c.afterConnect)), name(c.verdict));
    }
}
