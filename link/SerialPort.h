#pragma once

// The serial port the link code drives, and the ports the system lists: Qt's on Unix; on Windows
// our own over the system's serial calls, with the same members.
#ifdef _WIN32
#include "link/WinSerialPort.h"
#include "link/WinSerialPortInfo.h"
using SerialPort = WinSerialPort;
using SerialPortInfo = WinSerialPortInfo;
#else
#include <QSerialPort>
#include <QSerialPortInfo>
using SerialPort = QSerialPort;
using SerialPortInfo = QSerialPortInfo;
#endif
