#pragma once

#include "Exception.h"

// A failure of the serial port: the step's text, and where the system gave one, its error
// number as " (Error: n)".
class EComPort : public Exception {
public:
    explicit EComPort(const QString& text, int systemError = 0)
        : Exception(systemError ? QStringLiteral("%1 (Error: %2)").arg(text).arg(systemError) : text),
          m_systemError(systemError)
    {
    }
    int SystemError() const noexcept { return m_systemError; }

private:
    int m_systemError;
};
