#pragma once

#include <functional>
#include <optional>
#include <string>

// The commander's command line: [--help | --version | [--] FILE.kvu]. Read before Qt starts, so
// --help and --version work without a display.
struct StartArguments {
    std::optional<std::string> file; // the program file to load at start
    std::optional<int> exitCode;     // set: print output and exit with this status at once
    std::string output;              // for stdout (exit 0) or stderr (any other status)
};

StartArguments ParseStartArguments(int argc, const char* const* argv);

// The text of --help; the manual page is made from it too (tools/manual).
std::string UsageText();

// Without a display to show the window on, the message that says so; nothing where there is
// one (an X or Wayland session, or a platform chosen with QT_QPA_PLATFORM that needs none).
// environment returns a variable's value, empty when unset.
std::optional<std::string>
MissingDisplay(const std::function<std::string(const char*)>& environment);
