/*
 * Checks the choices the dialog offers, first from two lists held in memory and then from a folder
 * of real links. The first test fixes the names, the descriptions and their order; the second
 * which links of a folder count.
 */
#include "link/PortChoices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The system's ports and the adapters' stable names as the setup dialog offers them.
TEST(PortChoices, StableNamesCarryTheirAdaptersDescription) {
    // The last description holds a tab, a line end and a control character; each run of them must
    // come out as one space, "CDC device two".
    const QList<ListedPort> listed{
        {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART"},
        {"ttyS0", "/dev/ttyS0", ""},
        {"ttyACM0", "/dev/ttyACM0", "CDC\tdevice\n\x01 two"},
    };
    // A target that is not listed has no description to lend, so ttyUSB1 gives its bare name; an
    // empty target gives an empty description.
    const QList<StableName> stable{
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "/dev/ttyUSB1"}, // not listed yet
        {"/dev/serial/by-id/usb-Arduino-if00", "/dev/ttyACM0"},
        {"/tmp/by-id/korvu-sim", "/dev/pts/4"},
        {"/dev/serial/by-id/old", ""},
    };
    // The lists are compared in order: sorted by name, with paths before bare names, though
    // neither input is sorted that way.
    const QList<PortChoice> expected{
        {"/dev/serial/by-id/old", ""},
        {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "ttyUSB1"},
        {"/dev/serial/by-id/usb-Arduino-if00", "CDC device two (ttyACM0)"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0", "FT232R USB UART (ttyUSB0)"},
        {"/tmp/by-id/korvu-sim", "pts/4"},
        {"ttyACM0", "CDC device two"},
        {"ttyS0", ""},
        {"ttyUSB0", "FT232R USB UART"},
    };
    EXPECT_EQ(PortChoices(listed, stable), expected);
}

// The folder is read as it stands: links that lead to a device, not those that lead nowhere.
TEST(PortChoices, AFolderOffersItsLinksThatLeadSomewhere) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::link("/dev/null", folder.filePath("usb-Some_Adapter-if00")));
    // Nothing creates "gone", so this link dangles and must not be offered.
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), folder.filePath("usb-Unplugged-if00")));
    QList<PortChoice> offered;
    for (const PortChoice& choice : AvailablePortChoices(folder.path())) {
        // The machine's own ports may be offered as well, and they differ from one machine to the
        // next.
        if (choice.name.startsWith(folder.path()))
            offered << choice;
    }
    EXPECT_EQ(offered, (QList<PortChoice>{{folder.filePath("usb-Some_Adapter-if00"), "null"}}));
}
