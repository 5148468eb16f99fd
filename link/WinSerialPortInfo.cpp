/*
 * Reads the registry values under SERIALCOMM into a list, one entry per text value: the value's
 * name becomes the description and its data the port name. A key that can't be opened gives an
 * empty list, not an error.
 */
#include "link/WinSerialPortInfo.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

QList<WinSerialPortInfo> WinSerialPortInfo::availablePorts() {
    QList<WinSerialPortInfo> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // Both sizes are set anew on each turn because the call overwrites them with the lengths
        // it found; the name counts in characters, the data in bytes.
        DWORD nameLength = DWORD(std::size(name));
        wchar_t data[256];
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        // An entry that is not text or can't be read is passed over; the loop header still moves
        // to the next index.
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        // The data need not end with a zero.
        qsizetype length = qsizetype(dataBytes / sizeof(wchar_t));
        while (length > 0 && data[length - 1] == L'\0')
            --length;
        WinSerialPortInfo info;
        info.m_portName = QString::fromWCharArray(data, length);
        info.m_description = QString::fromWCharArray(name, qsizetype(nameLength));
        if (!info.m_portName.isEmpty())
            ports.append(info);
    }
    ::RegCloseKey(key);
    std::sort(ports.begin(), ports.end(),
              [](const WinSerialPortInfo& a, const WinSerialPortInfo& b) {
                  // Length goes first, as plain text order would put COM10 before COM2.
                  if (a.m_portName.size() != b.m_portName.size())
                      return a.m_portName.size() < b.m_portName.size();
                  return a.m_portName < b.m_portName;
              });
    return ports;
}
