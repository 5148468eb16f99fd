/*
 * Checks the search for program steps that hold 0x11 or 0x13, the XON and XOFF bytes of software
 * flow control. The byte at offset i belongs to step i / 2, be it code or operand, so a 0x13 at
 * offset 4 reports step 2.
 */
#include "program/XonXoff.h"

#include <gtest/gtest.h>

TEST(XonXoffSteps, NameEachStepThatHoldsTheLinesOwnBytesOnce) {
    struct Case {
        QByteArray program;
        QList<int> steps;
    };
    const Case cases[] = {
        {QByteArray(), {}},
        {QByteArray("\x10\x12\x14\x91\x93\x31", 6), {}}, // neighbours and look-alikes pass
        {QByteArray("\x11", 1), {0}},
        {QByteArray("\x01\x02\x03\x13", 4), {1}},            // an operand counts too
        {QByteArray("\x11\x13\x00\x00\x13\x00", 6), {0, 2}}, // one entry per step
        {QByteArray("\x00\x00\x00\x00\x11", 5), {2}},        // the odd last byte
        {QByteArray(200, '\x13'),
         [] {
             // 200 bytes make 100 steps with two hits in each, yet 0 to 99 appear once.
             QList<int> all;
             for (int s = 0; s < 100; ++s)
                 all << s;
             return all;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XonXoffSteps(c.program), c.steps) << c.program.toHex().toStdString();
}
