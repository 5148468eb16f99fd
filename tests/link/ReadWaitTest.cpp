#include "link/ComTypes.h"
#include "link/LinkCommands.h"

#include <gtest/gtest.h>

// Read must wait long enough for a full program of 200 bytes to come down the line; from 9600
// baud up the wait stays the fixed 1000 ms.
TEST(ReadWait, CoversAFullProgramAtSlowRatesAndStaysFixedFrom9600Up) {
    const struct {
        TBaudRate rate;
        int ms;
    } cases[] = {
        {br110, 22569}, {br300, 8750},   {br1200, 2750},   {br2400, 1750},   {br4800, 1250},
        {br9600, 1000}, {br14400, 1000}, {br115200, 1000}, {brCustom, 1000}, // runs at 9600
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BaudRateToStr(c.rate).toStdString());
        const int wait = LinkCommands::ReadWaitMsAt(BaudRateValue(c.rate));
        EXPECT_EQ(wait, c.ms);
        // 200 bytes of at least ten bits each fit in the wait with time to spare.
        EXPECT_GT(wait, 200 * 10 * 1000 / BaudRateValue(c.rate) + 500);
    }
}
