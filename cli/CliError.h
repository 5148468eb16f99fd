#pragma once

#include "cli/ExitCode.h"
#include "program/Exception.h"

#include <utility>

// A failure that ends a korvu command: its message for stderr and the exit status it gives.
class CliError : public Exception {
public:
    CliError(ExitCode code, QString message) : Exception(std::move(message)), m_code(code) {}
    ExitCode Code() const noexcept { return m_code; }

private:
    ExitCode m_code;
};
