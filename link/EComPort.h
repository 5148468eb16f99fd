#pragma once

#include "program/Exception.h"

// A failure of the serial port: which step failed, on which port, and the system's error number
// where it gave one. The message is the step's text followed by " (Error: n)" for that number.
class EComPort : public Exception {
public:
    enum class Failed { Open, Configure, Read, Write, NotOpen };

    explicit EComPort(Failed step, int systemError = 0, const QString& port = {})
        : Exception(systemError
                        ? QStringLiteral("%1 (Error: %2)").arg(StepText(step)).arg(systemError)
                        : StepText(step)),
          m_step(step), m_systemError(systemError), m_port(port) {}
    Failed Step() const noexcept { return m_step; }
    int SystemError() const noexcept { return m_systemError; }
    // The port's name as it was given to be opened.
    const QString& Port() const noexcept { return m_port; }

    static QString StepText(Failed step) {
        switch (step) {
        case Failed::Open:
            return QStringLiteral("Unable to open com port");
        case Failed::Configure:
            return QStringLiteral("SetCommState function failed");
        case Failed::Read:
            return QStringLiteral("ReadFile function failed");
        case Failed::Write:
            return QStringLiteral("WriteFile function failed");
        case Failed::NotOpen:
            break;
        }
        return QStringLiteral("Port Not Open");
    }

private:
    Failed m_step;
    int m_systemError;
    QString m_port;
};
