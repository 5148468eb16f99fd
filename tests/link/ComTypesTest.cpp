/*
 * Checks the conversions between the port settings' texts, their enum values and what they stand
 * for. Baud rates are walked through the whole table and then tried with odd spellings. Flow
 * control is read from text, then set on one TComFlowControl object and read back from its flags.
 * Unknown text gives 9600 for a rate but Custom for flow control.
 */
#include "link/ComTypes.h"

#include <gtest/gtest.h>

TEST(BaudRateTable, HasItsTwentyNineTextsAndRates) {
    const QStringList texts = BaudRateTexts();
    ASSERT_EQ(texts.size(), 29);
    EXPECT_EQ(texts.first(), "Custom");
    EXPECT_EQ(texts.last(), "3000000");
    for (int i = 0; i < BaudRateCount; ++i) {
        EXPECT_EQ(BaudRateToStr(TBaudRate(i)), texts[i]);
        EXPECT_EQ(StrToBaudRate(texts[i]), TBaudRate(i)); // every text reads back to its value
        // Entry 0 is "Custom", which is no number, so its rate is checked on its own after the
        // loop.
        if (i > 0) {
            EXPECT_EQ(QString::number(BaudRateValue(TBaudRate(i))), texts[i]);
        }
    }
    EXPECT_EQ(BaudRateValue(brCustom), 9600);
}

TEST(BaudRateTable, TextToValueFoldsOnlyLettersAndFallsBackTo9600) {
    // Text is matched whole: a space at either end or a dot inside, as in "19.200", gives br9600
    // and not br19200.
    const std::pair<QString, TBaudRate> cases[] = {
        {"19200", br19200},
        {"custom", brCustom},
        {"CUSTOM", brCustom},
        {"cUsToM", brCustom},
        {" 19200", br9600},
        {"19200 ", br9600},
        {"19.200", br9600},
        {"abc", br9600},
        {"", br9600},
        {"110", br110},
        {"3000000", br3000000},
        {QString::fromUtf8("cuſtom"), br9600}, // only a-z fold, not look-alikes
    };
    for (const auto& [text, rate] : cases)
        EXPECT_EQ(StrToBaudRate(text), rate) << text.toStdString();
}

TEST(FlowControlTable, MapsTextsAndLineSettings) {
    const std::pair<QString, TFlowControl> cases[] = {
        {"Hardware", fcHardware}, {"hardware", fcHardware}, {"SOFTWARE", fcSoftware},
        {"none", fcNone},         {"None", fcNone},         {"Custom", fcCustom},
        {"xyz", fcCustom},        {"", fcCustom},           {"None ", fcCustom}};
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(StrToFlowControl(text), mode) << text.toStdString();
    EXPECT_EQ(FlowControlToStr(fcNone), "None");
    EXPECT_EQ(FlowControlToStr(fcHardware), "Hardware");

    TComFlowControl flow; // the window's design: no handshake, DTR on
    EXPECT_EQ(flow.FlowControl(), fcNone);
    // Each mode is set over the one before, so a flag left behind would show: CTS still on from
    // Hardware would make Software read back as Custom.
    for (TFlowControl mode : {fcHardware, fcSoftware, fcNone}) {
        flow.SetFlowControl(mode);
        EXPECT_EQ(flow.FlowControl(), mode);
        EXPECT_EQ(flow.ControlDTR, dtrEnable);
    }
    flow.SetFlowControl(fcSoftware);
    const TComFlowControl before = flow;
    flow.SetFlowControl(fcCustom);
    EXPECT_EQ(flow, before); // Custom leaves the line as it is
    flow.OutCTSFlow = true;  // a combination of no named mode
    EXPECT_EQ(flow.FlowControl(), fcCustom);
    // This must also clear the CTS flag set above, or the mode would still read as Custom at the
    // end.
    flow.SetFlowControl(fcNone);
    flow.OutDSRFlow = true; // DSR plays no part
    flow.ControlDTR = dtrDisable;
    EXPECT_EQ(flow.FlowControl(), fcNone);
}
