#include "program/Assembler.h"
#include "program/Listing.h"
#include "program/StepDiff.h"
#include "tests/support/TestFiles.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

void expectRoundTrip(const QByteArray& program) {
    const QByteArray listing = ListingOf(program);
    for (const char c : listing)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "not plain text: " << int(c);
    const AsmResult back = Assemble(listing);
    ASSERT_TRUE(back.diagnostics.isEmpty())
        << back.diagnostics.constFirst().message.toStdString() << "\n"
        << listing.constData();
    EXPECT_EQ(back.program.toHex(' ').toStdString(), program.toHex(' ').toStdString());
}

} // namespace

// Every code 0-255, with operands that also cover every value, in chunks the calculator holds;
// every code as the lone byte of an odd-length program.
TEST(Listing, AssemblesBackToTheSameBytesForEveryCode) {
    for (int first = 0; first < 256; first += 100) {
        QByteArray program;
        for (int code = first; code < qMin(first + 100, 256); ++code)
            program += bytesOf({code, 255 - code});
        SCOPED_TRACE(first);
        expectRoundTrip(program);
    }
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        expectRoundTrip(bytesOf({0x0E, 0x00, code}));
    }
    expectRoundTrip(QByteArray(200, '\x4F'));
    expectRoundTrip(QByteArray());
}

TEST(Listing, ShowsStepCodeMnemonicAndOperand) {
    const QByteArray listing =
        ListingOf(bytesOf({0x07, 0x05, 0x0E, 0x00, 0x12, 0x34, 0x4F, 0x00, 0x35, 0xFF, 0xAA}));
    EXPECT_EQ(listing.toStdString(), reference("Listing").toStdString());
}

TEST(Assembler, AcceptsMnemonicsCodesListingLinesAndComments) {
    const struct {
        const char* source;
        QByteArray program;
    } cases[] = {
        {"STO 05", bytesOf({0x07, 0x05})},
        {"07 05", bytesOf({0x07, 0x05})},
        {"07 STO 05", bytesOf({0x07, 0x05})},
        {"00:  07  STO     05  ; store", bytesOf({0x07, 0x05})},
        {"5 00\n05 00\n. 00", bytesOf({0x35, 0x00, 0x05, 0x00, 0x05, 0x00})},
        {"NOP 00\n4F NOP 01\n4F 02", bytesOf({0x00, 0x00, 0x4F, 0x01, 0x4F, 0x02})},
        {"e^X 0a\n0d ff\n1/X 00\nX^Y 00\n+ 00",
         bytesOf({0x4D, 0x0A, 0x0D, 0xFF, 0x44, 0x00, 0x10, 0x00, 0x01, 0x00})},
        {"; a comment\n\n \t\r\n\tRCL\t01\r\nHALT 00;done\n", bytesOf({0x08, 0x01, 0x0E, 0x00})},
        {"STO 05\n- --", bytesOf({0x07, 0x05, 0x02})},
        // An operand of 00 may be left out, after a mnemonic or a hex code and its name.
        {"HALT\nSTO ; store\n0E\n0E HALT\n30 0",
         bytesOf({0x0E, 0, 0x07, 0, 0x0E, 0, 0x0E, 0, 0x30, 0})},
        // Name labels: alone on a line or before their step, after a step label; jumps take them.
        {"start: CX\nloop:\n  RCL 01 ; count\n03: Done_2: HALT\nGOTO loop\n0B GOSUB Done_2\n"
         "0A start\nGOTO 01",
         bytesOf({0x0F, 0, 0x08, 0x01, 0x0E, 0, 0x0A, 0x01, 0x0B, 0x02, 0x0A, 0x00, 0x0A, 0x01})},
        {"a: b: HALT\nGOTO b\nGOTO a", bytesOf({0x0E, 0, 0x0A, 0, 0x0A, 0})},
        {"", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const AsmResult result = Assemble(c.source);
        ASSERT_TRUE(result.diagnostics.isEmpty()) << result.diagnostics[0].message.toStdString();
        EXPECT_EQ(result.program.toHex(' ').toStdString(), c.program.toHex(' ').toStdString());
    }
}

TEST(Assembler, NamesLineColumnAndCauseOfEachError) {
    const struct {
        QByteArray source;
        QList<AsmDiagnostic> expected;
    } cases[] = {
        {"STO 05\n\n    FOO 05", {{3, 5, "unknown mnemonic 'FOO'"}}},
        {"sto 05", {{1, 1, "unknown mnemonic 'sto' (did you mean STO?)"}}},
        {"STO 5", {{1, 5, "bad operand '5' (two hex digits expected)"}}},
        {"RCL 100", {{1, 5, "bad operand '100' (two hex digits expected)"}}},
        {"07 RCL", {{1, 4, "'RCL' is not the mnemonic of code 07 (STO)"}}},
        {"12 STO", {{1, 4, "code 12 has no mnemonic, found 'STO'"}}},
        {"STO loop",
         {{1, 5,
           "bad operand 'loop' (two hex digits expected; only GOTO and GOSUB "
           "take a label)"}}},
        {"12:", {{1, 4, "missing code after step label"}}},
        {"STO 05 06", {{1, 8, "unexpected '06'"}}},
        {"07 RCL 05", {{1, 4, "'RCL' is not the mnemonic of code 07 (STO)"}}},
        {"12 FOO 05", {{1, 4, "code 12 has no mnemonic, found 'FOO'"}}},
        {"NOP --\nSTO 05", {{1, 5, "a lone byte ('--') must be the last step"}}},
        // Bytes that are no UTF-8 are escaped one by one; umlauts stand as typed.
        {QByteArray("\x00\xff\xfe\x1b[2J 05", 10),
         {{1, 1, "unknown mnemonic '\\x00\\xFF\\xFE\\x1B[2J'"}}},
        {"H\xc3\x84LT 00", {{1, 1, "unknown mnemonic 'H\u00c4LT' (did you mean HALT?)"}}},
        {"H\xc4LT 00", {{1, 1, "unknown mnemonic 'H\\xC4LT' (did you mean HALT?)"}}},
        {"FOO 05\nSTO 5\nSTO 05 06",
         {{1, 1, "unknown mnemonic 'FOO'"},
          {2, 5, "bad operand '5' (two hex digits expected)"},
          {3, 8, "unexpected '06'"}}},
        // Labels: each name once, known where it is used, naming a step, reading as no operand
        // or code.
        {"loop: RCL 01\nloop: STO 01", {{2, 1, "label 'loop' is given twice (first on line 1)"}}},
        {"RCL 01\nGOTO lop", {{2, 6, "unknown label 'lop'"}}},
        {"RCL 01\nGOSUB Loop\nloop: HALT", {{2, 7, "unknown label 'Loop'"}}},
        {"HALT\nend:", {{2, 1, "label 'end' names no step"}}},
        {"AB: HALT", {{1, 1, "label 'AB' reads as two hex digits"}}},
        {"STO: HALT", {{1, 1, "label 'STO' is a mnemonic"}}},
        {"1x: HALT", {{1, 1, "unknown mnemonic '1x:'"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const AsmResult result = Assemble(c.source);
        ASSERT_EQ(result.diagnostics.size(), c.expected.size());
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(result.diagnostics[i].line, c.expected[i].line);
            EXPECT_EQ(result.diagnostics[i].column, c.expected[i].column);
            EXPECT_EQ(result.diagnostics[i].message.toStdString(),
                      c.expected[i].message.toStdString());
            EXPECT_EQ(result.diagnostics[i].fault, AsmFault::BadLine);
        }
    }
}

// An unknown word names the mnemonic it most likely stands for, and only a close one.
TEST(Assembler, SuggestsTheMnemonicMeantForAnUnknownWord) {
    const struct {
        const char* word;
        const char* meant; // empty: no suggestion
    } cases[] = {
        {"HLAT", "HALT"},    // two letters swapped
        {"sto", "STO"},      // the wrong case
        {"e^x", "e^X"},      // the one name with a small letter
        {"nop", "NOP"},      // two codes share the name; it is named once
        {"STOP", "STO"},     // a letter added
        {"RETRN", "RETURN"}, // a letter missing
        {"GOSBU", "GOSUB"},  // a swap in a longer word
        {"ASNI", "ASIN"},
        {"HLTA", ""},           // two slips in a short word are too many
        {"RETRNN", "RETURN"},   // a longer word allows two
        {"SQT", "SQRT or SQR"}, // as close to both: both named, in the table's order
        {"X", ""},              // a lone letter is no slip of "CX"
        {"FOO", ""},
        {"0G", ""}, // not a digit's slip either
        {"HALTHALTHALTHALTHALT", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const AsmResult result = Assemble(QByteArray(c.word) + " 00");
        ASSERT_EQ(result.diagnostics.size(), 1);
        const QString expected =
            QStringLiteral("unknown mnemonic '%1'").arg(QLatin1String(c.word)) +
            (*c.meant ? QStringLiteral(" (did you mean %1?)").arg(QLatin1String(c.meant))
                      : QString());
        EXPECT_EQ(result.diagnostics[0].message.toStdString(), expected.toStdString());
    }
}

TEST(Assembler, HoldsAtMostOneHundredSteps) {
    QByteArray source = "; header\n";
    for (int i = 0; i < 100; ++i)
        source += "HALT 00\n";
    EXPECT_TRUE(Assemble(source).diagnostics.isEmpty());
    EXPECT_EQ(Assemble(source).program.size(), 200);
    // A lone byte after 100 steps is a step too many as well.
    for (const QByteArray& extra : {QByteArray("HALT 00\n"), QByteArray("  0E --\n")}) {
        const AsmResult result = Assemble(source + extra);
        ASSERT_EQ(result.diagnostics.size(), 1);
        EXPECT_EQ(result.diagnostics[0],
                  (AsmDiagnostic{102, extra.startsWith(' ') ? 3 : 1, "more than 100 steps",
                                 AsmFault::TooManySteps}));
    }
}

// Whatever the bytes, the assembler answers: either a program the calculator can hold or
// messages that point into the source.
TEST(Assembler, SurvivesArbitraryBytes) {
    QRandomGenerator random(8);
    const QByteArray alphabet =
        QByteArrayLiteral("STOHALTNOP0123456789ABCDEFabcdef:;-+ \t\r\n\x00\xff\xc3");
    for (int round = 0; round < 2000; ++round) {
        QByteArray source(random.bounded(1, 300), Qt::Uninitialized);
        for (char& c : source)
            c = round % 2 ? char(random.bounded(256)) : alphabet[random.bounded(alphabet.size())];
        const AsmResult result = Assemble(source);
        if (result.diagnostics.isEmpty()) {
            EXPECT_LE(result.program.size(), 200);
            continue;
        }
        const int lines = int(source.count('\n')) + 1;
        for (const AsmDiagnostic& d : result.diagnostics) {
            EXPECT_GE(d.line, 1);
            EXPECT_LE(d.line, lines);
            EXPECT_GE(d.column, 1);
            EXPECT_LE(d.column, source.size() + 1);
        }
    }
}

TEST(StepDifferences, ListsEachDifferingStep) {
    const struct {
        QByteArray expected, got;
        QStringList lines;
    } cases[] = {
        {bytesOf({0x07, 0x05, 0x0E, 0x00}), bytesOf({0x07, 0x05, 0x0E, 0x00}), {}},
        {bytesOf({0x07, 0x05, 0x0E, 0x00}),
         bytesOf({0x07, 0xFA, 0x0E, 0x00}),
         {"step 00: expected 07 05, got 07 FA"}},
        {bytesOf({0x07, 0x05, 0x0E, 0x00}),
         bytesOf({0x07, 0x05}),
         {"step 01: expected 0E 00, got nothing"}},
        {bytesOf({0x07, 0x05, 0xAA}),
         bytesOf({0x07, 0x05, 0xAA, 0xBB, 0x01, 0x02}),
         {"step 01: expected AA --, got AA BB", "step 02: expected nothing, got 01 02"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepDifferences(c.expected, c.got), c.lines);
}
