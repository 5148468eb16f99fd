#include "program/ListingText.h"
#include "program/Assembler.h"
#include "program/Listing.h"
#include "program/PrintableBytes.h"
#include "program/ProgramCheck.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

namespace {

// 00 CX, 01 loop: RCL 01, 02 X=0, 03 GOTO 06, 04 - , 05 GOTO 01, 06 HALT
const QByteArray Countdown =
    bytesOf({0x0F, 0, 0x08, 0x01, 0x4B, 0, 0x0A, 0x06, 0x02, 0, 0x0A, 0x01, 0x0E, 0});

} // namespace

TEST(Renumbered, GivesEveryStepLabelItsStepAndKeepsTheRest) {
    const struct {
        QByteArray source, renumbered;
    } cases[] = {
        // A step inserted without a label gets one; the later labels follow their steps.
        {"00:  0F  CX      00\nRCL 01\n01:  0E  HALT    00  ; end\n",
         "00:  0F  CX      00\n01:  RCL 01\n02:  0E  HALT    00  ; end\n"},
        // A step removed; comments, blank lines and name labels stay where they are.
        {"; counts\n\n02: loop: RCL 01\n\nend:\n05: GOTO loop ; back\n",
         "; counts\n\n00: loop: RCL 01\n\nend:\n01: GOTO loop ; back\n"},
        {"3: HALT\r\n7: HALT\r\n", "00: HALT\r\n01: HALT\r\n"},
        // Without any step label nothing is added; a text with faults stays as it is.
        {"RCL 01\nHALT\n", "RCL 01\nHALT\n"},
        {"05: RCL 01\nFOO\n", "05: RCL 01\nFOO\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        EXPECT_EQ(Renumbered(c.source).toStdString(), c.renumbered.toStdString());
        EXPECT_EQ(Assemble(Renumbered(c.source)).program, Assemble(c.source).program);
    }
}

TEST(NamedJumps, NamesEachTargetAndAssemblesToTheSameBytes) {
    const QByteArray named = NamedJumps(ListingOf(Countdown));
    EXPECT_EQ(named.toStdString(), "00:  0F  CX      00\n"
                                   "s01:\n"
                                   "01:  08  RCL     01\n"
                                   "02:  4B  X=0     00\n"
                                   "03:  0A  GOTO    s06\n"
                                   "04:  02  -       00\n"
                                   "05:  0A  GOTO    s01\n"
                                   "s06:\n"
                                   "06:  0E  HALT    00\n");
    // A step inserted into the named text keeps the loop whole; renumbering follows.
    QByteArray edited = named;
    edited.replace("s01:\n", "     CX\ns01:\n");
    const AsmResult back = Assemble(Renumbered(edited));
    ASSERT_TRUE(back.diagnostics.isEmpty());
    EXPECT_EQ(back.program.toHex(' '), bytesOf({0x0F, 0, 0x0F, 0, 0x08, 0x01, 0x4B, 0, 0x0A, 0x07,
                                                0x02, 0, 0x0A, 0x02, 0x0E, 0})
                                           .toHex(' '));

    const struct {
        QByteArray source, named;
    } cases[] = {
        // A step that has a name keeps it; jumps beyond the last step and lone bytes keep
        // their numbers; a name in use is not taken twice.
        {"top: HALT\nGOTO 00\nGOSUB 09\n", "top: HALT\nGOTO top\nGOSUB 09\n"},
        {"s01: HALT\nHALT\nGOTO 01\n", "s01: HALT\ns01_:\nHALT\nGOTO s01_\n"},
        {"HALT\n0A --\n", "HALT\n0A --\n"},
        {"FOO\nGOTO 00\n", "FOO\nGOTO 00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        EXPECT_EQ(NamedJumps(c.source).toStdString(), c.named.toStdString());
        EXPECT_EQ(Assemble(NamedJumps(c.source)).program, Assemble(c.source).program);
    }
    // Every code and operand: the named listing gives the same bytes back.
    for (int first = 0; first < 256; first += 100) {
        QByteArray program;
        for (int code = first; code < qMin(first + 100, 256); ++code)
            program += bytesOf({code % 2 ? 0x0A : 0x0B, code % 100});
        const AsmResult result = Assemble(NamedJumps(ListingOf(program)));
        ASSERT_TRUE(result.diagnostics.isEmpty());
        EXPECT_EQ(result.program, program);
    }
}

TEST(MovedJumps, WarnsOfANumberedJumpWhoseStepMovedAndOffersTheOldOne) {
    const QByteArray listing = ListingOf(Countdown);
    const AsmResult before = Assemble(listing);
    const struct {
        const char* what;
        QByteArray edited;
        QStringList messages;
        QList<QByteArray> keeping;
    } cases[] = {
        {"unchanged", listing, {}, {}},
        {"a step inserted before the loop",
         QByteArray(listing).replace("01:  08", "CX 00\n01:  08"),
         {"GOTO 06 zeigt jetzt auf GOTO 01, vorher HALT",
          "GOTO 01 zeigt jetzt auf CX, vorher RCL 01"},
         {"07", "02"}},
        {"the step a jump went to removed, another in its place",
         QByteArray(listing).replace("06:  0E  HALT    00\n", "RCL 02\n"),
         {"GOTO 06 zeigt jetzt auf RCL 02, vorher HALT"},
         {""}},
        {"the last step removed",
         QByteArray(listing).replace("06:  0E  HALT    00\n", ""),
         {"GOTO 06 zeigt jetzt hinter den letzten Schritt, vorher HALT"},
         {""}},
        {"a step inserted after every target", QByteArray(listing) + "HALT\n", {}, {}},
        // A number typed or mended in the edit is meant for the text as it is.
        {"the jumps mended after the insertion",
         QByteArray(listing)
             .replace("01:  08", "CX 00\n01:  08")
             .replace("GOTO    06", "GOTO    07")
             .replace("GOTO    01", "GOTO    02"),
         {},
         {}},
        {"a jump typed in the edit",
         QByteArray(listing).replace("01:  08", "GOTO 01\n01:  08"),
         {"GOTO 06 zeigt jetzt auf GOTO 01, vorher HALT",
          "GOTO 01 zeigt jetzt auf GOTO 01, vorher RCL 01"},
         {"07", "02"}},
        {"jumps by name follow their step",
         NamedJumps(listing).replace("s01:\n", "CX\ns01:\n"),
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<MovedJump> moved = MovedJumps(before, Assemble(c.edited));
        QStringList messages;
        QList<QByteArray> keeping;
        for (const MovedJump& m : moved) {
            messages << m.message;
            keeping << m.keeping;
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(keeping, c.keeping);
    }
    // The place of the operand is where the fix goes.
    const QByteArray inserted = QByteArray(listing).replace("01:  08", "CX 00\n01:  08");
    const QList<MovedJump> moved = MovedJumps(before, Assemble(inserted));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[1].operand, (SourcePlace{7, 18, 20}));
    // Labels that never matched their steps tell nothing.
    EXPECT_TRUE(
        MovedJumps(Assemble("05: HALT\n06: GOTO 00\n"), Assemble("CX\n05: HALT\n06: GOTO 00\n"))
            .isEmpty());
}

TEST(CheckProgram, NamesEachStepTheCodeTableFindsAmiss) {
    const struct {
        QByteArray program;
        QStringList findings;
    } cases[] = {
        {Countdown, {}},
        {QByteArray(), {}},
        {bytesOf({0x0A, 0x02, 0x0B, 0x01}),
         {"00: GOTO 02 goes to step 2, beyond the last step (01)"}},
        {bytesOf({0x0B, 0x14, 0x12, 0x00, 0x0E}),
         {"00: GOSUB 14 goes to step 20, beyond the last step (02)", "01: code 12 has no mnemonic",
          "02: the program ends with a lone code byte (0E): its operand is missing"}},
        {bytesOf({0x0E, 0x00, 0x81}),
         {"01: code 81 has no mnemonic",
          "01: the program ends with a lone code byte (81): its operand is missing"}},
        // A jump to the lone byte is a jump within the program.
        {bytesOf({0x0A, 0x01, 0x0E}),
         {"01: the program ends with a lone code byte (0E): its operand is missing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toHex(' ').toStdString());
        QStringList texts;
        for (const CheckFinding& f : CheckProgram(c.program))
            texts << FindingText(f);
        EXPECT_EQ(texts, c.findings);
    }
}

TEST(PrintableUtf8, ShowsTheCharactersWrittenAndEscapesEveryOtherByte) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"H\xc3\x84LT \xc3\x9f", QString::fromUtf8("H\u00c4LT \u00df")},
        {"H\xc4LT", "H\\xC4LT"},
        {QByteArray("\x00\x1b[2J\x7f", 6), "\\x00\\x1B[2J\\x7F"},
        // Short, overlong and surrogate forms, stray continuation bytes, C1 and format controls.
        {"\xe2\x82 \xc0\xaf \xed\xa0\x80 \x80", "\\xE2\\x82 \\xC0\\xAF \\xED\\xA0\\x80 \\x80"},
        {"\xc2\x85 \xe2\x80\xae", "\\xC2\\x85 \\xE2\\x80\\xAE"},
        {"\xe2\x82\xac \xf0\x9f\x98\x80", QString::fromUtf8("\u20ac \U0001F600")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableUtf8(c.bytes).toStdString(), c.text.toStdString());
}
