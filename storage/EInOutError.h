#pragma once

#include "program/Exception.h"
#include "storage/SystemCause.h"

#include <QString>

// The platform's input/output error: the cause the system reported, with its error number, and
// the message for it.
class EInOutError : public Exception {
public:
    EInOutError(SystemError error, QString message);

    const SystemError& Error() const { return m_error; }
    int ErrorCode() const { return m_error.code; }

private:
    SystemError m_error;
};
