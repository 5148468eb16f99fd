#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The port's settings as the tool names them, with their text forms (the texts of the setup
// dialog's lists and of terminal.ini).

enum TBaudRate {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br153600,
    br230400,
    br250000,
    br256000,
    br460800,
    br500000,
    br512000,
    br600000,
    br750000,
    br921600,
    br1000000,
    br1500000,
    br2000000,
    br3000000
};
constexpr int BaudRateCount = br3000000 + 1;
constexpr qint32 CustomBaudRate = 9600; // what brCustom runs at

enum TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };

// The line's handshake settings. The flow-control mode is derived from them.
struct TComFlowControl {
    TDTRFlowControl ControlDTR = dtrEnable;
    TRTSFlowControl ControlRTS = rtsDisable;
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    bool XonXoffOut = false;
    bool XonXoffIn = false;

    // fcHardware, fcSoftware or fcNone when RTS, CTS and XON/XOFF match that mode exactly,
    // otherwise fcCustom. DTR and DSR play no part.
    TFlowControl FlowControl() const;
    // Sets RTS, CTS and XON/XOFF for the three named modes; fcCustom changes nothing.
    void SetFlowControl(TFlowControl mode);

    bool operator==(const TComFlowControl&) const = default;
};

qint32 BaudRateValue(TBaudRate rate);
QString BaudRateToStr(TBaudRate rate);
QString FlowControlToStr(TFlowControl mode);
// Text to value: letters a-z compared without case, nothing else changed; the first entry that
// matches wins. No match: br9600, and fcCustom, which leaves the line settings as they are.
TBaudRate StrToBaudRate(const QString& text);
TFlowControl StrToFlowControl(const QString& text);

QStringList BaudRateTexts();
QStringList FlowControlTexts();
QStringList DataBitsTexts();
QStringList StopBitsTexts();
QStringList ParityTexts();
