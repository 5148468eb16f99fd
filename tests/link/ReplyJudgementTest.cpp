#include "link/ReplyJudgement.h"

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
    case ReplyVerdict::Unasked:
        return "Unasked";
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

// When the bytes came tells a calculator's one burst from a line that talks unasked.
TEST(ReplyJudgement, ALineThatTalksUnaskedIsToldByWhenItsBytesCame) {
    const struct {
        const char* what;
        QList<Arrival> arrivals;
        bool talks;
    } cases[] = {
        {"nothing", {}, false},
        {"one burst", {{12, 9}}, false},
        {"a late burst", {{1400, 9}}, false},
        {"one burst in pieces", {{5, 4}, {105, 2}, {210, 3}, {300, 1}}, false},
        {"pieces just inside the pause", {{0, 1}, {UnaskedPauseMs - 1, 1}}, false},
        {"a second burst after a pause", {{10, 40}, {410, 40}}, true},
        {"a pause exactly as long", {{0, 1}, {UnaskedPauseMs, 1}}, true},
        {"a pause among pieces", {{5, 4}, {105, 2}, {900, 3}}, true},
        {"bytes arriving as the command went out", {{-20, 30}, {30, 40}}, true},
        {"bytes just before the command alone", {{-1, 3}}, true},
        {"bytes long before the command", {{-UnaskedPauseMs, 8}, {12, 9}}, false},
        {"an empty event between", {{10, 4}, {600, 0}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineTalksUnasked(c.arrivals), c.talks) << c.what;
}

// Connect's verdict: what the reply says goes before when it came; each refusing verdict has its
// notice, and the notice leads back to it, so the window and korvu word the same refusal.
TEST(ReplyJudgement, ConnectsVerdictPutsTheReplyBeforeItsTiming) {
    const QList<Arrival> oneBurst{{12, 9}};
    const QList<Arrival> twoBursts{{12, 9}, {600, 9}};
    const struct {
        QByteArray reply;
        QList<Arrival> arrivals;
        ReplyVerdict verdict;
    } cases[] = {
        {"KORVU 1.0", oneBurst, ReplyVerdict::Answer},
        {"KORVU 1.0", twoBursts, ReplyVerdict::Unasked},
        {QByteArray("\xAAKORVU", 6), twoBursts, ReplyVerdict::Echo},
        {QByteArray("\xF8\x80", 2), twoBursts, ReplyVerdict::Garbled},
        {{}, {}, ReplyVerdict::Answer},
        {{}, {{-10, 3}}, ReplyVerdict::Unasked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toHex(' ').toStdString());
        EXPECT_STREQ(name(JudgeConnect(c.reply, c.arrivals)), name(c.verdict));
    }
    for (const ReplyVerdict verdict :
         {ReplyVerdict::Echo, ReplyVerdict::Garbled, ReplyVerdict::Unasked}) {
        ASSERT_TRUE(RefusalNotice(verdict).has_value()) << name(verdict);
        EXPECT_STREQ(name(RefusedAs(*RefusalNotice(verdict))), name(verdict));
    }
    EXPECT_FALSE(RefusalNotice(ReplyVerdict::Answer).has_value());
    for (const Notice other :
         {Notice::NoAnswer, Notice::NoData, Notice::LateReply, Notice::TooLarge})
        EXPECT_STREQ(name(RefusedAs(other)), "Answer");
}
