/*
 * Translates the port settings between enum values, numbers and texts, and derives the
 * flow-control mode from the single handshake settings. Two tables carry the baud rates and flow
 * modes: an enum value is the index of its entry, so going to text is a lookup and coming back is
 * a search whose index becomes the value. Text is compared with the letters a-z folded on both
 * sides.
 */
#include "link/ComTypes.h"

#include <array>

namespace {

struct BaudEntry {
    const char* text;
    qint32 value;
};

// The order must be that of TBaudRate: br9600 is 7, and entry 7 is "9600". An entry too many does
// not compile, but one too few would leave the last with a null text and the value 0.
constexpr std::array<BaudEntry, BaudRateCount> BaudTable{{
    {"Custom", CustomBaudRate},
    {"110", 110},
    {"300", 300},
    {"600", 600},
    {"1200", 1200},
    {"2400", 2400},
    {"4800", 4800},
    {"9600", 9600},
    {"14400", 14400},
    {"19200", 19200},
    {"38400", 38400},
    {"56000", 56000},
    {"57600", 57600},
    {"115200", 115200},
    {"128000", 128000},
    {"153600", 153600},
    {"230400", 230400},
    {"250000", 250000},
    {"256000", 256000},
    {"460800", 460800},
    {"500000", 500000},
    {"512000", 512000},
    {"600000", 600000},
    {"750000", 750000},
    {"921600", 921600},
    {"1000000", 1000000},
    {"1500000", 1500000},
    {"2000000", 2000000},
    {"3000000", 3000000},
}};

// Indexed by TFlowControl, so the order is fcHardware, fcSoftware, fcNone, fcCustom.
constexpr std::array<const char*, 4> FlowTexts{"Hardware", "Software", "None", "Custom"};

// Only the letters a-z are folded; every other character must match as it is.
QString asciiUpper(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        // Lower case lies 32 above upper case, so 'a' (97) becomes 'A' (65). QString::toUpper
        // would change letters outside a-z as well.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return folded;
}

} // namespace

// The default settings, RTS disabled and the rest off, give fcNone. A mix such as XON/XOFF in one
// direction only, or RTS simply enabled, matches no mode and falls through to fcCustom.
TFlowControl TComFlowControl::FlowControl() const {
    if (ControlRTS == rtsHandshake && OutCTSFlow && !XonXoffOut && !XonXoffIn)
        return fcHardware;
    if (ControlRTS == rtsDisable && !OutCTSFlow && XonXoffOut && XonXoffIn)
        return fcSoftware;
    if (ControlRTS == rtsDisable && !OutCTSFlow && !XonXoffOut && !XonXoffIn)
        return fcNone;
    return fcCustom;
}

void TComFlowControl::SetFlowControl(TFlowControl mode) {
    switch (mode) {
    case fcHardware:
        ControlRTS = rtsHandshake;
        OutCTSFlow = true;
        XonXoffOut = XonXoffIn = false;
        break;
    case fcSoftware:
        ControlRTS = rtsDisable;
        OutCTSFlow = false;
        XonXoffOut = XonXoffIn = true;
        break;
    case fcNone:
        ControlRTS = rtsDisable;
        OutCTSFlow = false;
        XonXoffOut = XonXoffIn = false;
        break;
    // Custom has no settings of its own: a line set for hardware handshake still reports
    // fcHardware after this call.
    case fcCustom:
        break;
    }
}

qint32 BaudRateValue(TBaudRate rate) {
    // at() checks the index and throws std::out_of_range for a value that is not in the table.
    return BaudTable.at(rate).value;
}

QString BaudRateToStr(TBaudRate rate) {
    return QString::fromLatin1(BaudTable.at(rate).text);
}

QString FlowControlToStr(TFlowControl mode) {
    return QString::fromLatin1(FlowTexts.at(mode));
}

TBaudRate StrToBaudRate(const QString& text) {
    const QString wanted = asciiUpper(text);
    // "custom" matches entry 0 and gives brCustom. Spaces are not trimmed, so "115200 " matches
    // nothing and ends as br9600.
    for (int i = 0; i < BaudRateCount; ++i) {
        if (asciiUpper(QString::fromLatin1(BaudTable[i].text)) == wanted)
            return TBaudRate(i);
    }
    return br9600;
}

TFlowControl StrToFlowControl(const QString& text) {
    const QString wanted = asciiUpper(text);
    for (int i = 0; i < int(FlowTexts.size()); ++i) {
        if (asciiUpper(QString::fromLatin1(FlowTexts[i])) == wanted)
            return TFlowControl(i);
    }
    // Unknown text and the text "Custom" give the same value, so a caller cannot tell them apart.
    return fcCustom;
}

QStringList BaudRateTexts() {
    QStringList texts;
    for (const BaudEntry& e : BaudTable)
        texts << QString::fromLatin1(e.text);
    return texts;
}

QStringList FlowControlTexts() {
    QStringList texts;
    for (const char* t : FlowTexts)
        texts << QString::fromLatin1(t);
    return texts;
}

// These three lists follow the order of TDataBits, TStopBits and TParityBits, so a position in a
// list equals the enum value: "8" is at 3, as is dbEight.
QStringList DataBitsTexts() {
    return {"5", "6", "7", "8"};
}
QStringList StopBitsTexts() {
    return {"1", "1.5", "2"};
}
QStringList ParityTexts() {
    return {"None", "Odd", "Even", "Mark", "Space"};
}
